// The first profile file on a file system without hard links, as vfat and some network shares
// are: this program's link() fails as theirs does, and renameat2() may lack RENAME_NOREPLACE as
// some of them do. Another writer's file can appear at the name just before the new one is put
// there; its keys must stay.

#include "FolderEntries.h"
#include "PrivateProfile.h"
#include "StartedProgram.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using torwick::testing::FileBytes;
using torwick::testing::WriteBytes;
using vcl::testing::EntriesOf;

// How the file system answers, set by each case.
int linkFailure = EPERM;
bool renameRefusesToReplace = true;
// A file that another writer finishes at the name just before ours is put there; none when empty.
std::string appearsMeanwhile;

}  // namespace

// The file system's own calls, in place of the C library's for the whole program.
extern "C" int link(const char*, const char* newPath)
{
    if (!appearsMeanwhile.empty()) {
        WriteBytes(newPath, appearsMeanwhile);
        appearsMeanwhile.clear();
    }
    errno = linkFailure;
    return -1;
}

extern "C" int renameat2(int oldFolder, const char* oldPath, int newFolder, const char* newPath, unsigned flags)
{
    if (!renameRefusesToReplace && flags != 0) {
        errno = EINVAL;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_renameat2, oldFolder, oldPath, newFolder, newPath, flags));
}

namespace {

class NoHardLinks : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/vcl_ini_nolink_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override
    {
        appearsMeanwhile.clear();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    fs::path folder;
};

struct FileSystem {
    const char* what;
    int linkFailure;
    bool renameRefusesToReplace;
};

const FileSystem fileSystems[] = {
    {"link not permitted", EPERM, true},
    {"link not supported", EOPNOTSUPP, true},
    {"link not permitted, rename always replaces", EPERM, false},
    {"link not supported, rename always replaces", EOPNOTSUPP, false},
};

}  // namespace

TEST_F(NoHardLinks, TheFirstFileComesWholeAndAFileThatAppearedMeanwhileKeepsItsKeys)
{
    for (const FileSystem& fileSystem : fileSystems) {
        for (const bool another : {false, true}) {
            SCOPED_TRACE(std::string(fileSystem.what) + (another ? ", another writer first" : ""));
            linkFailure = fileSystem.linkFailure;
            renameRefusesToReplace = fileSystem.renameRefusesToReplace;
            const fs::path path = folder / "torwick.ini";
            fs::remove(path);
            if (another) appearsMeanwhile = "[Lists]\nGroups=Other|\n";

            EXPECT_TRUE(vcl::WriteProfileString(path.string(), "Lists", "classes", "Mine|"));
            EXPECT_EQ(
                FileBytes(path), another ? "[Lists]\nGroups=Other|\nclasses=Mine|\n" : "[Lists]\nclasses=Mine|\n");
            EXPECT_EQ(EntriesOf(folder), std::set<std::string>{"torwick.ini"}) << "no copy left behind";
        }
    }
}

// Two writers at once, each the first, again and again: neither loses the other's key.
TEST_F(NoHardLinks, TwoWritersCreatingTheFileAtOnceKeepEachOthersKeys)
{
    constexpr int rounds = 30;
    for (const FileSystem& fileSystem : fileSystems) {
        SCOPED_TRACE(fileSystem.what);
        linkFailure = fileSystem.linkFailure;
        renameRefusesToReplace = fileSystem.renameRefusesToReplace;
        int lost = 0;
        for (int round = 0; round < rounds; ++round) {
            const fs::path path = folder / "torwick.ini";
            fs::remove(path);
            int startSignal[2];
            ASSERT_EQ(::pipe(startSignal), 0);
            std::vector<std::unique_ptr<torwick::testing::ChildAtWork>> children;
            for (const char* key : {"classes", "Groups"}) {
                children.push_back(std::make_unique<torwick::testing::ChildAtWork>([&, key] {
                    ::close(startSignal[1]);
                    char go;
                    // Both start when the pipe closes, so that both find no file.
                    (void)!::read(startSignal[0], &go, 1);
                    return vcl::WriteProfileString(path.string(), "Lists", key, "A|") ? std::string()
                                                                                      : std::string("not written");
                }));
            }
            ::close(startSignal[0]);
            ::close(startSignal[1]);
            for (const auto& child : children) EXPECT_EQ(child->Report(std::chrono::seconds(30)), std::string());
            const std::string text = FileBytes(path);
            if (text.find("classes=A|") == std::string::npos || text.find("Groups=A|") == std::string::npos) ++lost;
        }
        EXPECT_EQ(lost, 0) << "rounds of " << rounds << " that lost a key";
        EXPECT_EQ(EntriesOf(folder), std::set<std::string>{"torwick.ini"}) << "no copy left behind";
    }
}
