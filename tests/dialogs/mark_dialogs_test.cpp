// The dialogs of anchors, form markers, raw tags, comments and scripts on a
// real page view: an untouched OK writes the page as it was, edits change
// the element in place and take Undo away, and the insert dialogs propose
// their defaults and insert one undoable element.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/page_file.h"
#include "dialogs/element_props_dlg.h"
#include "dialogs/properties_manager.h"
#include "elements/icon_element.h"
#include "elements/placeholder_elements.h"
#include "platform/dialog.h"
#include "resources/dialogs/dialog_ids.h"
#include "tests/support/modal_hook.h"
#include "tests/views/page_fixture.h"
#include "toolbox/link_ref.h"

namespace {

// The page has no HEAD, hence no charset; the UTF-8 test builds its own page for that reason.
std::string Page(const std::string& body) { return "<HTML><BODY><P>" + body + "</P></BODY></HTML>"; }

// Each helper installs its hook before it calls the manager, because the dialog runs and ends
// inside that call. The hook's run count tells whether a dialog came up at all.
struct MarkDialogs : PageFixture {
    cEmbeddedElement* SelectElement() { return SelectFirstElement(); }
    // Types into the edits (id, text), then OK.
    int RunSelected(const std::vector<std::pair<std::int32_t, std::string>>& typed) {
        ScopedModalHook hook([&](platform::Dialog& d) {
            for (const auto& [id, text] : typed) {
                EXPECT_TRUE(d.UserType(id, text)) << id;
                // Reading the text back makes a field that cuts or refuses it fail here, not later
                // in a check of the element.
                EXPECT_EQ(d.ItemText(id), text);
            }
            EXPECT_TRUE(d.UserClick(kOkItem));
        });
        manager.ShowSelectionProperties(&view);
        return hook.runs;
    }
    // The insert dialog of the kind: what its item showed, OK or Cancel.
    std::string RunInsert(FourCC kind, std::int32_t shown, bool ok,
                          const std::function<void(platform::Dialog&)>& act = nullptr) {
        std::string text;
        ScopedModalHook hook([&](platform::Dialog& d) {
            // The text is taken before act runs, so it is the dialog's own proposal and not
            // something the test typed.
            text = d.ItemText(shown);
            if (act) act(d);
            EXPECT_TRUE(d.UserClick(ok ? kOkItem : kCancelItem));
        });
        manager.RunInsertDialog(&view, kind);
        EXPECT_EQ(hook.runs, 1);
        return text;
    }
    // As the page saves: a FORM the view keeps outside the text included.
    std::string Written() { return WrittenPage(view); }

    cPropertiesManager manager;
};

// Gives "" for a null link, for a link without a URL and for an empty URL alike, so a check
// against "" doesn't tell these apart.
std::string LinkText(const cLinkRef* link) {
    return link && link->URL() ? std::string(link->URL(), static_cast<std::size_t>(link->URLLength())) : "";
}

}  // namespace

TEST_F(MarkDialogs, AnUntouchedOkWritesThePageAsItWas) {
    const char* const cases[] = {
        "<A NAME=\"here\"></A>x",
        // After a word: a FORM that opens the page leaves its text.
        "w<FORM ACTION=\"cgi/go\">x</FORM>",
        "w<FORM ACTION=\"http://h/go\" METHOD=\"GET\">x</FORM>",
        "<BLINK\r\nCLASS=\"a\">x",
        "<!-- two\r\nlines -->x",
        "<SCRIPT SRC=\"lib/a.js\"></SCRIPT>x",
    };
    for (const char* body : cases) {
        SCOPED_TRACE(body);
        Load(Page(body));
        ASSERT_NE(SelectElement(), nullptr);
        // The reference is what the writer makes of the loaded page, not the source text, so
        // differences that come from loading and writing alone don't count.
        const std::string before = Written();
        EXPECT_EQ(RunSelected({}), 1);
        EXPECT_EQ(Written(), before);
    }
}

TEST_F(MarkDialogs, EditsChangeTheElementAndTakeUndoAway) {
    const struct {
        const char* name;
        const char* body;
        std::vector<std::pair<std::int32_t, std::string>> typed;
        std::function<void(cEmbeddedElement&)> check;
    } cases[] = {
        {"a renamed anchor", "<A NAME=\"a\"></A>", {{kAnchorNameItem, "top"}},
         [](cEmbeddedElement& e) {
             // The text is built from pointer and length, so it need not end in a NUL.
             std::int32_t length = 0;
             // The cast is unchecked: each check must fit the kind of element that its case's body
             // puts first in the page.
             const char* name = static_cast<cAnchorIconElement&>(e).GetName(&length);
             EXPECT_EQ(std::string(name, length), "top");
         }},
        {"a relative action kept as typed", "w<FORM ACTION=\"a\">", {{kFormActionItem, "../b.cgi"}},
         [](cEmbeddedElement& e) { EXPECT_EQ(LinkText(static_cast<cFormElement&>(e).GetAction()), "../b.cgi"); }},
        {"an emptied action", "w<FORM ACTION=\"a\">", {{kFormActionItem, ""}},
         [](cEmbeddedElement& e) { EXPECT_EQ(LinkText(static_cast<cFormElement&>(e).GetAction()), ""); }},
        {"a tag made an end tag", "<BLINK>", {{kRawTextItem, "/BLINK"}},
         [](cEmbeddedElement& e) {
             auto& html = static_cast<cHtmlIconElement&>(e);
             // The typed slash alone turns the start tag into an end tag, and it stays part of the
             // text, as the comparison with "/BLINK" shows.
             EXPECT_TRUE(html.IsEndTag());
             std::int32_t length = 0;
             const char* text = html.GetText(&length);
             EXPECT_EQ(std::string(text, length), "/BLINK");
         }},
        {"an end tag made a start tag", "</BLINK>", {{kRawTextItem, "BLINK"}},
         [](cEmbeddedElement& e) {
             // The flag and the bitmap must change together, or the icon would show the wrong kind
             // of tag.
             EXPECT_FALSE(static_cast<cHtmlIconElement&>(e).IsEndTag());
             EXPECT_EQ(static_cast<cHtmlIconElement&>(e).BitmapId(), kStartTagBitmap);
         }},
        {"a comment keeps its icon", "<!-- a -->", {{kRawTextItem, "/b"}},
         [](cEmbeddedElement& e) {
             auto& html = static_cast<cHtmlIconElement&>(e);
             // The same leading slash that makes a tag an end tag is plain text in a comment.
             EXPECT_TRUE(html.IsComment());
             std::int32_t length = 0;
             const char* text = html.GetText(&length);
             EXPECT_EQ(std::string(text, length), "/b");
         }},
        {"a relative script location made a file URL", "<SCRIPT SRC=\"a.js\"></SCRIPT>",
         {{kScriptLocationItem, "images/gray.jpg"}},
         [](cEmbeddedElement& e) {
             // Here the relative path is resolved into a full file URL, while the form's
             // "../b.cgi" above stays as typed.
             EXPECT_EQ(LinkText(static_cast<cScriptElement&>(e).GetSource()),
                       "file://" + std::string(std::getenv("QUILLET_TEST_DATA")) + "/images/gray.jpg");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load(Page(std::string(c.body) + "x"));
        GiveBase();
        // An undoable edit first, which the dialog's change must take away.
        Caret(Engine().Text().Length());
        Type("z");
        // Without this check the last one would prove nothing, since Undo might have been disabled
        // all along.
        ASSERT_NE(UndoItem(), " (disabled)");
        // The element is selected only after the typing, which needed a caret in the text.
        ASSERT_NE(SelectElement(), nullptr);
        // Read after the typing, so that the one change expected below is the dialog's own.
        const std::int32_t changes = view.ChangeCount();
        ASSERT_EQ(RunSelected(c.typed), 1);
        // The element is fetched again after the run, so the check looks at what the page holds
        // now and not at an earlier pointer.
        cEmbeddedElement* element = Engine().SelectedObject();
        ASSERT_NE(element, nullptr);
        c.check(*element);
        EXPECT_EQ(view.ChangeCount(), changes + 1);
        EXPECT_EQ(UndoItem(), " (disabled)");
    }
}

// The proposal is the selected text or the word around the caret, cut at 32. Blanks on both sides,
// a leading blank or a line break in the selection lead to "Anchor" instead. Names in use are
// compared without case: with "HELLO" taken, "hello" becomes "hello2", and a taken "anchor" gives
// "Anchor2".
TEST_F(MarkDialogs, InsertAnchorProposesAUniqueName) {
    const std::string longWord(40, 'w');
    const struct {
        const char* name;
        std::string body;
        std::string caretAfter;  // or, when empty, the text selected
        std::string selected;
        std::string proposal;
    } cases[] = {
        {"the word around the caret", "hello world", "hel", "", "hello"},
        {"a taken word gets a number", "<A NAME=\"HELLO\"></A>hello world", "hel", "", "hello2"},
        {"between two blanks", "<PRE>a  b</PRE>", "a ", "", "Anchor"},
        {"a long selection cut at 32", longWord, "", longWord, std::string(32, 'w')},
        {"a selection starting with a blank", "a bc", "", " bc", "Anchor"},
        {"a selection holding a line break", "ab<BR>cd", "", "b\rc", "Anchor"},
        {"a taken default", "<A NAME=\"anchor\"></A><PRE>a  b</PRE>", "a ", "", "Anchor2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load(Page(c.body));
        // With true, At gives the position behind the text, without it the one in front; a
        // selection needs both.
        if (!c.caretAfter.empty()) Caret(At(c.caretAfter, true));
        else Select(At(c.selected), At(c.selected, true));
        EXPECT_EQ(RunInsert(kAnchorIconKind, kAnchorNameItem, false), c.proposal) << EngineString(Engine());
        // The dialog was cancelled, so merely proposing a name must not count as a change.
        EXPECT_EQ(view.ChangeCount(), 0);
    }
}

TEST_F(MarkDialogs, AUtf8ProposalIsCutAtACharacterBoundary) {
    // The two-byte character takes bytes 32 and 33, so a cut after 32 bytes would split it.
    const std::string word = std::string(31, 'w') + "\xC3\xA9" + "zz";
    for (const bool utf8 : {true, false}) {
        SCOPED_TRACE(utf8);
        const std::string head = utf8 ? "<HEAD><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\"></HEAD>" : "";
        Load("<HTML>" + head + "<BODY><P>" + word + "</P></BODY></HTML>");
        Select(At(word), At(word, true));
        // In the UTF-8 page the cut moves back to 31 bytes, before the split character. Without
        // the charset each byte stands for itself and all 32 are kept.
        EXPECT_EQ(RunInsert(kAnchorIconKind, kAnchorNameItem, false).size(), utf8 ? 31u : 32u);
    }
}

TEST_F(MarkDialogs, TheInsertDialogsInsertOneUndoableElement) {
    const struct {
        FourCC kind;
        std::int32_t shown;
        std::string proposal;
        std::function<void(platform::Dialog&)> act;
        std::string written;
    } cases[] = {
        {kAnchorIconKind, kAnchorNameItem, "hello", nullptr, "<A NAME=\"hello\"></A>"},
        {kFormMarkKind, kFormActionItem, "default.cgi",
         [](platform::Dialog& d) { EXPECT_EQ(d.ComboSelection(kFormMethodItem), 0); },
         "<FORM ACTION=\"default.cgi\" METHOD=\"POST\">"},
        {kHtmlIconKind, kRawTextItem, "", [](platform::Dialog& d) { EXPECT_TRUE(d.UserType(kRawTextItem, "/B")); },
         "</B>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.proposal);
        Load(Page("hello"));
        const std::string before = Written();
        // The caret stands inside "hello", between "he" and "llo", which is why the anchor dialog
        // proposes the whole word.
        Caret(2);
        EXPECT_EQ(RunInsert(c.kind, c.shown, true, c.act), c.proposal);
        EXPECT_NE(Written().find(c.written), std::string::npos) << Written();
        // Loading leaves the count at 0, so the insertion must be a single change; the single Undo
        // below then has to restore the page completely.
        EXPECT_EQ(view.ChangeCount(), 1);
        UndoCommand();
        EXPECT_EQ(Written(), before);
    }
}

// One command serves both uses: with a FORM around the caret it edits that one, otherwise it
// proposes "default.cgi" and inserts a new one. The edited tag must not gain a METHOD, which is
// why the text expected for it closes right after ACTION.
TEST_F(MarkDialogs, FormPropertiesEditsTheFormAroundTheCaretOrInsertsOne) {
    const struct {
        const char* body;
        std::string shown;
        std::string written;
        int markers;
    } cases[] = {
        // The FORM opening the page, kept by the view outside its text.
        {"<FORM ACTION=\"a.cgi\">one two</FORM>", "a.cgi", "<FORM ACTION=\"b.cgi\">", 1},
        {"w<FORM ACTION=\"a.cgi\">one two</FORM>", "a.cgi", "<FORM ACTION=\"b.cgi\">", 1},
        {"one two", "default.cgi", "<FORM ACTION=\"b.cgi\" METHOD=\"POST\">", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        Load(Page(c.body));
        // Puts the caret near the end of the text, well past the FORM tag, so the form has to be
        // found from within its content.
        Caret(view.Engine()->Text().Length() - 1);
        std::string shown;
        ScopedModalHook hook([&](platform::Dialog& d) {
            shown = d.ItemText(kFormActionItem);
            EXPECT_TRUE(d.UserType(kFormActionItem, "b.cgi"));
            EXPECT_TRUE(d.UserClick(kOkItem));
        });
        manager.ShowFormProperties(&view);
        EXPECT_EQ(hook.runs, 1);
        EXPECT_EQ(shown, c.shown);
        const std::string written = Written();
        EXPECT_NE(written.find(c.written), std::string::npos) << written;
        std::size_t markers = 0;
        // Counts the start tags; "</FORM" doesn't match because of its slash. A count of 1 shows
        // that editing changed the form in place and added no second one. Searching on from at + 1
        // keeps the same tag from being found again.
        for (std::size_t at = written.find("<FORM"); at != std::string::npos; at = written.find("<FORM", at + 1))
            ++markers;
        EXPECT_EQ(markers, static_cast<std::size_t>(c.markers)) << written;
    }
}
