/*
 * Drives the preferences sheet as a user would and checks what reaches the profile, the
 * preferences object and the secret store. A test first calls Load, which writes the ini text and
 * builds the objects on it; Run and Key use those objects and so must come later. Run puts a hook
 * in place of the sheet's modal loop, and the hook hands the sheet to the test's callback. The
 * callback shows pages, works their controls and ends with UserOk or UserCancel, and the test then
 * compares the stores with what they held before.
 */
#include "dialogs/pref_dlg.h"

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/data_home.h"
#include "tests/support/grid_pairs.h"

#include "platform/dialog.h"
#include "platform/kv_grid.h"
#include "platform/prompts.h"
#include "platform/profile.h"
#include "platform/property_sheet.h"
#include "platform/secret_store.h"
#include "resources/dialogs/dialog_ids.h"
#include "tests/support/notice_recorder.h"

namespace {

// While it lives, running a sheet calls act instead of waiting for input, and the run is over when
// act returns. So act has to end the sheet itself. The destructor installs null, so these hooks
// can't be nested.
class ScopedSheetHook final : public platform::SheetRunHook {
public:
    explicit ScopedSheetHook(std::function<void(cPrefDlg&)> act, cPrefDlg& sheet)
        : act_(std::move(act)), sheet_(sheet) {
        platform::InstallSheetRunHook(this);
    }
    ~ScopedSheetHook() override { platform::InstallSheetRunHook(nullptr); }
    // The sheet passed in is ignored in favour of the stored cPrefDlg, which also gives access to
    // the pages.
    void RunModal(platform::PropertySheet&) override { act_(sheet_); }

private:
    std::function<void(cPrefDlg&)> act_;
    // Borrowed, so the sheet has to outlive the hook.
    cPrefDlg& sheet_;
};

// Page indexes in the sheet.
enum { kGeneral, kOutput, kImages, kMappings, kNetwork, kColor };

class PrefDlgTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The preferences were built on the profile, so they go first.
        prefs_.reset();
        profile_.reset();
    }
    cPreferences& Load(const std::string& text) {
        const std::string path = dir_ + "/quillet.ini";
        // The stream is a temporary and closes at the end of this statement, so the profile opened
        // next reads the complete text.
        std::ofstream(path, std::ios::binary) << text;
        profile_ = std::make_unique<platform::Profile>(path);
        prefs_ = std::make_unique<cPreferences>(*profile_, secrets_);
        return *prefs_;
    }
    // Runs the sheet with `act` as the user; the run's result.
    int Run(const std::function<void(cPrefDlg&)>& act) {
        cPrefDlg sheet(*prefs_);
        // Declared after the sheet and so destroyed before it, which keeps the hook's reference
        // valid.
        ScopedSheetHook hook(act, sheet);
        return sheet.Run();
    }
    // Selecting a page also leaves the one shown before, and that page then keeps what was typed.
    // Tests use this side effect.
    static platform::Dialog& Show(cPrefDlg& sheet, int page) {
        EXPECT_TRUE(sheet.Sheet().UserSelectPage(page));
        return sheet.Page(page).PageDialog();
    }
    std::string Key(const std::string& section, const std::string& key) {
        return profile_->GetString(section, key, "<none>");
    }

    // Must stay ahead of dir_, whose initialiser calls it: members are initialised in the order of
    // their declaration.
    ScopedDataHome home_;
    std::string dir_ = home_.Dir();
    // Declared before prefs_, which is built with it, and so destroyed after it.
    platform::MemorySecretStore secrets_;
    platform::ScopedNoticeRecorder notices_;
    std::unique_ptr<platform::Profile> profile_;
    std::unique_ptr<cPreferences> prefs_;
};

// The tests lean on some details here: 5 is no known line separator, there is no Password key, and
// the section "Syntax color" is missing.
constexpr const char* kStored =
    "[Output]\nLine sep=5\nExt=html\nAuthor=ann\n"
    "[Miscellaneous]\nFull site window=1\nPad cells=0\n"
    "[Images]\nIs global=1\nImage folder=/srv/pictures\n"
    "[Network]\nHost=ftp.example\nUser=ann\n";

TEST_F(PrefDlgTest, OkWithOnlyTheFirstPageShownWritesOnlyItsGroup) {
    Load(kStored);
    const std::string before = profile_->Serialize();
    const int result = Run([](cPrefDlg& sheet) {
        platform::Dialog& d = sheet.Page(kGeneral).PageDialog();
        // The first page has its window without being selected; the other tests have to select a
        // page before they use it.
        ASSERT_TRUE(d.HasWindow());
        // "Full site window" 1 shows as the "only pages" box clear.
        EXPECT_FALSE(d.ItemChecked(kPrefOnlyPagesItem));
        EXPECT_FALSE(d.ItemChecked(kPrefPadCellsItem));
        // The box holds the opposite of the key, so ticking it turns the stored 1 into 0.
        EXPECT_TRUE(d.UserClick(kPrefOnlyPagesItem));
        sheet.Sheet().UserOk();
    });
    EXPECT_EQ(result, platform::kDialogOk);
    EXPECT_EQ(Key("Miscellaneous", "Full site window"), "0");
    EXPECT_EQ(Key("Miscellaneous", "Pad cells"), "0");
    // OK must update the preferences in memory as well as the profile.
    EXPECT_EQ(prefs_->misc.fullSiteWindow, 0);
    // Every other section reads as before.
    for (const char* section : {"Output", "Images", "Network", "Syntax color"})
        for (const std::string& key : platform::Profile(dir_ + "/quillet.ini").Keys(section))
            EXPECT_EQ(Key(section, key), platform::Profile(dir_ + "/quillet.ini").GetString(section, key, ""));
    // Had the Output page been shown, the unknown 5 would have become -1, as the next test shows.
    // It survives because OK skips pages that were never shown.
    EXPECT_EQ(Key("Output", "Line sep"), "5");
    // Nor are default colours written for a page that was not shown.
    EXPECT_EQ(Key("Syntax color", "Color0"), "<none>");
    EXPECT_NE(profile_->Serialize(), before);
}

TEST_F(PrefDlgTest, EachPageTakesItsControlsIntoTheStoreOnOk) {
    Load(kStored);
    const int result = Run([](cPrefDlg& sheet) {
        platform::Dialog& output = Show(sheet, kOutput);
        // An unknown separator code shows no choice.
        EXPECT_EQ(output.ComboSelection(kPrefLineSepItem), -1);
        EXPECT_EQ(output.ItemText(kPrefExtensionItem), "html");
        // The edit takes no more than the store keeps.
        EXPECT_TRUE(output.UserType(kPrefExtensionItem, "abcdefghijkl"));
        EXPECT_TRUE(output.UserChooseCombo(kPrefReturnItem, 1));
        EXPECT_TRUE(output.UserClick(kPrefGenTimeItem));

        platform::Dialog& images = Show(sheet, kImages);
        EXPECT_TRUE(images.ItemEnabled(kPrefImageBrowseItem));
        EXPECT_TRUE(images.UserClick(kPrefMapCernItem));
        // Choosing the image's own folder makes Browse pointless, so the button is disabled at
        // once. The folder's text is not cleared, and OK stores it unchanged.
        EXPECT_TRUE(images.UserClick(kPrefSameFolderRadio));
        EXPECT_FALSE(images.ItemEnabled(kPrefImageBrowseItem));

        platform::Dialog& network = Show(sheet, kNetwork);
        EXPECT_EQ(network.ItemText(kPrefFtpHostItem), "ftp.example");
        EXPECT_TRUE(network.UserType(kPrefFtpPasswordItem, "s3cret"));
        EXPECT_TRUE(network.UserType(kPrefFtpFolderItem, "/pub"));

        platform::Dialog& colors = Show(sheet, kColor);
        // The "Default" choice of a colour button.
        EXPECT_TRUE(colors.UserChooseColor(kPrefPlainColorItem + 1, 0x02575757u));
        // The colour buttons have consecutive ids, so the offset from the first is the colour's
        // index: + 1 ends up in Color1 and + 2 in colors[2].
        EXPECT_TRUE(colors.UserChooseColor(kPrefPlainColorItem + 2, 0x00112233u));
        sheet.Sheet().UserOk();
    });
    ASSERT_EQ(result, platform::kDialogOk);
    EXPECT_EQ(Key("Output", "Line sep"), "-1");  // nothing chosen
    // Twelve letters were typed and the first nine remain.
    EXPECT_EQ(Key("Output", "Ext"), "abcdefghi");
    EXPECT_EQ(Key("Output", "CR"), "1");
    EXPECT_EQ(Key("Output", "Gen time"), "1");
    EXPECT_EQ(Key("Images", "Is global"), "0");
    EXPECT_EQ(Key("Images", "Is CERN"), "1");
    EXPECT_EQ(Key("Images", "Image folder"), "/srv/pictures");
    EXPECT_EQ(Key("Network", "Folder"), "/pub");
    // The password must not appear in the ini file; it goes to the secret store, which is read
    // next.
    EXPECT_EQ(Key("Network", "Password"), "<none>");
    std::string stored;
    EXPECT_EQ(secrets_.Read("Network/Password", stored), platform::SecretResult::Ok);
    EXPECT_EQ(stored, "s3cret");
    // This is 0x02575757 in decimal: 33554432 for the top byte plus 5723991 for the rest. The top
    // byte that marks the "Default" choice is therefore stored too.
    EXPECT_EQ(Key("Syntax color", "Color1"), "39278423");
    EXPECT_EQ(prefs_->syntaxColors.colors[2], cRgbColor::FromColorRef(0x00112233u));
    // The General page was shown first, so its group is written as it stood.
    EXPECT_EQ(Key("Miscellaneous", "Full site window"), "1");
}

TEST_F(PrefDlgTest, CancelAfterEditsOnEveryPageChangesNothing) {
    // Written before Load, so the preferences are built with the password already in the store.
    ASSERT_EQ(secrets_.Write("Network/Password", "old"), platform::SecretResult::Ok);
    Load(kStored);
    const std::string before = profile_->Serialize();
    const int result = Run([](cPrefDlg& sheet) {
        for (int page = 0; page < sheet.PageCount(); ++page) {
            platform::Dialog& d = Show(sheet, page);
            // Use Defaults changes a page's controls in one click, so each page has something for
            // Cancel to discard.
            EXPECT_TRUE(d.UserClick(kPrefDefaultsItem)) << page;
        }
        sheet.Sheet().UserCancel();
    });
    EXPECT_EQ(result, platform::kDialogCancel);
    // The serialized text takes in the whole profile, so a key added by mistake would show as
    // well.
    EXPECT_EQ(profile_->Serialize(), before);
    EXPECT_EQ(prefs_->misc.padCells, 0);
    std::string stored;
    EXPECT_EQ(secrets_.Read("Network/Password", stored), platform::SecretResult::Ok);
    // The network page's password field was emptied by Use Defaults, yet the stored secret must
    // survive Cancel.
    EXPECT_EQ(stored, "old");
}

TEST_F(PrefDlgTest, RevertAndUseDefaultsOnThePages) {
    Load(kStored);
    static_cast<void>(Run([](cPrefDlg& sheet) {
        platform::Dialog& output = Show(sheet, kOutput);
        EXPECT_TRUE(output.UserType(kPrefAuthorItem, "bob"));
        // Leaving the page keeps what was typed; Revert goes back to that.
        platform::Dialog& images = Show(sheet, kImages);
        // Coming back must not reload the page from the store, or "ann" would replace "bob".
        Show(sheet, kOutput);
        EXPECT_TRUE(output.UserType(kPrefAuthorItem, "carol"));
        EXPECT_TRUE(output.UserClick(kPrefRevertItem));
        // Revert restores the page's own copy, taken when the page was left, and not the stored
        // value: ann was stored, bob was kept on leaving, carol is dropped.
        EXPECT_EQ(output.ItemText(kPrefAuthorItem), "bob");
        EXPECT_TRUE(output.UserClick(kPrefDefaultsItem));
        EXPECT_EQ(output.ComboSelection(kPrefLineSepItem), 2);
        EXPECT_EQ(output.ItemText(kPrefExtensionItem), "htm");
        EXPECT_TRUE(output.ItemChecked(kPrefGenAppNameItem));

        // Use Defaults leaves Browse as it was.
        Show(sheet, kImages);
        EXPECT_TRUE(images.ItemEnabled(kPrefImageBrowseItem));
        EXPECT_TRUE(images.UserClick(kPrefDefaultsItem));
        EXPECT_TRUE(images.ItemChecked(kPrefSameFolderRadio));
        EXPECT_TRUE(images.ItemChecked(kPrefMapNcsaItem));
        EXPECT_EQ(images.ItemText(kPrefImageFolderItem), GetDefaultImageFolder());
        EXPECT_TRUE(images.ItemEnabled(kPrefImageBrowseItem));

        platform::Dialog& network = Show(sheet, kNetwork);
        EXPECT_TRUE(network.UserClick(kPrefDefaultsItem));
        for (std::int32_t id : {kPrefFtpHostItem, kPrefFtpUserItem, kPrefFtpPasswordItem, kPrefFtpFolderItem})
            EXPECT_EQ(network.ItemText(id), "") << id;
        sheet.Sheet().UserCancel();
    }));
}

TEST_F(PrefDlgTest, AnImageFolderTheStoreCannotHoldIsRefused) {
    Load(kStored);
    static_cast<void>(Run([](cPrefDlg& sheet) {
        platform::Dialog& images = Show(sheet, kImages);
        // ChooseFolder belongs to the images page alone, so the cast is right only for the index
        // kImages.
        auto& page = static_cast<cPrefImages&>(sheet.Page(kImages));
        // With its slash this path has 256 bytes, one more than the store holds. It is refused
        // whole rather than cut, and the field keeps its old text.
        EXPECT_EQ(page.ChooseFolder("/" + std::string(255, 'a')), kParamErr);
        EXPECT_EQ(images.ItemText(kPrefImageFolderItem), "/srv/pictures");
        // 255 bytes with the slash, the longest path accepted.
        EXPECT_EQ(page.ChooseFolder("/" + std::string(254, 'b')), kNoErr);
        EXPECT_EQ(images.ItemText(kPrefImageFolderItem), "/" + std::string(254, 'b'));
        sheet.Sheet().UserCancel();
    }));
}

// Answers the folder chooser with one folder.
class FolderAnswer final : public platform::PromptHook {
public:
    explicit FolderAnswer(std::string folder) : folder_(std::move(folder)) { platform::InstallPromptHook(this); }
    ~FolderAnswer() override { platform::InstallPromptHook(nullptr); }
    platform::BoxAnswer AnswerBox(platform::BoxIcon, platform::BoxButtons, const std::string&) override {
        return platform::BoxAnswer::Cancel;
    }
    bool ChooseFile(const std::string&, std::string&) override { return false; }
    void Beep() override {}
    int ChooseFolder(const std::string&, std::string& folder) override {
        // Counts the calls, so a test can tell that the button really opened the chooser.
        ++asked;
        folder = folder_;
        // 1 reports that a folder was chosen.
        return 1;
    }
    int asked = 0;

private:
    std::string folder_;
};

// Each numbered key holds a remote and a local folder joined by "|", and Count tells how many
// there are.
constexpr const char* kMapped =
    "[Mappings]\nCount=5\n0=http://a.example/|file:///srv/a/\n1=http://b.example/|file:///srv/b/\n"
    "2=x|y\n3=p|q\n4=r|s\n";

std::vector<std::string> GridPairs(platform::Dialog& d) { return GridPairTexts(d, kPrefMappingsGridItem, "|"); }

TEST_F(PrefDlgTest, TheMappingsPageStoresCleanFoldersAndDropsStaleKeys) {
    Load(kMapped);
    const std::string local = dir_;  // a folder that exists
    const int result = Run([&](cPrefDlg& sheet) {
        platform::Dialog& d = Show(sheet, kMappings);
        EXPECT_EQ(GridPairs(d), (std::vector<std::string>{"http://a.example/|file:///srv/a/",
                                                          "http://b.example/|file:///srv/b/", "x|y", "p|q", "r|s"}));
        platform::GridWindow* grid = d.ItemGrid(kPrefMappingsGridItem);
        ASSERT_NE(grid, nullptr);
        // Two lines per row: a typed line end reaches the grid...
        EXPECT_TRUE(grid->UserEdit(1, 0, "http://c.example/pub\r\n"));
        EXPECT_TRUE(grid->UserEdit(1, 1, local));
        // ... and a local folder without a remote one goes.
        for (int pair = 2; pair < 5; ++pair) EXPECT_TRUE(grid->UserEdit(pair, 0, ""));
        sheet.Sheet().UserOk();
    });
    EXPECT_EQ(result, platform::kDialogOk);
    // The profile's lines hold no line end; every folder ends in "/".
    EXPECT_EQ(Key("Mappings", "Count"), "2");
    EXPECT_EQ(Key("Mappings", "0"), "http://a.example/|file:///srv/a/");
    // The typed line end is gone and a slash is added. The plain local path has become a file URL
    // that ends in a slash too.
    EXPECT_EQ(Key("Mappings", "1"), "http://c.example/pub/|file://" + local + "/");
    // Lowering Count is not enough: keys 2 to 4 of the longer list have to be deleted from the
    // profile.
    EXPECT_EQ(profile_->Keys("Mappings"),
              (std::vector<std::string>{"Count", "0", "1"}));
    EXPECT_EQ(prefs_->mappings.Count(), 2);
}

TEST_F(PrefDlgTest, TheLocalFolderButtonFollowsTheLocalColumnsFocus) {
    Load(kMapped);
    FolderAnswer answer("/home/ann/site");
    static_cast<void>(Run([&](cPrefDlg& sheet) {
        platform::Dialog& d = Show(sheet, kMappings);
        platform::GridWindow* grid = d.ItemGrid(kPrefMappingsGridItem);
        ASSERT_NE(grid, nullptr);
        EXPECT_FALSE(d.ItemEnabled(kPrefLocalFolderItem));
        grid->FocusEdit(platform::kGridKeyEditBase);
        // Focus in the remote column doesn't enable the button, as a local folder has no place
        // there.
        EXPECT_FALSE(d.ItemEnabled(kPrefLocalFolderItem));
        // The value column's edits are numbered by row, so + 1 is the local folder of the second
        // mapping.
        grid->FocusEdit(platform::kGridValueEditBase + 1);
        EXPECT_TRUE(d.ItemEnabled(kPrefLocalFolderItem));
        // The focus going to the button keeps it usable.
        d.FocusItem(kPrefLocalFolderItem);
        EXPECT_TRUE(d.ItemEnabled(kPrefLocalFolderItem));
        EXPECT_TRUE(d.UserClick(kPrefLocalFolderItem));
        EXPECT_EQ(answer.asked, 1);
        // The button took the focus from the grid, so the edit it serves has to be remembered: the
        // folder goes there and the focus returns to it.
        EXPECT_EQ(grid->FocusedEdit(), platform::kGridValueEditBase + 1);
        // The grid shows the plain path as chosen; the test above shows that OK turns such a path
        // into a file URL.
        EXPECT_EQ(grid->EditText(platform::kGridValueEditBase + 1), "/home/ann/site");
        // Anywhere else it is not.
        d.FocusItem(kPrefRevertItem);
        EXPECT_FALSE(d.ItemEnabled(kPrefLocalFolderItem));
        EXPECT_EQ(GridPairs(d)[1], "http://b.example/|/home/ann/site");

        // Revert shows the page's copy again; Use Defaults empties the grid.
        EXPECT_TRUE(d.UserClick(kPrefRevertItem));
        EXPECT_EQ(GridPairs(d)[1], "http://b.example/|file:///srv/b/");
        EXPECT_TRUE(d.UserClick(kPrefDefaultsItem));
        EXPECT_TRUE(GridPairs(d).empty());
        EXPECT_EQ(grid->EditText(platform::kGridKeyEditBase), "");
        sheet.Sheet().UserCancel();
    }));
    // The grid was empty when the sheet was cancelled, yet all five mappings are still stored.
    EXPECT_EQ(Key("Mappings", "Count"), "5");
}

}  // namespace
