// The Link dialog's anchor lists and the file dialog that lists a file's
// anchors: what each list holds, and what the file dialog hands back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "dialogs/link_dlg.h"
#include "platform/dialog.h"
#include "platform/file_chooser.h"
#include "platform/prompts.h"
#include "resources/dialogs/dialog_ids.h"
#include "tests/support/dialog_windows.h"
#include "tests/support/modal_hook.h"
#include "toolbox/attr_list.h"
#include "toolbox/link_ref.h"
#include "toolbox/pstring.h"

namespace fs = std::filesystem;

namespace {

// Joins the combo's entries in index order with "|", so one string comparison checks their number,
// order and text at once. Three entries None, b2 and a1 give "None|b2|a1"; an empty combo gives
// "".
std::string Entries(platform::Dialog& dialog, std::int32_t id) {
    std::string out;
    for (int i = 0; i < dialog.ComboCount(id); ++i) out += (i ? "|" : "") + dialog.ComboEntry(id, i);
    return out;
}

// Answers the file dialog as a user would: selects the file, looks at the
// list, picks an entry (by name; empty keeps the list's choice) and OK.
class PanelAnswers : public platform::PromptHook {
public:
    // The test sets path and pick before each run; listed and enabled are recorded while the panel
    // exists and are checked once DoModal has returned.
    std::string path, pick, listed;
    bool enabled = false;
    platform::BoxAnswer AnswerBox(platform::BoxIcon, platform::BoxButtons b, const std::string&) override {
        return platform::DismissAnswer(b);
    }
    bool ChooseFile(const std::string&, std::string&) override { return false; }
    void Beep() override {}
    // Returns 0 when the request carries no panel or the panel can't be created, and 1 as the
    // user's OK.
    int AnswerFileDialog(platform::FileDialogRequest& request) override {
        if (!request.panel) return 0;
        platform::Dialog& panel = request.panel->PanelDialog();
        if (!panel.Create()) return 0;
        // The list is read only after the selection has been reported, because what it holds
        // depends on the file selected.
        request.panel->OnSelectionChange(path);
        listed = Entries(panel, kLinkAnchorItem);
        enabled = panel.ItemEnabled(kLinkAnchorItem);
        // Names are compared exactly, case included. An empty pick equals none of the entries
        // listed in this test, so no selection is made and the list keeps its own.
        for (int i = 0; i < panel.ComboCount(kLinkAnchorItem); ++i)
            if (panel.ComboEntry(kLinkAnchorItem, i) == pick) panel.SetComboSelection(kLinkAnchorItem, i);
        request.fileName = path;
        // OK is reported while the panel still exists, so the chosen entry can still be read from
        // it; Destroy has to come after.
        request.panel->OnFileOk();
        panel.Destroy();
        return 1;
    }
};

// The hook is borrowed, so it must outlive this object: declare it first. The destructor installs
// null, not the hook that was there before, so two of these can't be nested.
struct HookInstalled {
    explicit HookInstalled(platform::PromptHook* hook) { platform::InstallPromptHook(hook); }
    ~HookInstalled() { platform::InstallPromptHook(nullptr); }
};

}  // namespace

TEST(LinkDialogLists, FillAnchorComboSortsCutsAndRefusesNone) {
    SilentDialogListener listener;
    platform::Dialog dialog(*FindDialogTemplate(kLinkDialog), listener);
    ASSERT_TRUE(dialog.Create());
    const std::string longName(300, 'q');
    // The names lie back to back, each ended by a NUL, and their number is passed separately. Each
    // NUL is added as a char, since one inside a literal would end the literal's conversion to a
    // string.
    std::string names = std::string("zeta") + '\0' + "Alpha" + '\0' + longName + '\0' + "mid" + '\0';
    // A count of 0 is refused even though the buffer holds names, and the combo stays empty.
    EXPECT_FALSE(cLinkDlg::FillAnchorCombo(names.data(), 0, dialog, kLinkAnchorItem));
    EXPECT_EQ(dialog.ComboCount(kLinkAnchorItem), 0);
    ASSERT_TRUE(cLinkDlg::FillAnchorCombo(names.data(), 4, dialog, kLinkAnchorItem));
    // The list is a sorted one, case aside; a name past 255 bytes is cut.
    EXPECT_EQ(Entries(dialog, kLinkAnchorItem), "Alpha|mid|" + std::string(255, 'q') + "|zeta");
    // Filling the list chooses nothing; -1 stands for no selection.
    EXPECT_EQ(dialog.ComboSelection(kLinkAnchorItem), -1);
}

TEST(AnchorFileDialog, ListsTheSelectedFilesAnchorsAndHandsBackTheChoice) {
    const fs::path folder = fs::path(testing::TempDir()) / "anchor_file_dlg";
    fs::create_directories(folder);
    const std::string named = (folder / "named.htm").string();
    const std::string bare = (folder / "bare.htm").string();
    // One name is quoted in a lowercase tag, the other bare in an uppercase one, and both must be
    // found. They stand in the order b2, a1, which the list must keep: it is not sorted as the
    // combo above is. The stream is a temporary, so the file is closed before the dialog reads it.
    std::ofstream(named) << "<html><body><a name=\"b2\">x</a><A NAME=a1>y</A></body></html>";
    std::ofstream(bare) << "<html><body><p>none</p></body></html>";

    PanelAnswers answers;
    HookInstalled installed(&answers);
    char path[300];
    char anchor[8];
    const struct {
        std::string file, pick, listed;
        bool enabled;
        std::int32_t anchorLength;  // GetAnchor's answer into 8 bytes
        std::string anchor;
    } cases[] = {
        {named, "a1", "None|b2|a1", true, 2, "a1"},
        {named, "", "None|b2|a1", true, 0, ""},  // "None" kept: no anchor
        {bare, "", "None", false, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file + " " + c.pick);
        // One hook object serves every case, so its inputs are set anew before each dialog is
        // built.
        answers.path = c.file;
        answers.pick = c.pick;
        AnchorFileDlg dialog(true, "", "", 0, "HTML Files (*.htm)|*.htm||");
        ASSERT_EQ(dialog.DoModal(), 1);
        EXPECT_EQ(answers.listed, c.listed);
        EXPECT_EQ(answers.enabled, c.enabled);
        // The answer is the length without the terminating NUL, which the next check relies on to
        // read the buffer as a C string.
        EXPECT_EQ(dialog.GetSelectedPath(path, sizeof path), static_cast<std::int32_t>(c.file.size()));
        EXPECT_EQ(std::string(path), c.file);
        // A buffer of exactly the path's length has no room for the NUL, so the answer is -1 and
        // not a shortened path.
        EXPECT_EQ(dialog.GetSelectedPath(path, static_cast<std::int32_t>(c.file.size())), -1);
        EXPECT_EQ(dialog.GetAnchor(anchor, sizeof anchor), c.anchorLength);
        // Compares just the counted bytes. The max keeps a negative length from turning into a
        // huge size.
        EXPECT_EQ(std::string(anchor, static_cast<std::size_t>(std::max(c.anchorLength, 0))), c.anchor);
        // For "a1" the size passed is 1, too small for two letters, so the answer is -1. Cases
        // without an anchor are left out, as their size would be negative.
        if (c.anchorLength > 0) EXPECT_EQ(dialog.GetAnchor(anchor, c.anchorLength - 1), -1);
    }
}

namespace {

// The selection's link as a test holds it.
class HeldLink final : public cLinkOwner {
public:
    std::unique_ptr<cLinkRef> link;
    int sets = 0;
    // The caller gets a borrowed pointer; null means that the selection has no link.
    const cLinkRef* GetSelectionLink() override { return link.get(); }
    // Takes ownership: reset deletes the link held so far, so the given one must be a different
    // object. Null removes the link.
    void SetSelectionLink(cLinkRef* given) override {
        ++sets;
        link.reset(given);
    }
};

}  // namespace

TEST(LinkDialog, OkChangesOnlyTheUrl) {
    const struct {
        const char* name;
        bool hasLink;        // the selection has a link before
        std::int32_t target; // its target code
        const char* typed;
        const char* url;     // afterwards; null: no link
    } cases[] = {
        {"new link", false, kNoTarget, "a.htm", "a.htm"},
        {"target and attributes kept", true, kTargetBlank, "b.htm", "b.htm"},
        {"named frame kept", true, kTargetNamed, "c.htm", "c.htm"},
        {"emptied field removes the link", true, kTargetBlank, "", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeldLink owner;
        if (c.hasLink) {
            owner.link = std::make_unique<cLinkRef>();
            ASSERT_EQ(owner.link->SetURL("old.htm", 7), kNoErr);
            // The name "main" is passed with either target code but is checked afterwards only for
            // kTargetNamed.
            ASSERT_EQ(owner.link->SetTarget(c.target, "main", 4), kNoErr);
            // The test doesn't delete this list; it goes to the link through SetExtraAttrs.
            auto* extras = new cAttrList;
            ASSERT_EQ(extras->Add("class", "hot", -1, -1), kNoErr);
            ASSERT_EQ(extras->Add("onclick", "go()", -1, -1), kNoErr);
            owner.link->SetExtraAttrs(extras);
        }
        // The hook has to be in place before Run, which is modal: the lambda acts as the user
        // while Run is still on the stack.
        ScopedModalHook hook([&](platform::Dialog& d) {
            EXPECT_EQ(d.ItemText(kLinkUrlItem), c.hasLink ? "old.htm" : "");
            // No page: no anchors to offer.
            EXPECT_FALSE(d.ItemShown(kLinkAnchorItem));
            EXPECT_TRUE(d.UserType(kLinkUrlItem, c.typed));
            EXPECT_TRUE(d.UserClick(kOkItem));
        });
        cLinkUrlDlg dialog;
        EXPECT_EQ(dialog.Run(nullptr, &owner, nullptr), platform::kDialogOk);
        // The owner is told once in every case, also when the link is removed, where it is given
        // null.
        EXPECT_EQ(owner.sets, 1);
        if (!c.url) {
            EXPECT_EQ(owner.link, nullptr);
            continue;
        }
        ASSERT_NE(owner.link, nullptr);
        EXPECT_STREQ(owner.link->URL(), c.url);
        EXPECT_EQ(owner.link->GetTargetCode(), c.target);
        if (c.target == kTargetNamed) EXPECT_EQ(PStringText(owner.link->GetTargetName()), "main");
        const cAttrList* extras = owner.link->GetExtraAttrs();
        // Extra attributes must be there exactly when the selection had a link before; a new link
        // gets none.
        ASSERT_EQ(extras != nullptr, c.hasLink);
        const char* name = nullptr;
        const char* value = nullptr;
        if (extras) {
            // Index 1 is the second attribute added, after "class", so this shows that the list
            // kept its order.
            ASSERT_TRUE(extras->Get(1, &name, &value));
            EXPECT_STREQ(name, "onclick");
            EXPECT_STREQ(value, "go()");
        }
    }
}
