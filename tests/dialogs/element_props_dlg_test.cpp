// The element dialogs on a real page view: an untouched OK leaves the
// written page as it was, edits reach the element as one Undo step with the
// setters' clamps, Cancel changes nothing, and the kinds map to templates.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dialogs/element_props_dlg.h"
#include "dialogs/properties_manager.h"
#include "elements/form_fields.h"
#include "elements/icon_element.h"
#include "elements/placeholder_elements.h"
#include "elements/rule_element.h"
#include "platform/dialog.h"
#include "resources/dialogs/dialog_ids.h"
#include "tests/support/modal_hook.h"
#include "tests/views/page_fixture.h"

namespace {

// One user act: type into an edit, click a control, or pick combo entry N (from 1).
struct Act {
    // The kind decides which other fields count: kType reads the text, kCombo the entry, and
    // kClick neither.
    enum Kind { kType, kClick, kCombo } kind;
    std::int32_t id;
    std::string text;
    // The default lets typing and clicking acts leave the entry out of their braces.
    int entry = 0;
};

// Acts run in list order, because one control's handler can change another control. A refused act
// is reported with its item id and the rest still run. Combo entries are counted from 1 here but
// from 0 by UserChooseCombo, hence the subtraction.
void Perform(platform::Dialog& d, const std::vector<Act>& acts) {
    for (const Act& a : acts) {
        if (a.kind == Act::kType) EXPECT_TRUE(d.UserType(a.id, a.text)) << a.id;
        else if (a.kind == Act::kClick) EXPECT_TRUE(d.UserClick(a.id)) << a.id;
        else EXPECT_TRUE(d.UserChooseCombo(a.id, a.entry - 1)) << a.id;
    }
}

// Joins the page fixture with a properties manager. A test loads a page, selects its element, and
// calls Run, which acts on that selection; Written then gives the body to compare.
struct ElementDialogs : PageFixture {
    cEmbeddedElement* SelectElement() { return SelectFirstElement(); }
    // Opens the selection's dialog; OK pressed after the acts unless cancel.
    int Run(const std::vector<Act>& acts, bool cancel = false) {
        // The hook has to be in place before the manager opens the dialog, since the call below
        // returns only once the dialog has closed. Capturing by reference is fine for the same
        // reason.
        ScopedModalHook hook([&](platform::Dialog& d) {
            Perform(d, acts);
            // This click closes the dialog, so it must follow the acts.
            EXPECT_TRUE(d.UserClick(cancel ? kCancelItem : kOkItem));
        });
        manager.ShowSelectionProperties(&view);
        // Callers compare this with 1, so a dialog that never opened fails the test instead of
        // passing unnoticed.
        return hook.runs;
    }
    // Serializes the body from the engine's current state, so two calls around a dialog show
    // whether the page's content changed.
    std::string Written() { return WrittenBody(*view.Engine()); }

    cPropertiesManager manager;
};

std::string Page(const std::string& body) { return "<HTML><BODY><P>" + body + "</P></BODY></HTML>"; }

}  // namespace

// Sends each element's values into the controls and back without touching them. Absent attributes
// matter as much as present ones here: a default shown in a control must not turn up as a new
// attribute after OK.
TEST_F(ElementDialogs, AnUntouchedOkWritesThePageAsItWas) {
    // A 255 character name checks that the trip through the edit cuts nothing off.
    const std::string longName(255, 'n');
    const char* const cases[] = {
        "<INPUT NAME=\"x\">",
        "<INPUT TYPE=\"hidden\" NAME=\"h\" VALUE=\"v\" MAXLENGTH=\"9\">",
        "<INPUT TYPE=\"password\" NAME=\"p\" SIZE=\"1\" MAXLENGTH=\"3\">",
        "<HR>",
        "<HR WIDTH=\"50\" SIZE=\"1\" ALIGN=\"left\" NOSHADE>",
        "<SPACER TYPE=\"vertical\" SIZE=\"40\">",
        "<SELECT NAME=\"s\" MULTIPLE><OPTION SELECTED>a<OPTION SELECTED>b</SELECT>",
        "<TEXTAREA NAME=\"t\" ROWS=\"3\" COLS=\"4\">x</TEXTAREA>",
        "<INPUT TYPE=\"checkbox\" NAME=\"c\">",
        "<INPUT TYPE=\"radio\" NAME=\"r\" VALUE=\"1\" CHECKED>",
        "<INPUT TYPE=\"submit\" NAME=\"go\" VALUE=\"Go\">",
    };
    std::vector<std::string> bodies(std::begin(cases), std::end(cases));
    bodies.push_back("<INPUT NAME=\"" + longName + "\">");
    for (const std::string& body : bodies) {
        SCOPED_TRACE(body);
        Load(Page(body));
        ASSERT_NE(SelectElement(), nullptr);
        // The reference is the engine's own output and not the source string, so differences in
        // how the writer spells the tag do not count.
        const std::string before = Written();
        EXPECT_EQ(Run({}), 1);
        EXPECT_EQ(Written(), before);
        EXPECT_EQ(UndoItem(), "&Undo\tCtrl+Z");  // OK still posts its step
    }
}

// Each case names a page, the acts and a check of the resulting element. The loop then undoes once
// and expects the first output again, so every case tests both the setters and the undo step.
TEST_F(ElementDialogs, EditsReachTheElementAsOneUndoStep) {
    const struct {
        const char* name;
        const char* body;
        std::vector<Act> acts;
        std::function<void(cEmbeddedElement&)> check;
    } cases[] = {
        {"a percent rule made pixels", "<HR WIDTH=\"100%\">", {{Act::kCombo, kRuleWidthUnitItem, "", 1}},
         [](cEmbeddedElement& e) {
             // Starts as true so that the false expected below can come only from GetWidth writing
             // it.
             bool percent = true;
             // Changing the unit keeps the number: 100 percent becomes 100 pixels.
             EXPECT_EQ(static_cast<cRuleElement&>(e).GetWidth(&percent), 100);
             EXPECT_FALSE(percent);
         }},
        {"a rule's height and alignment", "<HR>",
         {{Act::kType, kRuleHeightItem, "0"}, {Act::kCombo, kRuleAlignItem, "", 3}, {Act::kClick, kRuleShadeItem, ""}},
         [](cEmbeddedElement& e) {
             auto& rule = static_cast<cRuleElement&>(e);
             // The typed height of 0 is raised to 1, the third combo entry is right alignment, and
             // one click turns off the shading that a plain rule starts with.
             EXPECT_EQ(rule.Size(), 1);
             EXPECT_EQ(rule.Align(), kRuleRight);
             EXPECT_FALSE(rule.IsShaded());
         }},
        {"a spacer of size 0", "<SPACER SIZE=\"20\">", {{Act::kType, kSpacerSizeItem, "0"}},
         [](cEmbeddedElement& e) { EXPECT_EQ(static_cast<cSpacerElement&>(e).Size(), 2); }},
        {"a spacer turned vertical", "<SPACER SIZE=\"20\">", {{Act::kClick, kSpacerVerticalItem, ""}},
         [](cEmbeddedElement& e) {
             EXPECT_FALSE(static_cast<cSpacerElement&>(e).IsHorizontal());
             // Turning the spacer changes its direction only; the size of 20 stays.
             EXPECT_EQ(static_cast<cSpacerElement&>(e).Size(), 20);
         }},
        {"a field made hidden", "<INPUT NAME=\"f\" SIZE=\"5\" MAXLENGTH=\"7\">", {{Act::kClick, kFieldHiddenItem, ""}},
         [](cEmbeddedElement& e) {
             auto& input = static_cast<cInputElement&>(e);
             EXPECT_TRUE(input.IsHidden());
             // Hiding the field drops both limits: the size goes from 5 to 1 and the maximum
             // length from 7 to 0.
             EXPECT_EQ(input.Size(), 1);
             EXPECT_EQ(input.MaxLength(), 0);
         }},
        {"a field made a password", "<INPUT NAME=\"f\" SIZE=\"5\">", {{Act::kClick, kFieldPasswordItem, ""}},
         [](cEmbeddedElement& e) {
             auto& input = static_cast<cInputElement&>(e);
             EXPECT_TRUE(input.IsPassword());
             // Clicking the password check replaces the width of 5 with 25, and OK stores that.
             EXPECT_EQ(input.Size(), 25);
         }},
        {"one visible item takes MULTIPLE away", "<SELECT NAME=\"s\" SIZE=\"3\"><OPTION>a</SELECT>",
         {{Act::kType, kListVisibleItem, "1"}, {Act::kClick, kListMultipleItem, ""}},
         [](cEmbeddedElement& e) {
             auto& select = static_cast<cSelectElement&>(e);
             // MULTIPLE is clicked after the 1 is typed, yet the list comes out single: the count
             // of one visible item wins over the check. The option itself is untouched.
             EXPECT_EQ(select.Size(), 1);
             EXPECT_FALSE(select.IsMultiple());
             EXPECT_EQ(select.GetOptionCount(), 1);
         }},
        {"a text area's rows and columns", "<TEXTAREA NAME=\"t\"></TEXTAREA>",
         {{Act::kType, kAreaHeightItem, ""}, {Act::kType, kAreaWidthItem, "30"}},
         [](cEmbeddedElement& e) {
             // An emptied height edit counts as one row, while the typed width of 30 goes through
             // unchanged.
             EXPECT_EQ(static_cast<cTextAreaElement&>(e).Rows(), 1);
             EXPECT_EQ(static_cast<cTextAreaElement&>(e).Size(), 30);
         }},
        {"a check box's NAME and VALUE, its state kept", "<INPUT TYPE=\"checkbox\" NAME=\"c\" VALUE=\"v\" CHECKED>",
         {{Act::kType, kFieldNameItem, "n"}, {Act::kType, kFieldValueItem, "w"}},
         [](cEmbeddedElement& e) {
             auto& check = static_cast<cCheckElement&>(e);
             // The string is built from pointer and length together, so the comparison does not
             // rely on a terminating zero.
             EXPECT_EQ(std::string(check.Name().Bytes(), check.Name().Length()), "n");
             EXPECT_EQ(std::string(check.Value().Bytes(), check.Value().Length()), "w");
             EXPECT_TRUE(check.IsChecked());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load(Page(c.body));
        ASSERT_NE(SelectElement(), nullptr);
        const std::string before = Written();
        ASSERT_EQ(Run(c.acts), 1);
        // Looked up again after OK, so that the check works on what the page now holds and not on
        // a pointer taken before the dialog.
        cEmbeddedElement* element = Engine().SelectedObject();
        ASSERT_NE(element, nullptr);
        c.check(*element);
        // One change is counted however many acts there were; the rule case makes three.
        EXPECT_EQ(view.ChangeCount(), 1);
        UndoCommand();
        EXPECT_EQ(Written(), before);
    }
}

// The width is really typed over before Cancel, so the test shows that edits stay in the controls
// until OK. No undo step is posted either, which the disabled menu item confirms.
TEST_F(ElementDialogs, CancelChangesNothing) {
    Load(Page("<HR WIDTH=\"50\">"));
    ASSERT_NE(SelectElement(), nullptr);
    const std::string before = Written();
    EXPECT_EQ(Run({{Act::kType, kRuleWidthItem, "7"}}, true), 1);
    EXPECT_EQ(Written(), before);
    EXPECT_EQ(view.ChangeCount(), 0);
    EXPECT_EQ(UndoItem(), " (disabled)");
}

// Watches the controls while the dialog is open. Password sets the width to 25; hidden then clears
// the password check and empties and disables the width and maximum length. A second click on
// hidden enables both edits again.
TEST_F(ElementDialogs, TheToggledChecksExcludeEachOther) {
    Load(Page("<INPUT NAME=\"f\" SIZE=\"5\" MAXLENGTH=\"7\">"));
    ASSERT_NE(SelectElement(), nullptr);
    ScopedModalHook hook([](platform::Dialog& d) {
        EXPECT_TRUE(d.UserClick(kFieldPasswordItem));
        EXPECT_EQ(d.ItemText(kFieldDisplayWidthItem), "25");
        EXPECT_TRUE(d.UserClick(kFieldHiddenItem));
        EXPECT_FALSE(d.ItemChecked(kFieldPasswordItem));
        EXPECT_EQ(d.ItemText(kFieldDisplayWidthItem), "");
        EXPECT_EQ(d.ItemText(kFieldMaxLengthItem), "");
        EXPECT_FALSE(d.ItemEnabled(kFieldDisplayWidthItem));
        EXPECT_FALSE(d.ItemEnabled(kFieldMaxLengthItem));
        EXPECT_TRUE(d.UserClick(kFieldHiddenItem));
        EXPECT_TRUE(d.ItemEnabled(kFieldDisplayWidthItem));
        EXPECT_TRUE(d.ItemEnabled(kFieldMaxLengthItem));
        // The hook has to close the dialog itself, as this test does not go through Run.
        EXPECT_TRUE(d.UserClick(kCancelItem));
    });
    manager.ShowSelectionProperties(&view);
    EXPECT_EQ(hook.runs, 1);
}

TEST_F(ElementDialogs, InsertSpacerStartsHorizontalAtThirty) {
    Load(Page("AB"));
    // Puts the caret between A and B, so the spacer lands at position 1.
    Caret(1);
    ScopedModalHook hook([](platform::Dialog& d) {
        EXPECT_TRUE(d.ItemChecked(kSpacerHorizontalItem));
        EXPECT_FALSE(d.ItemChecked(kSpacerVerticalItem));
        EXPECT_EQ(d.ItemText(kSpacerSizeItem), "30");
        EXPECT_TRUE(d.UserClick(kOkItem));
    });
    manager.RunInsertDialog(&view, MakeFourCC("spac"));
    ASSERT_EQ(hook.runs, 1);
    // An inserted object takes up one position in the text, here from 1 to 2.
    const cTextRange inserted(1, 2);
    auto* spacer = dynamic_cast<cSpacerElement*>(Engine().SelectedObject(&inserted));
    ASSERT_NE(spacer, nullptr);
    EXPECT_TRUE(spacer->IsHorizontal());
    EXPECT_EQ(spacer->Size(), 30);
    EXPECT_EQ(view.ChangeCount(), 1);
    UndoCommand();
    EXPECT_EQ(EngineString(Engine()), "AB");
}

// The kind alone is not always enough. A button without its element gives 0, a control gives 325
// for a check box but 334 without an element, and an HTML icon gives 315 for a comment and 328
// otherwise.
TEST(ElementDialogKinds, MapToTheirTemplates) {
    cButtonElement submit;
    cCheckElement check;
    cHtmlIconElement note(nullptr, kCommentBitmap), tag(nullptr, kStartTagBitmap);
    const struct {
        FourCC kind;
        const cEmbeddedElement* element;
        std::uint32_t id;
    } cases[] = {
        {MakeFourCC("rule"), nullptr, 335}, {MakeFourCC("spac"), nullptr, 337}, {MakeFourCC("inpt"), nullptr, 330}, {MakeFourCC("slct"), nullptr, 336},
        {MakeFourCC("area"), nullptr, 339}, {MakeFourCC("butt"), &submit, 338},  {MakeFourCC("butt"), nullptr, 0},   {MakeFourCC("ctrl"), &check, 325},
        {MakeFourCC("ctrl"), nullptr, 334}, {MakeFourCC("html"), &note, 315},    {MakeFourCC("html"), &tag, 328},    {MakeFourCC("html"), nullptr, 328},
        {MakeFourCC("tabl"), nullptr, 341}, {MakeFourCC("imag"), nullptr, 329},  {MakeFourCC("movi"), nullptr, 333}, {MakeFourCC("jsrn"), nullptr, 332},
        {MakeFourCC("fmrk"), nullptr, 326}, {MakeFourCC("ancr"), nullptr, 324},  {MakeFourCC("text"), nullptr, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetPropertiesDialogId(c.kind, c.element), c.id) << c.id;
    }
    // Only this templates have dialogs; the rest give none for now.
    for (std::uint32_t id : {316u, 327u, 340u, 341u, 342u, 314u}) {
        // 341 is the template a table maps to above, yet no dialog is made for it: having an id
        // does not promise a dialog, so callers must expect null.
        EXPECT_EQ(CreatePropertiesDialog(id), nullptr) << id;
    }
    for (std::uint32_t id : {315u, 324u, 325u, 326u, 328u, 329u, 330u, 332u, 334u, 335u, 336u, 337u, 338u, 339u}) {
        cElementPropsDlg* dialog = CreatePropertiesDialog(id);
        ASSERT_NE(dialog, nullptr) << id;
        EXPECT_EQ(dialog->TemplateId(), id);
        // The caller owns the dialog that CreatePropertiesDialog returns.
        delete dialog;
    }
}

// A source window gets the element's HTML text, undoably.
TEST(SourceInsert, PutsTheElementsTextAtTheCaret) {
    platform::ScopedTestFonts fonts;
    cDefaultPreferences preferences;
    // The preferences go in before the frame and view are built. The inner block destroys those
    // two before the preferences are taken out again.
    InstallPreferences(&preferences);
    {
        TestFrame frame;
        // This global flag is set just around the view's construction and cleared at once, so that
        // views made later do not become source views.
        gNextViewFlags = kSourceViewFlag;
        cTextView view;
        gNextViewFlags = 0;
        view.SetParentFrame(&frame);
        ASSERT_EQ(view.Init(nullptr), kNoErr);
        ASSERT_TRUE(view.IsSourceView());
        const std::string text = "ab";
        // The length of 2 is passed explicitly, and the cast is needed because cDataRef takes a
        // pointer to non-const characters.
        const cInsertSpec spec(cDataRef{const_cast<char*>(text.data()), nullptr, 2}, nullptr, nullptr);
        ASSERT_EQ(view.Engine()->Replace(cTextRange(0, 0), spec), kNoErr);
        view.Engine()->SetSelection(cTextRange(1, 1), true);
        auto* spacer = new cSpacerElement(view.Engine());
        spacer->SetSize(12);
        // The spacer is handed over here and the test does not delete it. A source view stores its
        // tag as characters, not as an object.
        view.InsertObject(spacer, 0, nullptr, nullptr);
        EXPECT_EQ(EngineString(*view.Engine()), "a<SPACER TYPE=\"HORIZONTAL\" SIZE=\"12\">b");
        // Undo is sent to the frame, which is the view's parent, so the command takes the route
        // through the frame to the view.
        EXPECT_TRUE(frame.DoCommand(kUndoCommand, 0));
        EXPECT_EQ(EngineString(*view.Engine()), "ab");
    }
    InstallPreferences(nullptr);
}
