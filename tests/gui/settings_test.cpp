// The settings file: under XDG_CONFIG_HOME (~/.config by default), the old
// ~/.harlune moved there once, never over settings already there.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/config.h>
#include <wx/utils.h>

#include <memory>

#include "test_files.h"
#include "ui/settings_file.h"

namespace {

using namespace testing_support;

// HOME and XDG_CONFIG_HOME pointed into a scratch folder for one test.
class SettingsHome : public ::testing::Test {
protected:
    // Both variables are saved before they are changed. XDG_CONFIG_HOME is removed so that each
    // test starts from the default below HOME, whatever the user's own environment holds.
    void SetUp() override {
        wxGetEnv("HOME", &savedHome);
        savedXdgSet = wxGetEnv("XDG_CONFIG_HOME", &savedXdg);
        wxSetEnv("HOME", wxString::FromUTF8(home.path()));
        wxUnsetEnv("XDG_CONFIG_HOME");
    }
    void TearDown() override {
        wxSetEnv("HOME", savedHome);
        if (savedXdgSet) wxSetEnv("XDG_CONFIG_HOME", savedXdg);
    }
    static Bytes bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

    TempDir home;
    wxString savedHome, savedXdg;
    // Tells a variable that was set to an empty value from one that was not set, which the saved
    // string alone cannot.
    bool savedXdgSet = false;
};

TEST_F(SettingsHome, LiveUnderXdgConfigHome) {
    EXPECT_EQ(harlune_ui::settingsFilePath().utf8_string(), home / ".config/harlune/harlune.conf");
    // The path has to be worked out afresh at each call: the same process changes the variable
    // twice and expects a new answer each time.
    wxSetEnv("XDG_CONFIG_HOME", wxString::FromUTF8(home / "xdg"));
    EXPECT_EQ(harlune_ui::settingsFilePath().utf8_string(), home / "xdg/harlune/harlune.conf");
    wxSetEnv("XDG_CONFIG_HOME", "relative");  // not absolute: ignored, as the standard says
    EXPECT_EQ(harlune_ui::settingsFilePath().utf8_string(), home / ".config/harlune/harlune.conf");
}

TEST_F(SettingsHome, OldFileIsMovedOnceAndReadFromItsNewPlace) {
    writeFile(home / ".harlune", bytes("[Dialogs]\nLastFolder=/data/dted\n"));
    // Opening the settings is what triggers the move. The caller owns the returned object, hence
    // the unique_ptr.
    std::unique_ptr<wxConfigBase> settings(harlune_ui::openSettings());
    EXPECT_EQ(settings->Read("/Dialogs/LastFolder", ""), "/data/dted");
    EXPECT_EQ(readFile(home / ".config/harlune/harlune.conf"), bytes("[Dialogs]\nLastFolder=/data/dted\n"));
    // The scratch folder's top level now holds the new folder alone, so the old file was moved and
    // not copied.
    EXPECT_EQ(home.entries(), std::vector<std::string>{".config"}) << "the old file is gone";
}

TEST_F(SettingsHome, NewerSettingsAreNeverReplacedByOldOnes) {
    writeFile(home / ".harlune", bytes("old"));
    ::mkdir((home / ".config").c_str(), 0700);
    ::mkdir((home / ".config/harlune").c_str(), 0700);
    writeFile(home / ".config/harlune/harlune.conf", bytes("new"));
    // True does not mean that a file was moved: here both files stay as they were, and the answer
    // says that the new place has settings to use.
    EXPECT_TRUE(harlune_ui::moveOldSettings(harlune_ui::oldSettingsFilePath(), harlune_ui::settingsFilePath()));
    EXPECT_EQ(readFile(home / ".config/harlune/harlune.conf"), bytes("new"));
    EXPECT_EQ(readFile(home / ".harlune"), bytes("old"));
}

TEST_F(SettingsHome, AMoveThatFailsLeavesTheOldFileToReadWhereItIs) {
    writeFile(home / ".harlune", bytes("[Dialogs]\nLastFolder=/data/dted\n"));
    // A plain file named .config makes it impossible to create the folder below it, which forces
    // the move to fail without depending on permissions. openSettings then has to read the old
    // file in its old place.
    writeFile(home / ".config", bytes("a file where the folder should be"));
    EXPECT_FALSE(harlune_ui::moveOldSettings(harlune_ui::oldSettingsFilePath(), harlune_ui::settingsFilePath()));
    std::unique_ptr<wxConfigBase> settings(harlune_ui::openSettings());
    EXPECT_EQ(settings->Read("/Dialogs/LastFolder", ""), "/data/dted");
}

}  // namespace
