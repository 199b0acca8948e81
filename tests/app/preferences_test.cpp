/*
 * Loads preferences from small profile texts and checks the fields, the getters and what is saved
 * back. Each test starts with Load, which opens a Profile on the file and builds a cPreferences
 * over it and an in-memory secret store. The Save methods change the profile in memory; the file
 * itself changes only when Saved or SaveProfileIfChanged flushes it. Passwords take a separate
 * path through the secret store, and failures appear as recorded notices.
 */
#include "app/preferences.h"

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/as_nobody.h"
#include "tests/support/data_home.h"

#include "app/profile_save.h"
#include "platform/profile.h"
#include "platform/secret_store.h"
#include "platform/user_folders.h"
#include "tests/support/notice_recorder.h"
#include "toolbox/pstring.h"

namespace {

std::string Text(const unsigned char* p) { return PStringText(p); }

// A fresh home for the profile and the data folder, a keyring in memory and
// a recorder for the boxes.
class PreferencesTest : public ::testing::Test {
protected:
    // The preferences write through a reference to the profile, so they go before it.
    void TearDown() override {
        prefs_.reset();
        profile_.reset();
    }
    std::string ProfilePath() const { return dir_ + "/quillet.ini"; }
    // An empty text leaves the file as it is, so a test that passes none starts without a profile
    // file. Each call replaces both objects, which ends the life of the reference returned before,
    // while secrets_ and notices_ carry over.
    cPreferences& Load(const std::string& text = std::string()) {
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the Profile opens the file.
        if (!text.empty()) std::ofstream(ProfilePath(), std::ios::binary) << text;
        prefs_.reset();
        profile_ = std::make_unique<platform::Profile>(ProfilePath());
        prefs_ = std::make_unique<cPreferences>(*profile_, secrets_);
        return *prefs_;
    }
    // Flushes first, then reads the raw bytes back, so that key order, comments and line ends can
    // be compared.
    std::string Saved() {
        EXPECT_TRUE(profile_->Flush());
        std::ifstream in(ProfilePath(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static bool IsFolder(const std::string& path) {
        struct stat st;
        return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }

    ScopedDataHome home_;
    // Initialized from home_, which must therefore stay declared above it.
    std::string dir_ = home_.Dir();
    platform::MemorySecretStore secrets_;
    platform::ScopedNoticeRecorder notices_;
    std::unique_ptr<platform::Profile> profile_;
    std::unique_ptr<cPreferences> prefs_;
};

TEST_F(PreferencesTest, AnEmptyProfileGivesTheDefaults) {
    const cPreferences& prefs = Load();
    // The author field holds 63 characters, so a longer login name arrives cut.
    const std::string login = platform::LoginName().substr(0, 63);
    ASSERT_FALSE(login.empty());
    const std::string folder = dir_ + "/data/quillet/Images";
    // Colors are dumped as decimal numbers: 50266112 is 0x02FF0000, a leading byte of 2, then blue
    // 255, green 0 and red 0. The password appears only as empty or set, not as its text.
    const std::vector<std::string> expected = {
        "Images/Image folder=" + folder, "Images/Version=3", "Images/Is global=0", "Images/Is CERN=0",
        "Output/Version=3", "Output/Gen app name=1", "Output/Gen author=0", "Output/Gen time=0",
        "Output/Line sep=2", "Output/CR=0", "Output/Ext=htm", "Output/Author=" + login,
        "Miscellaneous/Version=3", "Miscellaneous/Visible anchor=1", "Miscellaneous/Pad cells=1",
        "Miscellaneous/Preview java=1", "Miscellaneous/Full site window=1",
        "Syntax color/Version=3", "Syntax color/Color0=33554432", "Syntax color/Color1=50266112",
        "Syntax color/Color2=33554687", "Syntax color/Color3=40239206", "Syntax color/Color4=33589248",
        "Network/Version=3", "Network/Host=", "Network/User=", "Network/Folder=", "Network/Password=empty",
        "Mappings/Count=0"};
    EXPECT_EQ(prefs.DumpLines(), expected);
    // Loading creates the default image folder on disk, even though the profile stays untouched.
    EXPECT_TRUE(IsFolder(folder));
    EXPECT_FALSE(profile_->Changed());  // loading writes nothing
    EXPECT_EQ(prefs.GetSiteMappings(), nullptr);

    // The store answers the core.
    Str255 text;
    prefs.GetAuthor(text);
    EXPECT_EQ(Text(text), login);
    prefs.GetImageFolder(text);
    EXPECT_EQ(Text(text), folder);
    EXPECT_EQ(prefs.GetLineSep(), kLineSepCRLF);
}

TEST_F(PreferencesTest, StoredValuesAreReadAsTheirFieldsHoldThem) {
    const std::string longName(70, 'n');
    const cPreferences& prefs = Load(
        "[Images]\nImage folder=relative/Images\nIs global=256\nIs CERN=257\nVersion=7\n"
        "[Output]\nLine sep=7\nExt=shtmlfiles\nAuthor=" + longName + "\nCR=1\n"
        "[Syntax color]\nColor2=16777471\n"
        "[Network]\nHost=ftp.example.org\nUser=" + longName + "\n");
    EXPECT_EQ(prefs.images.isGlobal, 0);  // 8 bits of 256
    // 257 is 0x101, so its low 8 bits give 1.
    EXPECT_EQ(prefs.images.isCern, 1);
    EXPECT_EQ(prefs.images.version, 7);
    EXPECT_FALSE(IsFolder("relative"));  // never made relative to wherever we run
    EXPECT_EQ(prefs.GetLineSep(), 7);    // kept; the writer takes it as CR
    // The field holds nine characters, so the tenth of shtmlfiles is lost.
    EXPECT_EQ(Text(prefs.output.ext), "shtmlfile");
    EXPECT_EQ(Text(prefs.output.author), longName.substr(0, 63));
    EXPECT_EQ(prefs.output.cr, 1);
    // 16777471 is 0x010000FF; red sits in the lowest byte.
    EXPECT_EQ(prefs.syntaxColors.colors[2], cRgbColor::From8(255, 0, 0));  // top byte ignored
    EXPECT_EQ(Text(prefs.GetNetwork().host), "ftp.example.org");
    EXPECT_EQ(Text(prefs.GetNetwork().user), longName.substr(0, 63));
}

TEST_F(PreferencesTest, SavingWritesEveryKeyAsTheProfileFormatSays) {
    cPreferences& prefs = Load("[Images]\nIs global=7\n");
    cPreferences::SyntaxColors colors;
    cPreferences::SetSyntaxColorDefaults(colors);
    prefs.SaveSyntaxColors(colors);
    prefs.SaveImages(prefs.images);
    EXPECT_EQ(profile_->GetInt("Syntax color", "Color1", 0), 0x02FF0000);
    EXPECT_EQ(profile_->GetInt("Syntax color", "Color3", 0), 0x02660066);
    // The loaded 7 counts as true and is written back as 1.
    EXPECT_EQ(profile_->GetInt("Images", "Is global", 0), 1);  // booleans as 0 or 1
    EXPECT_EQ(profile_->Keys("Syntax color"),
              (std::vector<std::string>{"Version", "Color0", "Color1", "Color2", "Color3", "Color4"}));
    // Is global was already in the file and keeps its place at the front; the missing keys are
    // added behind it in the order they are written.
    EXPECT_EQ(profile_->Keys("Images"), (std::vector<std::string>{"Is global", "Image folder", "Version", "Is CERN"}));
}

// Entry 0 has no bar, entry 1 no remote side and entry 2 no local side, so two of the five remain
// and are renumbered from 0. Entry 3 has two bars; the second stays part of the local path.
TEST_F(PreferencesTest, MappingsSkipHalfEntriesAndSplitAtTheFirstBar) {
    cPreferences& prefs = Load(
        "[Mappings]\nCount=5\n0=no bar at all\n1=|/local/only\n2=http://remote.only/|\n"
        "3=http://www.example.org/site|/home/me/site|old\n4=http://b.example.org/|/b\n");
    ASSERT_EQ(prefs.mappings.Count(), 2);
    const char* remote = nullptr;
    const char* local = nullptr;
    prefs.mappings.Get(0, &remote, &local);
    EXPECT_STREQ(remote, "http://www.example.org/site");
    EXPECT_STREQ(local, "/home/me/site|old");
    // The core's list is rebuilt from them, each side ending in "/".
    const cAttrList* core = prefs.GetSiteMappings();
    ASSERT_NE(core, nullptr);
    ASSERT_EQ(core->Count(), 2);
    core->Get(1, &remote, &local);
    EXPECT_STREQ(remote, "http://b.example.org/");
}

// Count is only an upper limit. Here it is the largest 32-bit signed value, and reading ends at
// key 5, the first one absent, instead of running through two billion numbers.
TEST_F(PreferencesTest, AHugeCountStopsAtTheKeysThatArePresent) {
    cPreferences& prefs = Load(
        "[Mappings]\nCount=2147483647\n0=http://a/|/a\n1=http://b/|/b\n2=http://c/|/c\n3=http://d/|/d\n"
        "4=http://e/|/e\n; kept\n");
    EXPECT_EQ(prefs.mappings.Count(), 5);

    cAttrList two;
    ASSERT_EQ(two.Add("http://x/", "/x", -1, -1), kNoErr);
    ASSERT_EQ(two.Add("http://y/", "/y", -1, -1), kNoErr);
    prefs.SaveMappings(two);
    // Saving a shorter list also removes the leftover keys 2 to 4, while the comment line after
    // them survives.
    EXPECT_EQ(Saved(), "[Mappings]\nCount=2\n0=http://x/|/x\n1=http://y/|/y\n; kept\n");
    ASSERT_NE(prefs.GetSiteMappings(), nullptr);
    EXPECT_EQ(prefs.GetSiteMappings()->Count(), 2);
}

TEST_F(PreferencesTest, ThePasswordLivesInTheKeyringAndIsReadAtFirstUse) {
    secrets_.secrets["Network/Password"] = "s3cret";
    cPreferences& prefs = Load("[Network]\nHost=h\nPassword=OLDSCRAMBLEDFORM\nFolder=/pub\n");
    EXPECT_EQ(secrets_.reads, 0);  // not at start-up
    const std::vector<std::string> dump = prefs.DumpLines();
    EXPECT_NE(std::find(dump.begin(), dump.end(), "Network/Password=set"), dump.end());
    EXPECT_EQ(Text(prefs.GetNetwork().password), "s3cret");
    prefs.GetNetwork();
    // The dump and both GetNetwork calls share a single read of the store, since the password is
    // kept after first use.
    EXPECT_EQ(secrets_.reads, 1);

    // A copy, so the edits below reach the preferences only through SaveNetwork.
    cPreferences::Network network = prefs.GetNetwork();
    PStringAssignC(network.password, "n3w");
    prefs.SaveNetwork(network);
    EXPECT_EQ(secrets_.secrets["Network/Password"], "n3w");
    const std::string saved = Saved();
    // Host and Folder keep their places, and the keys that were missing follow them.
    EXPECT_EQ(saved, "[Network]\nHost=h\nFolder=/pub\nVersion=3\nUser=\n");  // old key gone, none new

    PStringAssignC(network.password, "");
    prefs.SaveNetwork(network);
    // An empty password erases the entry instead of storing an empty one. The check uses count
    // because indexing would insert the key.
    EXPECT_EQ(secrets_.secrets.count("Network/Password"), 0u);
    EXPECT_TRUE(notices_.notices.empty());
}

// Each pass reads twice and stores once. A failing keyring gives one box for reading and one for
// storing; an absent keyring gives none, and the rest of the network settings work in both cases.
TEST_F(PreferencesTest, KeyringFailuresAreReportedAndNoKeyringIsSilent) {
    struct Case {
        platform::SecretResult failure;
        std::vector<std::string> expected;  // the boxes shown
    } cases[] = {
        {platform::SecretResult::Failed,
         {"Quillet could not read the FTP password from the keyring.",
          "Quillet could not store the FTP password in the keyring."}},
        {platform::SecretResult::NoKeyring, {}},
    };
    for (const Case& c : cases) {
        // The recorder lives as long as the fixture, so the boxes of the previous pass are
        // cleared.
        notices_.notices.clear();
        secrets_.failWith = c.failure;
        cPreferences& prefs = Load("[Network]\nHost=h\n");
        cPreferences::Network network = prefs.GetNetwork();
        prefs.GetNetwork();  // one box, not one per use
        EXPECT_EQ(Text(network.password), "");
        EXPECT_EQ(Text(network.host), "h");
        PStringAssignC(network.password, "typed");
        prefs.SaveNetwork(network);
        std::vector<std::string> shown;
        for (const platform::Notice& n : notices_.notices) {
            EXPECT_EQ(n.icon, platform::NoticeIcon::Stop);
            shown.push_back(n.text);
        }
        EXPECT_EQ(shown, c.expected);
        // A password that could not be stored must not end up in the profile as plain text; the
        // fallback value shows that the key is absent.
        EXPECT_EQ(profile_->GetString("Network", "Password", "none"), "none");
        EXPECT_EQ(profile_->GetString("Network", "Host", ""), "h");
    }
}

TEST_F(PreferencesTest, ApplyingSyntaxColorsSavesThemAndCallsTheHooks) {
    cPreferences& prefs = Load();
    std::vector<cRgbColor> given;
    int mask = 0;
    // The hook gets a bare pointer without a count, so the copy takes exactly five colors, one for
    // each of Color0 to Color4.
    prefs.sourceStyleColorsHook = [&given](const cRgbColor* colors) { given.assign(colors, colors + 5); };
    prefs.invalidateWindowsHook = [&mask](int kinds) { mask = kinds; };
    cPreferences::SyntaxColors colors = prefs.syntaxColors;
    colors.colors[0] = cRgbColor::From8(1, 2, 3);
    prefs.ApplySyntaxColors(colors);
    // Red 1, green 2 and blue 3 are packed from the low byte upward, under the leading 2.
    EXPECT_EQ(profile_->GetInt("Syntax color", "Color0", 0), 0x02030201);
    ASSERT_EQ(given.size(), 5u);
    EXPECT_EQ(given[0], cRgbColor::From8(1, 2, 3));
    EXPECT_EQ(prefs.syntaxColors.colors[0], cRgbColor::From8(1, 2, 3));
    EXPECT_EQ(mask, 2);
}

TEST_F(PreferencesTest, AFailedSaveKeepsTheOldFileAndIsReportedOncePerRun) {
    const std::string old = "[Output]\nExt=htm\n";
    cPreferences& prefs = Load(old);
    // SaveProfileIfChanged takes no argument and works on the installed profile, so this one is
    // installed first.
    platform::InstallProfile(profile_.get());
    // The report is limited to once per run of the program, so an earlier failure in the same
    // process could otherwise swallow the box expected here.
    ResetProfileSaveReport();
    EXPECT_TRUE(SaveProfileIfChanged());  // nothing to write
    PStringAssignC(prefs.output.ext, "html");
    prefs.SaveOutput(prefs.output);
    // Without write permission on the folder no new file can be created in it, which makes the
    // save fail.
    ASSERT_EQ(::chmod(dir_.c_str(), 0500), 0);
    {
        // Root is not held back by permission bits, so the attempts run under another identity.
        // The block ends it before the folder mode is set back.
        AsNobody nobody;
        EXPECT_FALSE(SaveProfileIfChanged());
        EXPECT_FALSE(SaveProfileIfChanged());
    }
    ASSERT_EQ(notices_.notices.size(), 1u);
    EXPECT_EQ(notices_.notices[0].text, "Quillet could not save its settings.");
    EXPECT_EQ(notices_.notices[0].icon, platform::NoticeIcon::Stop);
    std::ifstream in(ProfilePath(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str(), old);

    ASSERT_EQ(::chmod(dir_.c_str(), 0700), 0);
    // The failed attempts left the change pending, so the same profile can still be saved once the
    // folder is writable.
    EXPECT_TRUE(SaveProfileIfChanged());
    EXPECT_EQ(profile_->GetString("Output", "Ext", ""), "html");
    // TearDown deletes the profile, so it must not stay installed.
    platform::InstallProfile(nullptr);
}

TEST_F(PreferencesTest, InstalledAsTheCoresPreferences) {
    cPreferences& prefs = Load("[Output]\nExt=html\n");
    InstallPreferences(&prefs);
    Str255 ext;
    GetPreferences()->GetDefaultExtension(ext);
    EXPECT_EQ(Text(ext), "html");
    // The destructor takes the object out of the global slot, so no separate
    // InstallPreferences(nullptr) is needed here.
    prefs_.reset();
    EXPECT_EQ(GetPreferences(), nullptr);  // a deleted store is not left installed
}

}  // namespace
