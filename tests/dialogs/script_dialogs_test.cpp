// The script tool's dialog verbs driving real template dialogs: what a
// script prints for a modal run it answers, and for one it leaves open.
#include <gtest/gtest.h>

#include <deque>
#include <sstream>

#include "dialogs/win_dlg.h"
#include "resources/dialogs/dialog_ids.h"
#include "tests/tools/script_dialogs.h"

namespace {

// A dialog whose width field shows which way it ended. OnItem receives the dialog's own id when it
// is accepted and reads the field then; after a cancel the width stays at -1.
class LineDlg final : public cItemDlg {
public:
    LineDlg() : cItemDlg(kLinePropertiesDialog) {}
    void OnItem(std::uint32_t id, void*) override {
        if (id == kLinePropertiesDialog) width = GetItemInt(kRuleWidthItem);
    }
    std::int32_t width = -1;

protected:
    // These starting values reappear in the expected dumps: 100 as the width, entry 2 as the unit,
    // the two spin ranges, and the check box 2213 shown as disabled.
    void OnInitDialog() override {
        SetItemInt(kRuleWidthItem, 100);
        SetComboSelection(kRuleWidthUnitItem, 2);
        Window()->SetSpinRange(kFirstSpinItem, 0, 32767);
        Window()->SetSpinRange(kSecondSpinItem, 1, 100);
        EnableItem(kRuleShadeItem, false);
    }
};

// Runs one modal LineDlg fed from the given lines and returns what was printed. The other results
// come back through the reference parameters.
std::string RunScript(std::deque<std::string> lines, int& result, std::int32_t& width, bool& unanswered) {
    std::ostringstream out;
    // The reader lambda needs the hook, and the hook is constructed with the lambda. The pointer
    // breaks the circle; it must be set before Run, since lines are first asked for during the
    // modal run.
    scriptdialogs::ScriptDialogs* hook = nullptr;
    auto next = [&]() -> bool {
        // Answering false means the script has ended, which makes the hook cancel a dialog that is
        // still open.
        if (lines.empty()) return false;
        const std::string line = lines.front();
        lines.pop_front();
        // The verb ends at the first blank and the rest is its argument: "set 2217 7" gives "set"
        // and "2217 7". Without a blank the whole line is the verb and the argument is empty.
        const std::size_t blank = line.find(' ');
        bool ok = false;
        // An unknown verb and a known verb that fails are reported alike, and the script goes on
        // with the next line in both cases.
        if (!hook->Verb(line.substr(0, blank), blank == std::string::npos ? "" : line.substr(blank + 1), ok) || !ok)
            out << "bad line " << line << '\n';
        return true;
    };
    scriptdialogs::ScriptDialogs dialogs(out, next);
    hook = &dialogs;
    LineDlg dlg;
    result = dlg.Run();
    width = dlg.width;
    unanswered = dialogs.unanswered;
    return out.str();
}

}  // namespace

TEST(ScriptDialogs, AnswerAModalRunLineByLine) {
    int result = 0;
    std::int32_t width = 0;
    bool unanswered = true;
    // The text 4\x35 is a 4 followed by the escaped character 5, so the field holds 45 and one
    // spin step up makes it 46. Setting the disabled check box prints its own line, not a bad
    // line; pressing 4242 names no item and does. The help context 0x2014F is 0x20000 plus 335,
    // the dialog id.
    const std::string out = RunScript({"dialog", "set 2217 4\\x35", "set 2215 Pixels", "set 2213 on", "spin 2031 up",
                                 "press 4242", "key F1", "dialog", "press 1"},
                                result, width, unanswered);
    // The dump, with the lines that the acts between the two dumps change.
    auto dump = [](const char* unit, const char* width) {
        return std::string("dialog 335 \"Line Properties\"\n"
                           "item 1 button \"OK\"\n"
                           "item 2 button \"Cancel\"\n"
                           "item 2031 spin 0 32767 buddy 2217\n"
                           "item 2032 spin 1 100 buddy 2216\n"
                           "item 2213 check 0 disabled\n"
                           "item 2214 combo 0 \"\"\n") +
               unit + "item 2216 edit \"\"\n" + width;
    };
    EXPECT_EQ(out, "dialog 335 \"Line Properties\" open\n" +
                       dump("item 2215 combo 2 \"Percent\"\n", "item 2217 edit \"100\" focus\n") +
                       "disabled 2213\n"
                       "bad line press 4242\n"
                       "help 0x2014F\n" +
                       dump("item 2215 combo 1 \"Pixels\" focus\n", "item 2217 edit \"46\" modified\n") +
                       "dialog 335 end 1\n");
    EXPECT_EQ(result, 1);
    EXPECT_EQ(width, 46);
    EXPECT_FALSE(unanswered);
}

TEST(ScriptDialogs, AScriptEndingInsideADialogCancelsIt) {
    int result = 0;
    std::int32_t width = 0;
    bool unanswered = false;
    // The 7 is typed but never accepted, so the run ends with 2 and the width keeps its initial
    // -1.
    const std::string out = RunScript({"set 2217 7"}, result, width, unanswered);
    EXPECT_EQ(out, "dialog 335 \"Line Properties\" open\nunanswered dialog 335\ndialog 335 end 2\n");
    EXPECT_EQ(result, 2);
    EXPECT_EQ(width, -1);
    EXPECT_TRUE(unanswered);
}

// Without a modal dialog the verbs reach the shown pane, by its template
// id for `dialog ID`; with none shown, `dialog` says so.
TEST(ScriptDialogs, ActInTheShownPaneWithoutAModalRun) {
    LineDlg pane;
    ASSERT_TRUE(pane.CreateModeless());
    std::ostringstream out;
    // No modal run asks for lines here, so the reader has nothing to give.
    scriptdialogs::ScriptDialogs dialogs(out, [] { return false; });
    bool shown = false;
    // Id 0 stands for whichever pane is shown; another id must match the template. Hence 330 finds
    // none even while pane 335 is visible.
    dialogs.shownPane = [&](std::uint32_t id) -> platform::Dialog* {
        return shown && (id == 0 || id == kLinePropertiesDialog) ? pane.Window() : nullptr;
    };
    bool ok = false;
    EXPECT_TRUE(dialogs.Verb("dialog", "", ok));
    EXPECT_EQ(out.str(), "dialog none\n");
    shown = true;
    out.str("");
    EXPECT_TRUE(dialogs.Verb("set", "2217 12", ok));
    EXPECT_TRUE(ok);
    EXPECT_EQ(pane.GetItemInt(kRuleWidthItem), 12);
    EXPECT_TRUE(dialogs.Verb("dialog", "330", ok));
    // The buffer was emptied before the set verb, so this also shows that a successful set prints
    // nothing.
    EXPECT_EQ(out.str(), "dialog none\n");
    out.str("");
    EXPECT_TRUE(dialogs.Verb("dialog", "335", ok));
    // rfind with position 0 can match only at the start, which makes this a prefix test; the item
    // lines after the heading are not compared.
    EXPECT_EQ(out.str().rfind("dialog 335 \"Line Properties\"\n", 0), 0u) << out.str();
}
