#include "Inicombo.h"
#include "Application.h"
#include "Exceptions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Entries = std::vector<std::string>;

class IniComboTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        config_ = fs::temp_directory_path() /
            ("inicombo-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(config_);
        fs::create_directories(config_);
        ::setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
        application_ = std::make_unique<vcl::TApplication>(argc_, argv_);
        box_ = std::make_unique<TIniCombo>();
        box_->Filename = "torwick.ini";
        box_->Section = "Lists";
        box_->Item = "Groups";
        for (const char* entry :
            {"Standard", "Additional", "Data Access", "Data Controls", "Dialogs", "System", "VBX", "Samples", ""})
            box_->Items().Add(entry);
    }
    void TearDown() override
    {
        box_.reset();
        application_.reset();
        fs::remove_all(config_);
    }

    fs::path IniPath() const { return config_ / "torwick.ini"; }
    void Store(const std::string& text) const { std::ofstream(IniPath(), std::ios::binary) << text; }
    std::string Stored() const
    {
        std::ifstream in(IniPath(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    Entries Listed() const
    {
        Entries entries;
        for (int i = 0; i < box_->Items().Count(); ++i) entries.push_back(box_->Items()[i].Str());
        return entries;
    }

    const Entries builtIn{
        "Standard", "Additional", "Data Access", "Data Controls", "Dialogs", "System", "VBX", "Samples", ""};
    fs::path config_;
    int argc_ = 1;
    char name_[8] = "test";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<vcl::TApplication> application_;
    std::unique_ptr<TIniCombo> box_;
};

}  // namespace

TEST_F(IniComboTest, LoadsTheStoredValueIntoTheList)
{
    const std::pair<std::string, Entries> cases[] = {
        {"A|B", {"A", "B"}},
        {"A|B|", {"A", "B"}},
        {"A||B", {"A", "", "B"}},
        {"|A", {"", "A"}},
        {"|", {""}},
        {"A|a|A|", {"A", "a", "A"}},
        {std::string(300, 'x'), {std::string(255, 'x')}},
    };
    for (const auto& [value, entries] : cases) {
        Store("[Lists]\nGroups=" + value + "\n");
        box_->SetText("typed");
        box_->LoadItems();
        EXPECT_EQ(Listed(), entries) << value;
        EXPECT_EQ(box_->Text(), "") << value;
        EXPECT_EQ(box_->ItemIndex(), -1) << value;
    }
}

TEST_F(IniComboTest, KeepsItsListWhenNothingIsStored)
{
    const std::string files[] = {"", "[Lists]\nGroups=\n", "[Other]\nGroups=A|\n", "[Lists]\nTypes=A|\n"};
    for (const std::string& file : files) {
        if (!file.empty()) Store(file);
        box_->SetText("typed");
        box_->LoadItems();
        EXPECT_EQ(Listed(), builtIn) << file;
        EXPECT_EQ(box_->Text(), "typed") << file;
    }
    fs::remove(IniPath());
    box_->LoadItems();
    EXPECT_FALSE(fs::exists(IniPath()));
}

TEST_F(IniComboTest, StoresEveryEntryFollowedByTheSeparator)
{
    Store("; mine\n[Lists]\nclasses=TA|\n\n[Else]\nx=1\n");
    box_->SaveItems();
    EXPECT_EQ(Stored(),
        "; mine\n[Lists]\nclasses=TA|\nGroups=Standard|Additional|Data Access|Data Controls|"
        "Dialogs|System|VBX|Samples||\n\n[Else]\nx=1\n");
    EXPECT_EQ(Listed(), builtIn);
    box_->LoadItems();
    EXPECT_EQ(Listed(), builtIn);  // the empty entry survives storing and reading
}

TEST_F(IniComboTest, DropsTheOldestEntriesToFit255Bytes)
{
    box_->Items().Clear();
    for (int i = 0; i < 30; ++i) box_->Items().Add("Entry" + std::to_string(100 + i));  // 9 bytes with the separator
    box_->SaveItems();
    box_->LoadItems();
    Entries newest;
    for (int i = 30 - 28; i < 30; ++i) newest.push_back("Entry" + std::to_string(100 + i));
    EXPECT_EQ(Listed(), newest);  // 28 entries take 252 bytes, 29 would take 261

    box_->Items().Add(std::string(254, 'y'));  // with its separator exactly 255
    box_->SaveItems();
    box_->LoadItems();
    EXPECT_EQ(Listed(), Entries{std::string(254, 'y')});

    box_->Items().Add("Old");
    box_->Items().Add(std::string(255, 'z'));  // too long to be stored at all
    box_->SaveItems();
    box_->LoadItems();
    // Only "Old" is stored; the long entry stays listed for this run.
    EXPECT_EQ(Listed(), (Entries{"Old", std::string(255, 'z')}));
    box_->Items().Delete(1);
    box_->SaveItems();
    box_->LoadItems();
    EXPECT_EQ(Listed(), Entries{"Old"});
}

TEST_F(IniComboTest, AFailedWriteRaisesTheFileName)
{
    fs::remove_all(config_);
    std::ofstream(config_) << "not a directory";
    try {
        box_->SaveItems();
        FAIL() << "the write did not fail";
    } catch (const vcl::EIniFileError& error) {
        EXPECT_EQ(error.Message(), "Unable to write to torwick.ini");
    }
    EXPECT_EQ(Listed(), builtIn);
    fs::remove(config_);
}
