/*
 * Exercises the flow engine through its public calls and, after nearly every edit, checks its
 * internal invariants together with the text, runs, blocks, selection and notices that result. A
 * fixture installs a recording listener and a fixed clock as globals before a test and removes
 * them afterwards, and its static helpers turn short strings into edits. The scrap tests send
 * ranges from an engine into a memory stream and back through a reader, or directly from one
 * engine to another, and whoever fills a stream must discard its runs to release the references in
 * it. Several tests repeat an operation while moving an injected allocation failure along, so that
 * it strikes at different points. The last test starts and stops the engine globals without the
 * fixture.
 */
#include "engine/flow_engine.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/flavor_stream.h"
#include "engine/paragraph_tree.h"
#include "tests/support/notice_recorder.h"
#include "tests/engine/test_element.h"
#include "toolbox/font_set.h"
#include "toolbox/graphics.h"
#include "toolbox/memory.h"
#include "toolbox/port.h"
#include "toolbox/stream.h"

namespace {

// Test strings spell the two break bytes as visible characters: '|' becomes byte 24 and '/'
// becomes byte 13. The parameter is a copy, so "ab|" gives 'a', 'b', 24 and the caller's string
// keeps its bar. A literal bar or slash therefore cannot be put into a text through this helper.
std::string Marks(std::string s) {
    for (char& c : s) {
        if (c == '|') c = 24;
        if (c == '/') c = 13;
    }
    return s;
}

// A flattened copy of one notification. Of the change and the format it keeps just whether they
// were present, so tests can tell the kinds of notice apart but cannot look into their contents.
struct Notice {
    cTextRange range;
    std::int32_t length;
    bool change;
    bool format;
};

// Appends notices in order of arrival and does not clear them itself. Tests that count notices
// after a setup edit clear the vector first or compare with an earlier size.
class RecordingListener : public cEditListener {
  public:
    void Listen(const cTextRange& range, const cEditNotice& notice) override {
        notices.push_back(
            {range, notice.length, notice.change != nullptr, notice.format != nullptr});
    }
    std::vector<Notice> notices;
};

// Stays at 1000 throughout, so a time stamp taken by the engine can be compared for equality.
std::uint32_t gTestNow = 1000;
std::uint32_t TestClock() {
    return gTestNow;
}

class EngineTest : public ::testing::Test {
  protected:
    // Both settings are global and reach any engine made later in the test, which is why the
    // engines themselves are not told about the listener.
    void SetUp() override {
        SetEditListener(&listener);
        SetMillisecondClock(TestClock);
    }
    // The listener is a member of the fixture and dies with it, so the global pointer has to be
    // cleared here or the next edit would call a destroyed object.
    void TearDown() override {
        SetEditListener(nullptr);
        SetMillisecondClock(nullptr);
    }

    // A fatal assertion returns from this function alone, and the calling test goes on. Loops that
    // must stop at the first broken state have to ask HasFatalFailure themselves.
    static void Check(const cFlowEngine& engine) {
        const char* why = "";
        ASSERT_TRUE(CheckInvariants(engine, true, &why)) << why;
    }
    // Built from pointer and length, so the bytes need no terminator and control bytes such as 24
    // come through unchanged.
    static std::string TextOf(const cFlowEngine& engine) {
        return std::string(reinterpret_cast<const char*>(engine.Text().Bytes()),
                           engine.Text().Length());
    }
    // Sends one byte per Key call, as a keyboard would, so "hi" gives two edits and two notices
    // where Put would give one. The text goes in at the engine's current selection.
    static void Type(cFlowEngine& engine, const std::string& text) {
        for (char c : Marks(text)) {
            const auto byte = static_cast<unsigned char>(c);
            engine.Key(&byte, 1);
            Check(engine);
        }
    }
    // Replaces start to end with the text in a single edit: equal offsets insert, and an empty
    // text deletes. The result is returned rather than asserted, so the caller has to look at it.
    static ResultCode Put(cFlowEngine& engine, std::uint32_t start, std::uint32_t end,
                          const std::string& text, cTextStyle* style = nullptr) {
        cDataRef ref;
        // A named local, because the data reference is given a pointer into it that must stay
        // valid until Replace has returned.
        const std::string bytes = Marks(text);
        ref.SetBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        const ResultCode r =
            engine.Replace(cTextRange(start, end), cInsertSpec(ref, style, nullptr));
        Check(engine);
        return r;
    }
    static void MakeBold(cFlowEngine& engine, std::uint32_t start, std::uint32_t end) {
        // Adding bits leaves the other face bits of the range alone, so bold can be laid over text
        // that is already italic.
        cStyleChangeRecord record(kChangeFace, kFaceAddBits);
        record.Style().SetStyleBits(kStyleB);
        ASSERT_EQ(engine.ApplyChange(cTextRange(start, end), record), kNoErr);
        Check(engine);
    }
    static bool BoldAt(const cFlowEngine& engine, std::uint32_t offset) {
        const cTextStyle* s = engine.Runs().StyleAt(offset, false);
        // An offset without a style counts as not bold instead of being dereferenced.
        return s && (s->Bits() & kStyleB);
    }

    // The stream step alone, inside an edit update opened as Replace opens
    // it. A failure or formats without text close the update there; anything
    // else leaves it to the caller.
    static ResultCode Stream(cFlowEngine& engine, std::uint32_t start, std::uint32_t length,
                             cFlavorStream& source, cFlavorRequest* request) {
        cSavedMetrics update;
        // Read before Suspend, so that InsertStream is handed the state the selection had before
        // the edit began.
        const std::uint8_t hilite = engine.Selection().HiliteState();
        engine.Selection().Suspend();
        engine.View()->BeginEditUpdate(&update);
        const ResultCode r = engine.InsertStream(start, length, source, request, &update, hilite);
        // Closes the update in just the two cases left to the caller: nothing was found (mask 0)
        // or text arrived. After an error, or with runs or blocks but no text, InsertStream has
        // already closed it, and a second EndEditUpdate and Resume would unbalance the pair.
        if (r == kNoErr && (request->mask == 0 || (request->mask & kWantText))) {
            engine.View()->EndEditUpdate(&update, 0, 0, true);
            engine.Selection().Resume();
        }
        return r;
    }

    RecordingListener listener;
};

TEST_F(EngineTest, TypingIntoAnEmptyEngineMakesOneRunAndOneBlock) {
    cFlowEngine engine(nullptr, 0, nullptr, kBlockHeading1);
    Type(engine, "hi");
    EXPECT_EQ(TextOf(engine), "hi");
    EXPECT_EQ(engine.Runs().Count(), 1);
    ASSERT_EQ(engine.Tree().Top().Count(), 1);
    // The kind given to the constructor is the one the first block takes, even though the engine
    // held no text when it was made.
    EXPECT_EQ(engine.Tree().Top().Entry(0).kind, kBlockHeading1);
    EXPECT_EQ(engine.Selection().Range().start.offset, 2u);
    EXPECT_EQ(engine.Selection().LastTypingTime(), gTestNow);
    // One notice per keystroke, each with the range as it was.
    ASSERT_EQ(listener.notices.size(), 2u);
    EXPECT_EQ(listener.notices[1].range.start.offset, 1u);
    EXPECT_EQ(listener.notices[1].range.end.offset, 1u);
    EXPECT_EQ(listener.notices[1].length, 1);
}

TEST_F(EngineTest, BackspaceKeepsTheDeletedCharactersStyle) {
    cFlowEngine engine(nullptr, 0, nullptr, kBlockNormal);
    EXPECT_EQ(Put(engine, 0, 0, "ab"), kNoErr);
    // Makes just the "a" bold, so that deleting it removes the last bold character and the style
    // can survive nowhere but in the typing style.
    MakeBold(engine, 0, 1);
    const unsigned char backspace = 8;
    engine.SetSelection(cTextRange(0, 0));
    // Deletion keys are sent with a count of 0, typed bytes with a count of 1.
    engine.Key(&backspace, 0); // at offset 0: nothing
    EXPECT_EQ(TextOf(engine), "ab");
    const std::size_t before = listener.notices.size();
    engine.SetSelection(cTextRange(1, 1));
    engine.Key(&backspace, 0);
    Check(engine);
    EXPECT_EQ(TextOf(engine), "b");
    EXPECT_EQ(listener.notices.size(), before + 1);
    EXPECT_FALSE(engine.SelectionChanged());
    // The next typed byte is bold although the text left holds no bold.
    Type(engine, "X");
    EXPECT_EQ(TextOf(engine), "Xb");
    EXPECT_TRUE(BoldAt(engine, 0));
    EXPECT_FALSE(BoldAt(engine, 1));
}

TEST_F(EngineTest, DeletingPutsTheCaretAfterTheMarkOnSideZero) {
    cFlowEngine engine(nullptr, 0, nullptr, kBlockNormal);
    // The mark sits at offset 2, so "cd" is 3 to 5 and deleting it leaves the caret at 3, directly
    // after the mark. Side 0 ties it to the empty paragraph that follows rather than to the mark
    // before it.
    EXPECT_EQ(Put(engine, 0, 0, "ab|cd"), kNoErr);
    ASSERT_EQ(engine.Replace(cTextRange(3, 5), cInsertSpec()), kNoErr);
    Check(engine);
    EXPECT_EQ(engine.Selection().Range().start.offset, 3u);
    EXPECT_EQ(engine.Selection().Range().start.side, 0);
    EXPECT_EQ(Put(engine, 0, 1, ""), kNoErr);
    EXPECT_EQ(engine.Selection().Range().start.side, 0); // offset 0
    // The text is "b|" by now. Inserting "z" at 1 gives "bz|" with the caret at 2, behind an
    // ordinary character, and there side 1 is expected.
    EXPECT_EQ(Put(engine, 1, 1, "z"), kNoErr);
    EXPECT_EQ(engine.Selection().Range().start.side, 1);
}

TEST_F(EngineTest, EditsWithoutAListenerStillSucceed) {
    SetEditListener(nullptr);
    cFlowEngine engine(nullptr, 0, nullptr, kBlockNormal);
    EXPECT_EQ(Put(engine, 0, 0, "abc"), kNoErr);
    EXPECT_TRUE(listener.notices.empty());
}

TEST_F(EngineTest, BlockFormatsAndStyleChangesSendTheirNotices) {
    cFlowEngine engine(nullptr, 0, nullptr, kBlockNormal);
    EXPECT_EQ(Put(engine, 0, 0, "one|two|"), kNoErr);
    listener.notices.clear();
    cBlockFormat f;
    InitBlockFormat(&f, kFormatKind);
    SetBlockFormatKind(&f, kBlockHeading2);
    // The range covers just the "t" of "two", yet the whole second block changes kind: block
    // formats apply to paragraphs, not to characters.
    ASSERT_EQ(engine.SetBlockFormat(cTextRange(4, 5), f), kNoErr);
    Check(engine);
    EXPECT_EQ(engine.Tree().Top().Entry(1).kind, kBlockHeading2);
    MakeBold(engine, 0, 2);
    ASSERT_EQ(listener.notices.size(), 2u);
    EXPECT_TRUE(listener.notices[0].format);
    EXPECT_TRUE(listener.notices[1].change);
    // An empty range changes only the typing style, without a notice.
    cStyleChangeRecord italic(kChangeFace, kFaceAddBits);
    italic.Style().SetStyleBits(kStyleI);
    ASSERT_EQ(engine.ApplyChange(cTextRange(8, 8), italic), kNoErr);
    EXPECT_EQ(listener.notices.size(), 2u);
    EXPECT_TRUE(engine.GetCurrentStyle().Bits() & kStyleI);
}

TEST_F(EngineTest, FailedEditsChangeNothingAndSendNoNotice) {
    // Moves the point of failure along by one allocation per pass. A fresh engine is used each
    // time, so that one pass cannot influence the next.
    for (int skip = 0; skip < 12; ++skip) {
        cFlowEngine engine(nullptr, 0, nullptr, kBlockNormal);
        EXPECT_EQ(Put(engine, 0, 0, "start|middle|end|"), kNoErr);
        MakeBold(engine, 2, 9);
        const std::string before = TextOf(engine);
        listener.notices.clear();
        cDataRef ref;
        const std::string big(300, 'q');
        ref.SetBuffer(big.data(), static_cast<std::int32_t>(big.size()));
        // An italic style that the text does not yet contain, together with 300 new bytes, so the
        // edit has to extend both the style data and the text.
        cTextStyle italic;
        italic.SetStyleBits(kStyleI);
        ResultCode r;
        {
            // The inner block ends the injected failures before the checks below, which need
            // working allocations themselves.
            ScopedAllocationFailure fail(skip, 1000);
            r = engine.Replace(cTextRange(4, 8), cInsertSpec(ref, &italic, nullptr));
        }
        Check(engine);
        if (r == kNoErr) {
            EXPECT_EQ(listener.notices.size(), 1u);
        } else {
            EXPECT_EQ(r, kMemFullErr);
            EXPECT_EQ(TextOf(engine), before);
            EXPECT_TRUE(listener.notices.empty());
            // A failed Replace must still undo its Suspend. A count left above 0 would keep the
            // selection from being drawn again.
            EXPECT_EQ(engine.Selection().Suspension(), 0);
        }
    }
}

// A key that cannot be applied is not lost in silence: the user is told, and
// the text is as it was.
TEST_F(EngineTest, AFailedKeyIsReported) {
    int fired = 0;
    // Goes on until a key press succeeds, so the number of allocations need not be known; 40 is
    // merely an upper limit. The count of fired failures proves that at least one pass really took
    // the error path.
    for (int skip = 0; skip < 40; ++skip) {
        cFlowEngine engine(nullptr, 0, nullptr, kBlockNormal);
        EXPECT_EQ(Put(engine, 0, 0, "abc|"), kNoErr);
        engine.SetSelection(cTextRange(2, 2));
        // Italic typing: the typed run needs a style the text does not have.
        cStyleChangeRecord italic(kChangeFace, kFaceAddBits);
        italic.Style().SetStyleBits(kStyleI);
        ASSERT_EQ(engine.ApplyChange(cTextRange(2, 2), italic), kNoErr);
        const std::string before = TextOf(engine);
        // Made anew in each pass, so the expected number of notices is 1 and not a running total.
        platform::ScopedNoticeRecorder recorder;
        const unsigned char x = 'x';
        bool failed;
        {
            ScopedAllocationFailure fail(skip, 1000);
            engine.Key(&x, 1);
            // Has to be worked out while the injector still exists. Both conditions are needed,
            // because an allocation may fail without the key being lost, and that counts as
            // success.
            failed = fail.Fired() && TextOf(engine) == before;
        }
        Check(engine);
        if (!failed) {
            EXPECT_EQ(TextOf(engine), Marks("abxc|")) << skip;
            EXPECT_TRUE(recorder.notices.empty()) << skip;
            break;
        }
        ++fired;
        ASSERT_EQ(recorder.notices.size(), 1u) << skip;
        EXPECT_EQ(recorder.notices[0].text, "There is not enough memory");
    }
    EXPECT_GT(fired, 0);
}

TEST_F(EngineTest, FindWordAndPositions) {
    cFlowEngine engine(nullptr, 0, nullptr, kBlockNormal);
    EXPECT_EQ(Put(engine, 0, 0, "hello,  world|"), kNoErr);
    // Side 0 asks for the unit after the offset, side 1 for the one before it. In "hello,  world|"
    // the comma is at 5 and the blanks at 6 and 7, so offset 5 gives 5 to 6 on side 0 and 0 to 5
    // on side 1. With separators set, neighbouring pieces join: offset 6 gives "  world" (6 to 13)
    // or "hello," (0 to 6).
    struct Case {
        std::uint32_t offset;
        std::uint8_t side;
        bool separators;
        std::uint32_t start, end;
    } cases[] = {
        {2, 0, false, 0, 5}, {5, 0, false, 5, 6}, {5, 1, false, 0, 5},
        {7, 0, false, 6, 8}, {6, 0, true, 6, 13}, {6, 1, true, 0, 6},
    };
    for (const Case& c : cases) {
        cTextRange range;
        engine.FindWord(c.offset, c.side, &range, c.separators);
        EXPECT_EQ(range.start.offset, c.start) << c.offset << "/" << int(c.side);
        EXPECT_EQ(range.end.offset, c.end) << c.offset << "/" << int(c.side);
    }
    // The result is the distance the caret can go, backwards for false and forwards for true. It
    // is 0 at either end of the 14 bytes.
    EXPECT_EQ(engine.CanMove(0, false), 0);
    EXPECT_EQ(engine.CanMove(0, true), 1);
    EXPECT_EQ(engine.CanMove(14, true), 0);
    cTextPos p{14, 0};
    engine.FixPositionSide(&p);
    EXPECT_EQ(p.side, 0); // after a mark
    // Offset 13 lies before the final mark, inside the paragraph, so both sides are valid there
    // and whichever was given is kept.
    p = {13, 0};
    engine.FixPositionSide(&p);
    EXPECT_EQ(p.side, 0);
    p = {13, 1};
    engine.FixPositionSide(&p);
    EXPECT_EQ(p.side, 1);
}

// The private scrap

class ScrapTest : public EngineTest {};

TEST_F(ScrapTest, StyledRangeRoundTripsThroughThePrivateScrap) {
    cFlowEngine from(nullptr, 0, nullptr, kBlockNormal);
    EXPECT_EQ(Put(from, 0, 0, "head|body|"), kNoErr);
    MakeBold(from, 1, 3);
    cBlockFormat f;
    InitBlockFormat(&f, kFormatKind);
    SetBlockFormatKind(&f, kBlockHeading1);
    // An empty range is enough to format the paragraph that holds offset 0.
    ASSERT_EQ(from.SetBlockFormat(cTextRange(0, 0), f), kNoErr);

    cMemoryStream memory;
    cRunsWriter scrap(&memory);
    ASSERT_EQ(from.CopyRange(cTextRange(0, 10), scrap, kWantText | kWantRuns | kWantBlocks, 0),
              kNoErr);

    // The second pass reads the same stream again, which works only if the first paste took its
    // own references and left those of the scrap in place.
    for (int pass = 0; pass < 2; ++pass) { // the scrap keeps its references
        cRunsWriter reader(&memory);
        ASSERT_TRUE(reader.HasContent());
        cFlowEngine to(nullptr, 0, nullptr, kBlockNormal);
        EXPECT_EQ(Put(to, 0, 0, "x"), kNoErr);
        listener.notices.clear();
        ASSERT_EQ(to.Replace(cTextRange(1, 1), cInsertSpec(&reader)), kNoErr);
        Check(to);
        EXPECT_EQ(TextOf(to), "x" + Marks("head|body|"));
        // Bold covered 1 to 3 in the source. Pasting at offset 1 shifts it to 2 to 4, so offset 2
        // is bold and offset 5 is not.
        EXPECT_TRUE(BoldAt(to, 2));
        EXPECT_FALSE(BoldAt(to, 5));
        EXPECT_EQ(to.Tree().Top().Entry(0).kind, kBlockNormal); // "xhead|" is one paragraph
        // The caret lands behind the pasted text: 1 plus 10 bytes.
        EXPECT_EQ(to.Selection().Range().start.offset, 11u);
        ASSERT_EQ(listener.notices.size(), 1u);
        EXPECT_EQ(listener.notices[0].length, 10);
    }
    cRunsWriter owner(&memory);
    // Releases the references and marks the stream as empty, which a second object over the same
    // stream then sees.
    owner.DiscardRuns();
    EXPECT_FALSE(cRunsWriter(&memory).HasContent());
}

TEST_F(ScrapTest, AScrapOfAnotherProcessIsNoScrap) {
    cFlowEngine from(nullptr, 0, nullptr, kBlockNormal);
    EXPECT_EQ(Put(from, 0, 0, "text"), kNoErr);
    cMemoryStream memory;
    cRunsWriter scrap(&memory);
    ASSERT_EQ(from.CopyRange(cTextRange(0, 4), scrap, kWantText | kWantRuns, 0), kNoErr);
    // Another token where ours stands: nothing in it may be followed.
    std::uint64_t foreign = ~ScrapProcessToken();
    // The token takes up 8 bytes from position 16 of the stream. A change to the scrap's header
    // layout has to be carried over here and to the write further down.
    memory.SetPosition(16);
    ASSERT_EQ(memory.WriteBytes(&foreign, 8), kNoErr);
    cRunsWriter reader(&memory);
    EXPECT_FALSE(reader.HasContent());
    EXPECT_EQ(reader.SelectFlavor(kFlavorRuns), kFlavorNotAvailableErr);
    EXPECT_EQ(reader.SelectFlavor(kFlavorText), kFlavorNotAvailableErr);
    cFlowEngine to(nullptr, 0, nullptr, kBlockNormal);
    cFlavorRequest request;
    InitFlavorRequest(&request, kWantText | kWantRuns | kWantBlocks, 0);
    // Finding no flavor is not an error: the call succeeds, the mask comes back as 0 and the text
    // stays empty.
    ASSERT_EQ(Stream(to, 0, 0, reader, &request), kNoErr);
    EXPECT_EQ(request.mask, 0u);
    EXPECT_EQ(to.Text().Length(), 0u);
    // Put our token back so that the references are released.
    std::uint64_t ours = ScrapProcessToken();
    memory.SetPosition(16);
    ASSERT_EQ(memory.WriteBytes(&ours, 8), kNoErr);
    cRunsWriter(&memory).DiscardRuns();
}

TEST_F(ScrapTest, TruncatedScrapIsAbsent) {
    cFlowEngine from(nullptr, 0, nullptr, kBlockNormal);
    EXPECT_EQ(Put(from, 0, 0, "text"), kNoErr);
    cMemoryStream memory;
    cRunsWriter scrap(&memory);
    ASSERT_EQ(from.CopyRange(cTextRange(0, 4), scrap, kWantText | kWantRuns, 0), kNoErr);
    cMemoryStream cut;
    // Rewinds first, so that the copy holds the beginning of the scrap, token included, and is cut
    // off after 40 bytes.
    memory.SetPosition(0);
    ASSERT_EQ(memory.CopyTo(cut, 40), kNoErr);
    EXPECT_FALSE(cRunsWriter(&cut).HasContent());
    // The references have to be released through the complete stream, since the cut copy counts as
    // having no content.
    cRunsWriter(&memory).DiscardRuns();
}

TEST_F(ScrapTest, PlainTextTransferReplacesTheRunsOnce) {
    cFlowEngine from(nullptr, 0, nullptr, kBlockNormal);
    EXPECT_EQ(Put(from, 0, 0, "plain words"), kNoErr);
    cFlowEngine to(nullptr, 0, nullptr, kBlockNormal);
    EXPECT_EQ(Put(to, 0, 0, "0123456789"), kNoErr);
    MakeBold(to, 0, 3);
    MakeBold(to, 6, 8);
    cRangeFlavorSource source(&from, 0, 5);
    // Asks for text alone, so the five bytes of "plain" replace offsets 2 to 7 without bringing
    // runs. The two bold stretches reach into that range from either side, so runs have to be cut
    // at both of its edges.
    cFlavorRequest request;
    InitFlavorRequest(&request, kWantText, 0);
    ASSERT_EQ(Stream(to, 2, 5, source, &request), kNoErr);
    EXPECT_EQ(request.mask, kWantText);
    ASSERT_EQ(to.Replace(cTextRange(2, 2), cInsertSpec()),
              kNoErr); // settles nothing; checks the state
    Check(to);

    cFlowEngine field(nullptr, kEnginePlainText | kEngineFormField, nullptr, kBlockNormal);
    cRangeFlavorSource whole(&to, 0, to.Text().Length());
    ASSERT_EQ(field.Replace(cTextRange(0, 0), cInsertSpec(&whole)), kNoErr);
    Check(field);
    EXPECT_EQ(TextOf(field), TextOf(to));
    EXPECT_EQ(field.Runs().Count(), 1); // text only: one run of the field's style
}

TEST_F(ScrapTest, PlainTextEngineCopiesTextOnly) {
    cFlowEngine field(nullptr, kEnginePlainText, nullptr, kBlockNormal);
    EXPECT_EQ(Put(field, 0, 0, "abc|"), kNoErr);
    cMemoryStream memory;
    cRunsWriter scrap(&memory);
    ASSERT_EQ(
        field.CopyRange(cTextRange(0, 4), scrap, kWantText | kWantRuns | kWantBlocks, kFlavorRuns),
        kNoErr);
    cRunsWriter reader(&memory);
    EXPECT_EQ(reader.SelectFlavor(kFlavorRuns), kFlavorNotAvailableErr);
    EXPECT_EQ(reader.SelectFlavor(kFlavorBlocks), kFlavorNotAvailableErr);
    ASSERT_EQ(reader.SelectFlavor(kFlavorText), kNoErr);
    EXPECT_EQ(reader.GetDataLength(), 4);
}

TEST_F(ScrapTest, ALoneElementBecomesOneByte) {
    // Counts living elements. The inner block destroys both the engine and the source, after which
    // the count must be back where it began.
    const int alive = cTestElement::alive;
    {
        cFlowEngine engine(nullptr, 0, nullptr, kBlockNormal);
        EXPECT_EQ(Put(engine, 0, 0, "ab"), kNoErr);
        cRunsWriter single(new cTestElement(10));
        ASSERT_EQ(engine.Replace(cTextRange(1, 1), cInsertSpec(&single)), kNoErr);
        Check(engine);
        // The element takes up one byte of the text, seen here as '?', so offsets behind it move
        // by 1.
        EXPECT_EQ(TextOf(engine), "a?b");
        EXPECT_EQ(engine.Selection().Range().start.offset, 2u);
        const cTextRange element(1, 2);
        EXPECT_NE(engine.SelectedObject(&element), nullptr);
    }
    EXPECT_EQ(cTestElement::alive, alive);
}

TEST_F(ScrapTest, ElementsInTheScrapBelongToNoEngine) {
    cMemoryStream memory;
    {
        cFlowEngine engine(nullptr, 0, nullptr, kBlockNormal);
        cRunsWriter single(new cTestElement(10));
        ASSERT_EQ(engine.Replace(cTextRange(0, 0), cInsertSpec(&single)), kNoErr);
        // The cast is unchecked and relies on offset 0 holding the element just inserted.
        auto* inEngine = static_cast<cEmbeddedElement*>(engine.Runs().ObjectAt(0));
        EXPECT_EQ(inEngine->GetOwner(), &engine);
        cRunsWriter scrap(&memory);
        ASSERT_EQ(engine.CopyRange(cTextRange(0, 1), scrap, kWantText | kWantRuns, 0), kNoErr);
    }
    // The engine is gone; the copy in the scrap does not point at it.
    cRunsWriter reader(&memory);
    ASSERT_EQ(reader.SelectFlavor(kFlavorRuns), kNoErr);
    cRunObject* object = nullptr;
    std::uint32_t length = 0;
    // Starts as true, so that the false expected below must have been written by NextRun.
    bool newReference = true;
    ASSERT_EQ(reader.NextRun(0, &object, &length, &newReference), kNoErr);
    EXPECT_FALSE(newReference);
    EXPECT_EQ(static_cast<cEmbeddedElement*>(object)->GetOwner(), nullptr);
    reader.DiscardRuns();
}

TEST_F(ScrapTest, CopyingWithinOneEngineReadsNoChangingBuffer) {
    cFlowEngine engine(nullptr, 0, nullptr, kBlockNormal);
    EXPECT_EQ(Put(engine, 0, 0, "abcdefgh|"), kNoErr);
    MakeBold(engine, 2, 4);
    // Source and target are the same engine, and the insertion at 4 lies inside the range being
    // read. The expected text is "abcd", the nine original bytes, then "efgh|", so the source must
    // deliver its bytes as they were before the edit. The bold at 2 to 4 is repeated at 6 to 8.
    cRangeFlavorSource self(&engine, 0, 9);
    ASSERT_EQ(engine.Replace(cTextRange(4, 4), cInsertSpec(&self)), kNoErr);
    Check(engine);
    EXPECT_EQ(TextOf(engine), Marks("abcdabcdefgh|efgh|"));
    EXPECT_TRUE(BoldAt(engine, 6));
}

TEST_F(ScrapTest, FailedScrapWriteLeavesNoReferences) {
    const int alive = cTestElement::alive;
    cFlowEngine engine(nullptr, 0, nullptr, kBlockNormal);
    EXPECT_EQ(Put(engine, 0, 0, "ab"), kNoErr);
    for (int i = 0; i < 3; ++i) {
        cRunsWriter single(new cTestElement(10));
        ASSERT_EQ(engine.Replace(cTextRange(1, 1), cInsertSpec(&single)), kNoErr);
    }
    Check(engine);
    // Taken after the three insertions, so it is the count to which both a failed copy and a
    // discarded one must return.
    const int inEngine = cTestElement::alive;
    for (int skip = 0; skip < 10; ++skip) {
        cMemoryStream memory(1);
        cRunsWriter scrap(&memory);
        ResultCode r;
        {
            ScopedAllocationFailure fail(skip, 1000);
            r = engine.CopyRange(cTextRange(0, engine.Text().Length()), scrap,
                                 kWantText | kWantRuns, 0);
        }
        if (r == kNoErr) {
            // A successful copy holds a clone of each of the three elements, apart from those in
            // the engine.
            EXPECT_EQ(cTestElement::alive, inEngine + 3);
            cRunsWriter(&memory).DiscardRuns();
        }
        EXPECT_EQ(cTestElement::alive, inEngine) << skip;
    }
    (void)alive;
}

TEST_F(ScrapTest, FailedPasteChangesNothing) {
    cFlowEngine from(nullptr, 0, nullptr, kBlockNormal);
    EXPECT_EQ(Put(from, 0, 0, "one|two|three|"), kNoErr);
    MakeBold(from, 1, 6);
    cBlockFormat f;
    InitBlockFormat(&f, kFormatKind);
    f.containerKind = kBlockBulletList;
    SetBlockFormatKind(&f, kBlockListItem);
    ASSERT_EQ(from.SetBlockFormat(cTextRange(0, 8), f), kNoErr);
    cMemoryStream memory;
    cRunsWriter scrap(&memory);
    // Copies "e|two|thre", 10 bytes that begin and end inside a paragraph, with bold text and list
    // blocks, so a paste has text, runs and blocks to bring in and several places to fail.
    ASSERT_EQ(from.CopyRange(cTextRange(2, 12), scrap, kWantText | kWantRuns | kWantBlocks, 0),
              kNoErr);
    int failures = 0;
    for (int skip = 0; skip < 16; ++skip) {
        cFlowEngine to(nullptr, 0, nullptr, kBlockNormal);
        EXPECT_EQ(Put(to, 0, 0, "abc|def|"), kNoErr);
        listener.notices.clear();
        // The same scrap serves all 16 passes, so a failed paste must leave its references intact
        // for the next reader.
        cRunsWriter reader(&memory);
        const std::uint8_t hilite = to.Selection().HiliteState();
        ResultCode r;
        {
            ScopedAllocationFailure fail(skip, 1000);
            r = to.Replace(cTextRange(5, 6), cInsertSpec(&reader));
        }
        Check(to);
        EXPECT_EQ(to.Selection().Suspension(), 0);
        if (r != kNoErr) {
            ++failures;
            EXPECT_EQ(r, kMemFullErr);
            EXPECT_EQ(to.Selection().HiliteState(), hilite);
            EXPECT_EQ(TextOf(to), Marks("abc|def|"));
            EXPECT_TRUE(listener.notices.empty());
        } else {
            // One selected byte of the original 8 is replaced by 10, which makes 17.
            EXPECT_EQ(to.Text().Length(), 8u + 10u - 1u);
        }
    }
    EXPECT_GT(failures, 0);
    cRunsWriter(&memory).DiscardRuns();
}

TEST_F(ScrapTest, BlocksWithoutTextFinishTheEditWhereTheyArrive) {
    cFlowEngine from(nullptr, 0, nullptr, kBlockNormal);
    EXPECT_EQ(Put(from, 0, 0, "head|"), kNoErr);
    cBlockFormat f;
    InitBlockFormat(&f, kFormatKind);
    SetBlockFormatKind(&f, kBlockHeading2);
    ASSERT_EQ(from.SetBlockFormat(cTextRange(0, 0), f), kNoErr);
    cMemoryStream memory;
    cRunsWriter scrap(&memory);
    // Only blocks are written, so the later paste has formats but no characters to put in.
    ASSERT_EQ(from.CopyRange(cTextRange(0, 5), scrap, kWantBlocks, 0), kNoErr);

    cFlowEngine to(nullptr, 0, nullptr, kBlockNormal);
    EXPECT_EQ(Put(to, 0, 0, "abc|defg|"), kNoErr);
    to.SetSelection(cTextRange(1, 1));
    // Switched off beforehand, so that the shown state expected below must come from the edit
    // itself.
    to.Selection().SetHiliteState(kHiliteOff);
    listener.notices.clear();
    cRunsWriter reader(&memory);
    // The range covers "defg|". As no text arrives, nothing is deleted; the range is kept and its
    // paragraph takes the heading format.
    ASSERT_EQ(to.Replace(cTextRange(4, 9), cInsertSpec(&reader)), kNoErr);
    Check(to);
    EXPECT_EQ(TextOf(to), Marks("abc|defg|"));
    ASSERT_EQ(to.Tree().Top().Count(), 2);
    EXPECT_EQ(to.Tree().Top().Entry(1).kind, kBlockHeading2);
    EXPECT_EQ(to.Selection().Range().start.offset, 1u); // the caret stays
    EXPECT_EQ(to.Selection().Suspension(), 0);
    EXPECT_EQ(to.Selection().HiliteState(), kHiliteShown);
    EXPECT_TRUE(to.SelectionChanged());
    ASSERT_EQ(listener.notices.size(), 1u);
    EXPECT_EQ(listener.notices[0].length, 5); // the range's own length
    cRunsWriter(&memory).DiscardRuns();
}

// Random sessions: typing, deleting, Enter, pasting styled ranges, style
// changes and block formats; the engine's invariants hold after each step.
TEST_F(EngineTest, RandomSessionsKeepTheInvariants) {
    // With the listener in place, its vector would grow over 7200 steps that are not checked for
    // notices.
    SetEditListener(nullptr);
    // A fixed seed makes the sequence repeat from run to run, so a failure can be reached again by
    // its round and step.
    std::mt19937 rng(777);
    for (int round = 0; round < 60; ++round) {
        cFlowEngine engine(nullptr, 0, nullptr, kBlockNormal);
        for (int step = 0; step < 120; ++step) {
            const std::uint32_t len = engine.Text().Length();
            const std::uint32_t at = len ? rng() % (len + 1) : 0;
            // Keeps the range inside the text: with length 5 and offset 3 the modulus is 3, so the
            // span is 0 to 2 and the end is at most 5. Longer texts are capped at a span of 9.
            const std::uint32_t span =
                len > at ? rng() % std::min<std::uint32_t>(len - at + 1, 10) : 0;
            engine.SetSelection(cTextRange(at, at + span));
            const int op = rng() % 7;
            SCOPED_TRACE("round " + std::to_string(round) + " step " + std::to_string(step) +
                         " op " + std::to_string(op));
            switch (op) {
            case 0: {
                const unsigned char c = "ab c"[rng() % 4];
                engine.Key(&c, 1);
                break;
            }
            case 1: {
                const unsigned char del = 8;
                engine.Key(&del, 0);
                break;
            }
            case 2: {
                // Two draws out of three give the paragraph mark 24, the third gives 13.
                const unsigned char enter = rng() % 3 ? 24 : 13;
                engine.Key(&enter, 1);
                break;
            }
            case 3: {
                cMemoryStream memory;
                cRunsWriter scrap(&memory);
                ASSERT_EQ(engine.CopyRange(cTextRange(at, at + span), scrap, 7, 0), kNoErr);
                // May fall inside the copied range. The length read at the top of the step still
                // holds, since copying does not alter the text.
                const std::uint32_t to = rng() % (len + 1);
                cRunsWriter reader(&memory);
                ASSERT_EQ(engine.Replace(cTextRange(to, to), cInsertSpec(&reader)), kNoErr);
                // Needed in each step, as the references in the stream would otherwise outlive it.
                cRunsWriter(&memory).DiscardRuns();
                break;
            }
            case 4: {
                cStyleChangeRecord record(kChangeFace, rng() % 2 ? kFaceAddBits : kFaceRemoveBits);
                record.Style().SetStyleBits(rng() % 2 ? kStyleB : kStyleI);
                ASSERT_EQ(engine.ApplyChange(cTextRange(at, at + span), record), kNoErr);
                break;
            }
            case 5: {
                cBlockFormat f;
                InitBlockFormat(&f, kFormatKind);
                static const std::int8_t kinds[] = {kBlockNormal, kBlockHeading1, kBlockListItem,
                                                    kBlockDefinition};
                // Set for all four kinds, so kinds other than list items are also sent with a list
                // container.
                f.containerKind = kBlockNumberedList;
                SetBlockFormatKind(&f, kinds[rng() % 4]);
                ASSERT_EQ(engine.SetBlockFormat(cTextRange(at, at + span), f), kNoErr);
                break;
            }
            case 6: {
                cRunsWriter single(new cTestElement(5));
                ASSERT_EQ(engine.Replace(cTextRange(at, at + span), cInsertSpec(&single)), kNoErr);
                break;
            }
            }
            Check(engine);
            // A fatal failure inside Check does not leave this loop, and going on with a broken
            // engine would bury the first report under later ones.
            if (HasFatalFailure()) return;
        }
    }
}

TEST(EngineStartTest, StartUpMakesTheGlobalsOrReportsMemoryFull) {
    // Every allocation of the start-up may fail; each failure is reported
    // and leaves nothing behind.
    for (int skip = 0; skip < 12; ++skip) {
        ResultCode r;
        {
            // Fails a single allocation, unlike the 1000 used in the editing tests, so start-up
            // has to report the error even though later allocations would succeed.
            ScopedAllocationFailure fail(skip, 1);
            r = InitFlowEngine(nullptr);
        }
        if (r == kNoErr) {
            // Takes the globals down again, so that the next pass starts from nothing.
            TermFlowEngine();
            continue;
        }
        EXPECT_EQ(r, kMemFullErr);
        EXPECT_EQ(GetScreenPort(), nullptr);
        EXPECT_EQ(gFontSetTable, nullptr);
        EXPECT_EQ(GetSelectionPattern(), nullptr);
    }
    // Serves merely as a unique address to be handed back by GetEngineInstance; its value is not
    // used.
    int instance = 0;
    ASSERT_EQ(InitFlowEngine(&instance), kNoErr);
    EXPECT_EQ(GetEngineInstance(), &instance);
    ASSERT_NE(GetScreenPort(), nullptr);
    EXPECT_EQ(gCurrentPort, GetScreenPort());
    EXPECT_TRUE(GetScreenPort()->IsLocked());
    EXPECT_NE(GetOffscreenPort(), nullptr);
    EXPECT_NE(gFontSetTable, nullptr);
    EXPECT_NE(GetSelectionPattern(), nullptr);
    {
        // This engine draws to the screen port, so the inner block destroys it before
        // TermFlowEngine takes that port away.
        cFlowEngine engine(GetScreenPort(), 0, nullptr, kBlockNormal);
        cDataRef ref;
        ref.SetBuffer("abc", 3);
        ASSERT_EQ(engine.Replace(cTextRange(0, 0), cInsertSpec(ref, nullptr, nullptr)), kNoErr);
    }
    TermFlowEngine();
    EXPECT_EQ(GetEngineInstance(), nullptr);
    EXPECT_EQ(GetScreenPort(), nullptr);
    EXPECT_EQ(gCurrentPort, nullptr);
}

} // namespace
