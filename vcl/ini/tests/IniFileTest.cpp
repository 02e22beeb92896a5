// TIniFile over real files in a temporary configuration directory.

#include "IniFile.h"
#include "Exceptions.h"
#include "PrivateProfile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using vcl::TIniFile;

const std::string iniName = "torwick.ini";

// The bytes of a regular file; "" for anything else.
std::string ReadBytes(const fs::path& path)
{
    std::error_code ignored;
    if (!fs::is_regular_file(path, ignored)) return {};
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::set<std::string> EntriesOf(const fs::path& directory)
{
    std::set<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(directory, ignored)) names.insert(entry.path().filename());
    return names;
}

std::size_t OpenDescriptorCount() { return EntriesOf("/proc/self/fd").size(); }

unsigned PermissionsOf(const fs::path& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return 0;
    return status.st_mode & 07777;
}

// A scratch home and configuration directory, with the environment pointed at them.
class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/vcl_ini_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        home = root / "home";
        config = root / "config";
        fs::create_directories(home);
        fs::create_directories(config);
        savedHome = Saved("HOME");
        savedConfig = Saved("XDG_CONFIG_HOME");
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        savedUmask = ::umask(022);
    }

    void TearDown() override
    {
        ::umask(savedUmask);
        Restore("HOME", savedHome);
        Restore("XDG_CONFIG_HOME", savedConfig);
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    static std::optional<std::string> Saved(const char* name)
    {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    }

    static void Restore(const char* name, const std::optional<std::string>& value)
    {
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }

    fs::path IniPath() const { return config / iniName; }

    fs::path root;
    fs::path home;
    fs::path config;
    std::optional<std::string> savedHome;
    std::optional<std::string> savedConfig;
    mode_t savedUmask = 022;
};

TEST_F(IniFileTest, BareNamesLiveInTheConfigurationDirectory)
{
    struct Case {
        const char* what;
        std::optional<std::string> xdgConfigHome;  // nullopt: unset
        std::string fileName;
        std::string path;
    };
    const std::string homeConfig = (home / ".config").string();
    const Case cases[] = {
        {"absolute XDG_CONFIG_HOME", config.string(), "torwick.ini", config.string() + "/torwick.ini"},
        {"XDG_CONFIG_HOME unset", std::nullopt, "torwick.ini", homeConfig + "/torwick.ini"},
        {"XDG_CONFIG_HOME empty", "", "torwick.ini", homeConfig + "/torwick.ini"},
        {"XDG_CONFIG_HOME relative", "relative/config", "torwick.ini", homeConfig + "/torwick.ini"},
        {"relative directory part", config.string(), "sub/torwick.ini", "sub/torwick.ini"},
        {"current directory", config.string(), "./torwick.ini", "./torwick.ini"},
        {"absolute name", config.string(), "/etc/x.ini", "/etc/x.ini"},
    };
    for (const Case& c : cases) {
        Restore("XDG_CONFIG_HOME", c.xdgConfigHome);
        EXPECT_EQ(vcl::ProfilePath(c.fileName), c.path) << c.what;
    }
}

TEST_F(IniFileTest, WhatIsWrittenIsReadBack)
{
    struct Case {
        const char* what;
        std::string value;
    };
    const Case cases[] = {
        {"pick list", "TComponent|TControl|TMyBase|"},
        {"blanks at both ends", "  A | B\t"},
        {"quotes and backslashes", "\"A\"|'B'|C\\n|"},
        {"empty", ""},
        {"255 bytes", std::string(254, 'x') + "|"},
    };
    TIniFile ini(iniName);
    for (const Case& c : cases) {
        ini.WriteString("Lists", "classes", c.value);
        EXPECT_EQ(ini.ReadString("Lists", "classes", "default"), c.value) << c.what;
        EXPECT_EQ(ReadBytes(IniPath()), "[Lists]\nclasses=" + c.value + "\n") << c.what;
    }
}

TEST_F(IniFileTest, SectionAndKeyNamesIgnoreAsciiCase)
{
    TIniFile ini(iniName);
    ini.WriteString("Lists", "classes", "A|");
    EXPECT_EQ(ini.ReadString("LISTS", "CLASSES", ""), "A|");
    EXPECT_EQ(ini.ReadString("lists", "Classes", ""), "A|");
    ini.WriteString("lISTS", "ClAsSeS", "B|");
    EXPECT_EQ(ReadBytes(IniPath()), "[Lists]\nclasses=B|\n");
}

TEST_F(IniFileTest, WhatIsMissingReadsAsTheDefault)
{
    struct Case {
        const char* what;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"no file", [] {}},
        {"no configuration directory", [this] { fs::remove(config); }},
        {"no section", [this] { WriteBytes(IniPath(), "[Other]\nclasses=x\n"); }},
        {"no key", [this] { WriteBytes(IniPath(), "[Lists]\nGroups=x\n"); }},
        {"file cannot be read", [this] { fs::create_directory(IniPath()); }},
    };
    for (const Case& c : cases) {
        fs::remove_all(config);
        fs::create_directory(config);
        c.arrange();
        const std::set<std::string> rootBefore = EntriesOf(root);
        const std::set<std::string> configBefore = EntriesOf(config);
        TIniFile ini(iniName);
        EXPECT_EQ(ini.ReadString("Lists", "classes", ""), "") << c.what;
        EXPECT_EQ(ini.ReadString("Lists", "classes", "fallback"), "fallback") << c.what;
        EXPECT_EQ(EntriesOf(root), rootBefore) << c.what << ": a read creates nothing";
        EXPECT_EQ(EntriesOf(config), configBefore) << c.what << ": a read creates nothing";
    }
}

TEST_F(IniFileTest, ReadingCutsTheValueAt255Bytes)
{
    const std::string longValue = std::string(255, 'a') + "bcd";
    WriteBytes(IniPath(), "[Lists]\nclasses=" + longValue + "\n");
    TIniFile ini(iniName);
    EXPECT_EQ(ini.ReadString("Lists", "classes", ""), std::string(255, 'a'));
    EXPECT_EQ(ini.ReadString("Lists", "Types", longValue), std::string(255, 'a'));
}

TEST_F(IniFileTest, WritingKeepsEveryOtherByte)
{
    const std::string before = "; settings\r\n"
                               "stray=before any section\r\n"
                               "\r\n"
                               "[Window]\r\n"
                               "  Left = 10 \r\n"
                               "[ lists ]  ; ours\r\n"
                               "Types=Boolean|\r\n"
                               "classes=TComponent|\r\n"
                               "; kept\r\n"
                               "Groups=Standard|\r\n"
                               "\r\n"
                               "[Lists]\r\n"
                               "classes=second section, unseen\r\n"
                               "[Other]\r\n"
                               "key=no final line end";
    struct Case {
        const char* what;
        std::string key;
        std::string value;
        std::string after;
    };
    const Case cases[] = {
        {"replace", "classes", "TComponent|TMyBase|",
            "; settings\r\n"
            "stray=before any section\r\n"
            "\r\n"
            "[Window]\r\n"
            "  Left = 10 \r\n"
            "[ lists ]  ; ours\r\n"
            "Types=Boolean|\r\n"
            "classes=TComponent|TMyBase|\r\n"
            "; kept\r\n"
            "Groups=Standard|\r\n"
            "\r\n"
            "[Lists]\r\n"
            "classes=second section, unseen\r\n"
            "[Other]\r\n"
            "key=no final line end"},
        {"add", "Extra", "x|",
            "; settings\r\n"
            "stray=before any section\r\n"
            "\r\n"
            "[Window]\r\n"
            "  Left = 10 \r\n"
            "[ lists ]  ; ours\r\n"
            "Types=Boolean|\r\n"
            "classes=TComponent|\r\n"
            "; kept\r\n"
            "Groups=Standard|\r\n"
            "Extra=x|\r\n"
            "\r\n"
            "[Lists]\r\n"
            "classes=second section, unseen\r\n"
            "[Other]\r\n"
            "key=no final line end"},
    };
    for (const Case& c : cases) {
        WriteBytes(IniPath(), before);
        TIniFile(iniName).WriteString("Lists", c.key, c.value);
        EXPECT_EQ(ReadBytes(IniPath()), c.after) << c.what;
    }
}

TEST_F(IniFileTest, ReplacingKeepsTheOrderOfKeys)
{
    TIniFile ini(iniName);
    ini.WriteString("Lists", "classes", "1|");
    ini.WriteString("Lists", "Groups", "2|");
    ini.WriteString("Lists", "Types", "3|");
    ini.WriteString("Lists", "Groups", "two|");
    ini.WriteString("Lists", "classes", "");
    EXPECT_EQ(ReadBytes(IniPath()), "[Lists]\nclasses=\nGroups=two|\nTypes=3|\n");
    EXPECT_EQ(EntriesOf(config), std::set<std::string>{iniName}) << "no copy left behind";
}

TEST_F(IniFileTest, FilePermissionsAreKeptAndNewOnesFollowTheUmask)
{
    TIniFile ini(iniName);
    ini.WriteString("Lists", "classes", "A|");
    EXPECT_EQ(PermissionsOf(IniPath()), 0644u);
    fs::permissions(IniPath(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ini.WriteString("Lists", "classes", "B|");
    EXPECT_EQ(PermissionsOf(IniPath()), 0640u);
}

TEST_F(IniFileTest, AMissingConfigurationDirectoryIsCreatedPrivate)
{
    const fs::path nested = root / "fresh" / "config";
    ::setenv("XDG_CONFIG_HOME", nested.c_str(), 1);
    TIniFile(iniName).WriteString("Lists", "classes", "A|");
    EXPECT_EQ(PermissionsOf(nested), 0700u);
    EXPECT_EQ(ReadBytes(nested / iniName), "[Lists]\nclasses=A|\n");
}

TEST_F(IniFileTest, AFailedWriteRaisesAndLeavesEverythingAsItWas)
{
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::string fileName;
        std::string value;
    };
    const Case cases[] = {
        {"configuration directory is a regular file",
            [this] {
                fs::remove(config);
                WriteBytes(config, "not a directory");
            },
            iniName, "A|"},
        {"configuration directory below a regular file",
            [this] {
                WriteBytes(root / "plain", "not a directory");
                ::setenv("XDG_CONFIG_HOME", (root / "plain" / "config").c_str(), 1);
            },
            iniName, "A|"},
        {"file is a directory", [this] { fs::create_directory(IniPath()); }, iniName, "A|"},
        {"value holding a line break", [this] { WriteBytes(IniPath(), "[Lists]\nclasses=old|\n"); }, iniName,
            "A|\n[Lists]"},
        {"directory part that does not exist", [] {}, (fs::path("/nonexistent-vcl-ini") / iniName).string(), "A|"},
    };
    for (const Case& c : cases) {
        fs::remove_all(root);
        fs::create_directories(config);
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        c.arrange();
        const std::set<std::string> rootBefore = EntriesOf(root);
        const std::set<std::string> configBefore = EntriesOf(config);
        const std::string bytesBefore = ReadBytes(IniPath());
        const std::size_t descriptorsBefore = OpenDescriptorCount();

        TIniFile ini(c.fileName);
        try {
            ini.WriteString("Lists", "classes", c.value);
            ADD_FAILURE() << c.what << ": no error raised";
        } catch (const vcl::EIniFileError& error) {
            EXPECT_EQ(error.Message(), "Unable to write to " + c.fileName) << c.what;
        }
        EXPECT_EQ(EntriesOf(root), rootBefore) << c.what;
        EXPECT_EQ(EntriesOf(config), configBefore) << c.what;
        EXPECT_EQ(ReadBytes(IniPath()), bytesBefore) << c.what;
        EXPECT_EQ(OpenDescriptorCount(), descriptorsBefore) << c.what;
    }
}

TEST_F(IniFileTest, AFullDiskLeavesTheOldFileAsItWas)
{
    struct Case {
        const char* what;
        std::optional<std::string> before;  // nullopt: no file
    };
    const Case cases[] = {
        {"existing file", "[Lists]\nclasses=" + std::string(4000, 'x') + "|\n"},
        {"no file yet", std::nullopt},
    };
    for (const Case& c : cases) {
        fs::remove(IniPath());
        if (c.before) WriteBytes(IniPath(), *c.before);
        const std::set<std::string> entriesBefore = EntriesOf(config);
        // The child may write no file longer than 8 bytes: no new copy can be finished.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 8;
            ::setrlimit(RLIMIT_FSIZE, &limit);
            const std::size_t descriptorsBefore = OpenDescriptorCount();
            int verdict = 1;
            try {
                TIniFile(iniName).WriteString("Lists", "Types", "A|");
            } catch (const vcl::EIniFileError& error) {
                verdict = error.Message() == "Unable to write to torwick.ini" ? 0 : 2;
            }
            if (verdict == 0 && OpenDescriptorCount() != descriptorsBefore) verdict = 3;
            ::_exit(verdict);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << c.what;
        EXPECT_EQ(WEXITSTATUS(status), 0) << c.what << " (1: no error, 2: wrong message, 3: descriptor leak)";
        EXPECT_EQ(ReadBytes(IniPath()), c.before.value_or("")) << c.what;
        EXPECT_EQ(EntriesOf(config), entriesBefore) << c.what;
    }
}

TEST_F(IniFileTest, TwoWritersAtOnceKeepEachOthersKeys)
{
    constexpr int keysPerWriter = 100;
    const char writers[] = {'A', 'B'};
    int startSignal[2];
    ASSERT_EQ(::pipe(startSignal), 0);
    pid_t children[2] = {};
    for (int i = 0; i < 2; ++i) {
        children[i] = ::fork();
        ASSERT_GE(children[i], 0);
        if (children[i] == 0) {
            ::close(startSignal[1]);
            char go;
            // Both start when the pipe closes, so their writes overlap.
            (void)!::read(startSignal[0], &go, 1);
            int verdict = 0;
            try {
                TIniFile ini(iniName);
                for (int n = 0; n < keysPerWriter; ++n) {
                    ini.WriteString("Lists", std::string(1, writers[i]) + std::to_string(n), std::to_string(n) + "|");
                }
            } catch (...) {
                verdict = 1;
            }
            ::_exit(verdict);
        }
    }
    ::close(startSignal[0]);
    ::close(startSignal[1]);
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    TIniFile ini(iniName);
    int missing = 0;
    for (const char writer : writers) {
        for (int n = 0; n < keysPerWriter; ++n) {
            if (ini.ReadString("Lists", std::string(1, writer) + std::to_string(n), "") != std::to_string(n) + "|") {
                ++missing;
            }
        }
    }
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(EntriesOf(config), std::set<std::string>{iniName});
}

TEST_F(IniFileTest, SuccessfulCallsLeaveNoDescriptorOpen)
{
    const std::size_t before = OpenDescriptorCount();
    TIniFile ini(iniName);
    ini.WriteString("Lists", "classes", "A|");
    ini.WriteString("Lists", "classes", "B|");
    EXPECT_EQ(ini.ReadString("Lists", "classes", ""), "B|");
    EXPECT_EQ(ini.ReadString("Lists", "Types", ""), "");
    EXPECT_EQ(OpenDescriptorCount(), before);
}

}  // namespace
