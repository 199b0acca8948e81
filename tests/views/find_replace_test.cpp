// Find, Replace and Replace All on a page with a caption, cells, a table in
// a cell and a text field: where each find lands, and Replace All's Undo
// and Redo compared by engine dumps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "elements/flow_host.h"
#include "engine/text_style.h"
#include "tests/support/find_context.h"
#include "tests/support/notice_recorder.h"
#include "tests/views/page_fixture.h"
#include "toolbox/app_services.h"
#include "views/find_settings.h"
#include "views/replace_all_action.h"

namespace {

const char kPage[] =
    "<p>cat <b>Cat</b> dog</p>"
    "<table><caption>cat cap</caption><tr><td>a cat</td>"
    "<td><table><tr><td>inner cat</td></tr></table></td></tr></table>"
    "<form><input type=text value=\"field cat\"></form><p>last cat</p>";

struct FindReplaceTest : PageFixture {
    void SetUp() override {
        PageFixture::SetUp();
        ASSERT_TRUE(CreateFindSettings());
    }
    void TearDown() override {
        DeleteFindSettings();
        PageFixture::TearDown();
    }
    void Settings(const std::string& find, const char* replacement, bool matchCase = false, bool wrap = false) {
        cFindSettings& s = *GetFindSettings();
        ASSERT_TRUE(s.SetFindText(reinterpret_cast<const unsigned char*>(find.data()),
                                  static_cast<std::int32_t>(find.size())));
        ASSERT_TRUE(s.SetReplaceText(reinterpret_cast<const unsigned char*>(replacement),
                                     replacement ? static_cast<std::int32_t>(std::strlen(replacement)) : 0));
        s.matchCase = matchCase;
        s.wrapAround = wrap;
    }
    // Each find's context until one misses, at most limit.
    std::vector<std::string> Walk(bool backward, int limit) {
        std::vector<std::string> seen;
        for (int i = 0; i < limit; ++i) {
            const std::int32_t beeps = BeepCount();
            const bool found = view.FindNext(backward);
            EXPECT_EQ(BeepCount() - beeps, found ? 0 : 1);
            if (!found) break;
            seen.push_back(findcontext::Context(view));
        }
        return seen;
    }
    // Text, runs and paragraphs of the page engine and every engine nested
    // in it, depth first. (The written HTML is left out: after any edit and
    // its Undo near a form field the writer closes one more paragraph.)
    std::string Page() { return Engines(*view.Engine()); }
    static std::string Engines(cFlowEngine& engine) {
        const std::string dump = EngineDump(engine, false);
        std::string out = dump.substr(0, dump.find("<!DOCTYPE"));
        for (std::uint32_t at = 0; at < engine.Text().Length(); ++at) {
            auto* host = dynamic_cast<cFlowHostElement*>(engine.Runs().RunAt(at, false, nullptr));
            if (!host || engine.Runs().OffsetOfObject(host) != static_cast<std::int32_t>(at)) continue;
            for (std::int32_t i = 0; i < host->GetNestedEngineCount(); ++i)
                if (cFlowEngine* nested = host->GetNestedEngine(i))
                    out += "nested " + std::to_string(at) + "." + std::to_string(i) + "\n" + Engines(*nested);
        }
        return out;
    }
};

const std::vector<std::string> kForward = {
    "context page selection 0 3",
    "context page selection 4 7",
    "context 12.c selection 0 3",
    "context 12.0 selection 2 5",
    "context 12.1/0.0 selection 6 9",
    "context 14.0 selection 6 9",
    "context page selection 21 24",
};

TEST_F(FindReplaceTest, FindNextWalksThePageCellsCaptionsAndFieldsInOrder) {
    Load(kPage);
    Settings("cat", nullptr);
    Caret(0);
    EXPECT_EQ(Walk(false, 20), kForward);
    // At the end without wrap it beeped (checked in Walk) and the selection
    // stayed on the last occurrence.
    EXPECT_EQ(findcontext::Context(view), kForward.back());
}

TEST_F(FindReplaceTest, FindPreviousWalksBackAndWrapGoesRoundOnce) {
    Load(kPage);
    Settings("cat", nullptr);
    Caret(Engine().Text().Length());
    std::vector<std::string> back = Walk(true, 20);
    std::vector<std::string> expected(kForward.rbegin(), kForward.rend());
    EXPECT_EQ(back, expected);

    // With wrap on, from the last occurrence the next find is the first.
    GetFindSettings()->wrapAround = 1;
    Caret(Engine().Text().Length());
    ASSERT_TRUE(view.FindNext(false));
    EXPECT_EQ(findcontext::Context(view), kForward.front());
    ASSERT_TRUE(view.FindNext(true));
    EXPECT_EQ(findcontext::Context(view), kForward.back());
}

TEST_F(FindReplaceTest, MatchCaseAndNoFindText) {
    Load(kPage);
    Settings("Cat", nullptr, true);
    Caret(0);
    EXPECT_EQ(Walk(false, 20), std::vector<std::string>{"context page selection 4 7"});
    ASSERT_TRUE(GetFindSettings()->SetFindText(nullptr, 0));
    const std::int32_t beeps = BeepCount();
    EXPECT_FALSE(view.FindNext(false));
    EXPECT_EQ(BeepCount(), beeps + 1);
}

TEST_F(FindReplaceTest, ReplaceAndFindNextOnlyFindsUntilAnOccurrenceIsSelected) {
    Load("<p>one cat two cat</p>");
    Settings("cat", "dog");
    Select(0, 3);  // "one" is no occurrence
    view.ReplaceSelection(26843);
    EXPECT_EQ(EngineString(Engine()), "one cat two cat");
    EXPECT_EQ(findcontext::Context(view), "context page selection 4 7");
    view.ReplaceSelection(26843);
    EXPECT_EQ(EngineString(Engine()), "one dog two cat");
    EXPECT_EQ(findcontext::Context(view), "context page selection 12 15");
    // The dialog's Replace finds the next one first and replaces it.
    Caret(0);
    view.ReplaceSelection(26844);
    EXPECT_EQ(EngineString(Engine()), "one dog two dog");
}

TEST_F(FindReplaceTest, ReplaceAllIsOneUndoThatGivesBackCaseStylesAndOlderReplacements) {
    struct Case {
        const char* what;
        const char* replacement;
    };
    const Case cases[] = {
        {"by a word already in the page", "dog"},
        {"by a longer text holding the find text", "cats"},
        {"by nothing", nullptr},
    };
    for (const Case& c : cases) {
        Load(kPage);
        Settings("cat", c.replacement);
        Caret(0);
        const std::string before = Page();
        ASSERT_NE(before.find("text inner cat"), std::string::npos);
        ASSERT_NE(before.find("text field cat"), std::string::npos);
        view.ReplaceAll();
        const std::string after = Page();
        ASSERT_NE(after, before) << c.what;
        auto* action = dynamic_cast<cReplaceAllAction*>(frame.GetLastAction());
        ASSERT_NE(action, nullptr) << c.what;
        EXPECT_EQ(action->Log().Count(), 7u) << c.what;
        for (int round = 0; round < 2; ++round) {
            UndoCommand();
            EXPECT_EQ(Page(), before) << c.what << ", undo " << round;
            UndoCommand();
            EXPECT_EQ(Page(), after) << c.what << ", redo " << round;
        }
    }
}

TEST_F(FindReplaceTest, ReplaceAllOfALongerTextReplacesEachOccurrenceOnce) {
    Load("<p>cat cat</p><table><tr><td>cat</td></tr></table>");
    Settings("cat", "cats");
    view.ReplaceAll();
    EXPECT_EQ(EngineString(*view.Engine()).substr(0, 9), "cats cats");
    EXPECT_NE(WrittenBody(*view.Engine()).find(">cats<"), std::string::npos);
}

TEST_F(FindReplaceTest, ReplaceAllWithoutAnOccurrenceBeepsAndLeavesUndoDisabled) {
    Load(kPage);
    Settings("zebra", "dog");
    const std::int32_t beeps = BeepCount();
    const std::string before = Page();
    view.ReplaceAll();
    EXPECT_EQ(BeepCount(), beeps + 1);
    EXPECT_EQ(Page(), before);
    EXPECT_NE(UndoItem().find("(disabled)"), std::string::npos) << UndoItem();
}

TEST_F(FindReplaceTest, UndoOfAReplaceAllWhosePlacesChangedFailsAndChangesNothing) {
    platform::ScopedNoticeRecorder notices;
    Load("<p>cat and cat</p>");
    Settings("cat", "dog");
    view.ReplaceAll();
    ASSERT_EQ(EngineString(*view.Engine()), "dog and dog");
    // A change behind the action's back: the second replacement is gone.
    ASSERT_EQ(view.Engine()->Replace(cTextRange(8, 11), cInsertSpec()), kNoErr);
    const std::string changed = Page();
    UndoCommand();
    EXPECT_EQ(Page(), changed);
    EXPECT_EQ(notices.notices.size(), 1u);
    EXPECT_EQ(frame.GetLastAction(), nullptr);
}

TEST(FindSettingsTest, TextsDropControlBytesButTabAndStopAt255) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"plain", "plain"},
        {std::string("a\x01" "b\tc\x1F" "d\r\n", 9), "ab\tcd"},
        {std::string(300, 'x'), std::string(255, 'x')},
        {"", ""},
    };
    cFindSettings settings;
    for (const Case& c : cases) {
        ASSERT_TRUE(settings.SetFindText(reinterpret_cast<const unsigned char*>(c.in.data()),
                                         static_cast<std::int32_t>(c.in.size())));
        const unsigned char* t = settings.FindText();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(t + 1), t[0]), c.out);
    }
}


// Replace All changes each engine in one pass: its result must be what one
// replace per occurrence gives (text, runs, every level of the block tree,
// lines and their metrics, the caret), and its Undo and Redo must give back
// each state exactly. The reference is the old way: each occurrence
// replaced by cFlowEngine::Replace, the search going on after it.


void DumpBlocks(const cBlockList& list, int depth, std::string& out) {
    for (std::int32_t i = 0; i < list.Count(); ++i) {
        const cBlockEntry& e = list.Entry(i);
        out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + "block " + std::to_string(e.end) + " kind " +
               std::to_string(e.kind) + " level " + std::to_string(e.level) + " list " + std::to_string(e.listType) +
               " align " + std::to_string(e.alignment) + (e.attrs ? " attrs" : "") + "\n";
        if (e.children) DumpBlocks(*e.children, depth + 1, out);
    }
}

// Everything a one-pass edit writes, for the engine and the engines nested
// in it, depth first. Not exact: the paragraphs rather than how the tree
// holds them (the removals join equal blocks, and putting text back does
// not part them again), and the caret of the outermost engine only (Undo
// gives back the editing context's selection).
std::string FullDump(cFlowEngine& engine, bool exact = true, bool outermost = true) {
    std::string out = "text ";
    for (std::uint32_t i = 0; i < engine.Text().Length(); ++i) {
        const unsigned char b = engine.Text().ByteAt(i);
        out += b < 32 || b > 126 ? "\\x" + std::to_string(b) + ";" : std::string(1, static_cast<char>(b));
    }
    out += "\n";
    const cRunTable& runs = engine.Runs();
    for (std::int32_t i = 0; i < runs.Count(); ++i) {
        const cRunObject* object = runs.ObjectAt(i);
        out += "run " + std::to_string(runs.EntryEnd(i)) + " ";
        if (object->IsStyle()) {
            const auto* style = static_cast<const cTextStyle*>(object);
            out += "style " + std::to_string(style->Bits()) + " size " + std::to_string(style->Size());
        } else {
            out += "element";
        }
        out += "\n";
    }
    if (exact) DumpBlocks(engine.Tree().Top(), 0, out);
    else DumpParagraphs(engine, out);
    const cLineTable& lines = engine.Lines();
    for (std::int32_t i = 0; i < lines.LineCount(); ++i) {
        const cLineEntry& line = lines.Line(i);
        cLineMetrics m;
        lines.Metrics().GetLineMetrics(i, &m);
        out += "line " + std::to_string(line.end) + " width " + std::to_string(line.width) + " indents " +
               std::to_string(line.leftIndent) + " " + std::to_string(line.rightIndent) + " flags " +
               std::to_string(line.Flags()) + " height " + std::to_string(m.height) + " " +
               std::to_string(m.ascent) + " " + std::to_string(m.spacing) + "\n";
    }
    cTextRange s = engine.Selection().Range();
    if (exact || outermost)
        out += "selection " + std::to_string(s.start.offset) + " " + std::to_string(s.end.offset) + "\n";
    const char* why = nullptr;
    if (!CheckInvariants(engine, false, &why)) out += std::string("invariants broken: ") + why + "\n";
    for (std::uint32_t at = 0; at < engine.Text().Length(); ++at) {
        auto* host = dynamic_cast<cFlowHostElement*>(engine.Runs().RunAt(at, false, nullptr));
        if (!host || engine.Runs().OffsetOfObject(host) != static_cast<std::int32_t>(at)) continue;
        for (std::int32_t i = 0; i < host->GetNestedEngineCount(); ++i)
            if (cFlowEngine* nested = host->GetNestedEngine(i))
                out += "nested " + std::to_string(at) + "." + std::to_string(i) + "\n" + FullDump(*nested, exact, false);
    }
    return out;
}

// One replace per occurrence in every engine, as Replace All did before it
// made each engine in one pass (case matched, no element in the find text);
// how many were replaced.
std::size_t ReplaceOneByOne(cFlowEngine& engine, const std::string& find, const std::string& replacement) {
    std::vector<cFlowEngine*> nested;
    for (std::uint32_t at = 0; at < engine.Text().Length(); ++at) {
        auto* host = dynamic_cast<cFlowHostElement*>(engine.Runs().RunAt(at, false, nullptr));
        if (!host || engine.Runs().OffsetOfObject(host) != static_cast<std::int32_t>(at)) continue;
        for (std::int32_t i = 0; i < host->GetNestedEngineCount(); ++i)
            if (cFlowEngine* inner = host->GetNestedEngine(i)) nested.push_back(inner);
    }
    cDataRef bytes;
    bytes.SetBuffer(replacement.data(), static_cast<std::int32_t>(replacement.size()));
    std::size_t count = 0;
    std::size_t from = 0;
    while (true) {
        const std::string text(reinterpret_cast<const char*>(engine.Text().Bytes()), engine.Text().Length());
        const std::size_t at = text.find(find, from);
        if (at == std::string::npos) break;
        const auto start = static_cast<std::uint32_t>(at);
        EXPECT_EQ(engine.Replace(cTextRange(start, start + static_cast<std::uint32_t>(find.size())),
                                 cInsertSpec(bytes, nullptr, nullptr)),
                  kNoErr);
        ++count;
        from = at + replacement.size();
    }
    for (cFlowEngine* inner : nested) count += ReplaceOneByOne(*inner, find, replacement);
    return count;
}

// Occurrences in styled runs, across run boundaries, at paragraph starts
// and ends, in lists, headings and preformatted text, in a table's caption
// and cells (a table in a cell too), in a field, in a paragraph that wraps
// over many lines and in a row of equal paragraphs (which Replace All's
// removals join in the block tree).
std::string OnePassPage() {
    std::string page =
        "<h1>cat</h1><p>cat <b>cat</b> c<i>a</i>t <b>ca</b>t cat</p>"
        "<ul><li>a cat<li>cat b<li><b>cat</b></ul><pre>cat\tcatcat</pre>"
        "<table><caption>cat cap</caption><tr><td>a cat</td>"
        "<td><table><tr><td>inner cat</td></tr></table></td></tr></table>"
        "<form><input type=text value=\"field cat\"></form><p>";
    for (int i = 0; i < 120; ++i) page += "cat ";
    page += "</p>";
    for (int i = 0; i < 12; ++i) page += "<p>cat</p>";
    page += "<blockquote><p>one cat</p><p>cat two</p></blockquote><p>last</p>";
    return page;
}

TEST_F(FindReplaceTest, ReplaceAllInOnePassEndsAsOneReplacePerOccurrenceAndUndoRedoGiveEachStateBack) {
    struct Case {
        const char* find;
        const char* replacement;
    };
    // Of the same length, longer, shorter, nothing; and across the blank
    // where the long paragraph wraps, so that line ends fall inside the
    // replaced text.
    const Case cases[] = {{"cat", "dog"}, {"cat", "kittens"}, {"cat", "c"}, {"cat", ""},
                          {"t c", "T"},   {"t c", "T -- C"},  {"cat ", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.find + "\" replaced by \"" + c.replacement + "\"");
        Load(OnePassPage());
        const std::size_t count = ReplaceOneByOne(*view.Engine(), c.find, c.replacement);
        const std::string expected = FullDump(*view.Engine());

        Load(OnePassPage());
        const std::string before = FullDump(*view.Engine(), false);
        Settings(c.find, c.replacement, true);
        view.ReplaceAll();
        const std::string after = FullDump(*view.Engine());
        // The caret is where the last replacement in each engine left it.
        EXPECT_EQ(after, expected);
        auto* action = dynamic_cast<cReplaceAllAction*>(frame.GetLastAction());
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->Log().Count(), count);
        for (int round = 0; round < 2; ++round) {
            UndoCommand();
            EXPECT_EQ(FullDump(*view.Engine(), false), before) << "undo " << round;
            UndoCommand();
            EXPECT_EQ(FullDump(*view.Engine()), after) << "redo " << round;
        }
    }
}

TEST_F(FindReplaceTest, UndoOfReplaceAllGivesBackStylesOfTextThatSpannedRuns) {
    Load("<p>x c<b>a</b>t y <i>CAT</i> z</p>");
    const std::string before = FullDump(*view.Engine(), false);
    Settings("cat", "dog");
    view.ReplaceAll();
    ASSERT_EQ(EngineString(*view.Engine()).find("x dog y dog z"), 0u);
    UndoCommand();
    EXPECT_EQ(FullDump(*view.Engine(), false), before);
}

// The spans one pass refuses change nothing, so that the caller can make
// them one at a time.
TEST_F(FindReplaceTest, SpansOnePassDoesNotMakeAreRefusedUnchanged) {
    Load("<p>abc def</p><p>ghi</p>");
    cFlowEngine& engine = *view.Engine();
    const std::uint32_t total = engine.Text().Length();
    const unsigned char two[] = "xy";
    const unsigned char mark[] = {'x', kMarkParagraph};
    struct Case {
        const char* what;
        std::vector<cSpanEdit> spans;
    };
    const Case cases[] = {
        {"out of order", {{4, 3, two, 2}, {0, 3, two, 2}}},
        {"overlapping", {{0, 3, two, 2}, {2, 3, two, 2}}},
        {"taking out a mark", {{6, 3, two, 2}}},
        {"putting in a mark", {{0, 3, mark, 2}}},
        {"inserting at the text end", {{total, 0, two, 2}}},
        {"growing and shrinking", {{0, 1, two, 2}, {4, 3, two, 2}}},
    };
    for (const Case& c : cases) {
        const std::string before = FullDump(engine);
        EXPECT_EQ(engine.ReplaceSpans(c.spans.data(), static_cast<std::int32_t>(c.spans.size())), kParamErr)
            << c.what;
        EXPECT_EQ(FullDump(engine), before) << c.what;
    }
}

}  // namespace
