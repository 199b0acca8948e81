// Inline scripts while invisibles are hidden and shown: an element holding
// the script when hidden, editable script text when shown; the page writes
// the same either way, and the caret and Undo stay sound across the change.
#include <gtest/gtest.h>

#include <string>

#include "elements/element_walker.h"
#include "elements/placeholder_elements.h"
#include "tests/views/page_fixture.h"
#include "toolbox/attr_list.h"

namespace {

using InlineScriptTest = PageFixture;

// The inline script elements of the page, nested ones too, as
// "text|attributes" each.
std::string ScriptElements(cFlowEngine& page) {
    std::string out;
    // Both inline and floating elements are walked, since a script may be held as either kind.
    cElementWalker walker(&page, nullptr, cRunIterator::kInline | cRunIterator::kFloating);
    for (; walker.Current(); walker.Next()) {
        auto* script = dynamic_cast<cInlineScriptElement*>(walker.Current());
        if (!script) continue;
        std::int32_t length = 0;
        const char* text = script->GetText(&length);
        // A script may return no text, and a string cannot be built from a null pointer, so an
        // empty literal stands in.
        out += std::string(text ? text : "", static_cast<std::size_t>(length)) + "|";
        if (const cAttrList* extras = script->ExtraAttrs()) {
            const char* name = nullptr;
            const char* value = nullptr;
            // Get returns false past the last attribute, which ends the loop. An attribute without
            // a value is written as "defer=;".
            for (std::int32_t i = 0; extras->Get(i, &name, &value); ++i)
                out += std::string(name) + "=" + (value ? value : "") + ";";
        }
        out += "\n";
    }
    return out;
}

TEST_F(InlineScriptTest, HidingMakesElementsAndShowingGivesTheSameTextBack) {
    // The scripts cover three situations: one with attributes and a "<" in its text, a bare one,
    // and one nested in a table cell.
    Load("<p>one<script language=\"VBScript\" defer>if a < b then go</script>two "
         "<script>x = 1;</script>three</p>"
         "<table><tr><td>cell<script>y();</script></td></tr></table>");
    cFlowEngine& page = *view.Engine();
    ASSERT_TRUE(view.ShowInvisibles());
    const std::string shown = EngineDump(page, false);
    const std::string body = WrittenBody(page);
    // While invisibles are shown the scripts are ordinary text, so the walker finds no elements.
    ASSERT_EQ(ScriptElements(page), "");

    view.SetShowInvisibles(false);
    EXPECT_EQ(ScriptElements(page), "if a < b then go|language=VBScript;defer=;\nx = 1;|\ny();|\n");
    EXPECT_EQ(EngineString(page).find("x = 1;"), std::string::npos);
    EXPECT_EQ(WrittenBody(page), body);
    // Swapping script text for elements changes the text length, so the runs have to cover the new
    // length exactly.
    EXPECT_TRUE(page.Runs().CheckInvariants(page.Text().Length()));

    view.SetShowInvisibles(true);
    EXPECT_EQ(ScriptElements(page), "");
    EXPECT_EQ(EngineDump(page, false), shown);
}

TEST_F(InlineScriptTest, TheCaretKeepsItsTextAndUndoIsCleared) {
    Load("<p>ab<script>var long_name = 1;</script>cd<script>z;</script>ef</p>");
    Caret(At("ef"));
    Type("X");
    ASSERT_NE(frame.GetLastAction(), nullptr);
    // Taken after typing, so the offset already includes the "X" and the full text of both
    // scripts.
    const std::uint32_t before = At("ef");

    view.SetShowInvisibles(false);
    // The caret is still before "ef", two script elements nearer the start.
    EXPECT_EQ(Engine().Selection().Range().start.offset, At("ef"));
    EXPECT_LT(At("ef"), before);
    // The typing was recorded at offsets that hiding has since moved, so it can no longer be
    // undone.
    EXPECT_EQ(frame.GetLastAction(), nullptr);

    view.SetShowInvisibles(true);
    EXPECT_EQ(Engine().Selection().Range().start.offset, before);
}

TEST_F(InlineScriptTest, APageWithoutScriptsKeepsItsLastAction) {
    // A named anchor is no script, so neither switch converts anything and the typing action stays
    // valid.
    Load("<p>plain <a name=\"here\">text</a></p>");
    Caret(At("text"));
    Type("X");
    ASSERT_NE(frame.GetLastAction(), nullptr);
    view.SetShowInvisibles(false);
    view.SetShowInvisibles(true);
    EXPECT_NE(frame.GetLastAction(), nullptr);
}

TEST_F(InlineScriptTest, PreviewHidesScriptsAndEditingShowsThemAgain) {
    Load("<p>a<script>s();</script>b</p>");
    const std::string shown = EngineDump(*view.Engine(), false);
    view.TogglePreview();
    // The engine is asked for again after each toggle, so the checks apply to whichever one the
    // view then uses.
    EXPECT_EQ(ScriptElements(*view.Engine()), "s();|\n");
    view.TogglePreview();
    EXPECT_TRUE(view.ShowInvisibles());
    EXPECT_EQ(ScriptElements(*view.Engine()), "");
    EXPECT_EQ(EngineDump(*view.Engine(), false), shown);
}

} // namespace
