// Replace All changes each engine in one pass: its result must be what one
// replace per occurrence gives (text, runs, every level of the block tree,
// lines and their metrics, the caret), and its Undo and Redo must give back
// each state exactly. The reference here is the old way: each occurrence
// replaced by cFlowEngine::Replace, the search going on after it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "elements/flow_host.h"
#include "engine/text_style.h"
#include "tests/views/page_fixture.h"
#include "views/find_settings.h"
#include "views/replace_all_action.h"

namespace {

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

struct ReplaceAllOnePassTest : PageFixture {
    void SetUp() override {
        PageFixture::SetUp();
        ASSERT_TRUE(CreateFindSettings());
    }
    void TearDown() override {
        DeleteFindSettings();
        PageFixture::TearDown();
    }
    void Settings(const std::string& find, const std::string& replacement) {
        cFindSettings& s = *GetFindSettings();
        ASSERT_TRUE(s.SetFindText(reinterpret_cast<const unsigned char*>(find.data()),
                                  static_cast<std::int32_t>(find.size())));
        ASSERT_TRUE(s.SetReplaceText(reinterpret_cast<const unsigned char*>(replacement.data()),
                                     static_cast<std::int32_t>(replacement.size())));
        s.matchCase = 1;
    }
};

// Occurrences in styled runs, across run boundaries, at paragraph starts
// and ends, in lists, headings and preformatted text, in a table's caption
// and cells (a table in a cell too), in a field, in a paragraph that wraps
// over many lines and in a row of equal paragraphs (which Replace All's
// removals join in the block tree).
std::string Page() {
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

TEST_F(ReplaceAllOnePassTest, EndsAsOneReplacePerOccurrenceAndUndoRedoGiveEachStateBack) {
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
        Load(Page());
        const std::size_t count = ReplaceOneByOne(*view.Engine(), c.find, c.replacement);
        const std::string expected = FullDump(*view.Engine());

        Load(Page());
        const std::string before = FullDump(*view.Engine(), false);
        Settings(c.find, c.replacement);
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

TEST_F(ReplaceAllOnePassTest, UndoGivesBackStylesOfTextThatSpannedRuns) {
    Load("<p>x c<b>a</b>t y <i>CAT</i> z</p>");
    const std::string before = FullDump(*view.Engine(), false);
    Settings("cat", "dog");
    GetFindSettings()->matchCase = 0;
    view.ReplaceAll();
    ASSERT_EQ(EngineString(*view.Engine()).find("x dog y dog z"), 0u);
    UndoCommand();
    EXPECT_EQ(FullDump(*view.Engine(), false), before);
}

// The spans one pass refuses change nothing, so that the caller can make
// them one at a time.
TEST_F(ReplaceAllOnePassTest, SpansOnePassDoesNotMakeAreRefusedUnchanged) {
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
