// Lines after edits: only the touched lines are laid out again, and the
// result is always the one a full layout of the same text gives.
#include <gtest/gtest.h>

#include <random>

#include "engine/flavor_stream.h"
#include "engine/float_layout.h"
#include "tests/engine/layout_fixture.h"
#include "toolbox/memory.h"
#include "toolbox/stream.h"

namespace {

void Type(cFlowEngine& engine, std::uint32_t at, const std::string& notation,
          std::uint32_t removed = 0) {
    const std::string text = Marked(notation);
    cDataRef ref;
    ref.SetBuffer(text.data(), static_cast<std::int32_t>(text.size()));
    ASSERT_EQ(engine.Replace(cTextRange(at, at + removed), cInsertSpec(ref, nullptr, nullptr)),
              kNoErr);
}

void PutElement(cFlowEngine& engine, std::uint32_t at, cTestElement* element) {
    cRunsWriter single(element);
    ASSERT_EQ(engine.Replace(cTextRange(at, at), cInsertSpec(&single)), kNoErr);
}

std::string Ends(const cFlowEngine& engine) {
    std::string out;
    for (std::int32_t i = 0; i < engine.Lines().LineCount(); ++i)
        out += (i ? " " : "") + std::to_string(engine.Lines().Line(i).end);
    return out;
}

TEST_F(LayoutTest, TypingAndDeletingMoveWordsBetweenLines) {
    auto engine = Make("aaaa bbbb cccc", 80); // 10 characters a line
    EXPECT_EQ(Ends(*engine), "10 14");
    // Typing at the end of the first line's last word moves it down.
    Type(*engine, 9, "xx");
    EXPECT_EQ(Ends(*engine), "5 12 16");
    ExpectSound(*engine);
    // Deleting there pulls it up again.
    Type(*engine, 9, "", 2);
    EXPECT_EQ(Ends(*engine), "10 14");
    // Deleting at the start of the second line pulls its word up into the
    // first.
    Type(*engine, 5, "", 5);
    EXPECT_EQ(Ends(*engine), "9");
    ExpectSound(*engine);
}

TEST_F(LayoutTest, ATrailingMarkHasAnEmptyLineAfterIt) {
    auto engine = Make("ab", 600);
    Type(*engine, 2, "|");
    EXPECT_EQ(Ends(*engine), "3 3");
    Type(*engine, 2, "", 1);
    EXPECT_EQ(Ends(*engine), "2");
    ExpectSound(*engine);
}

TEST_F(LayoutTest, TypingInsideAParagraphLaysOutTwoLines) {
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "word" + std::to_string(i) + ' ';
    auto engine = Make(text + "|" + text + "|" + text, 200);
    const std::int32_t before = engine->Lines().LineCount();
    const std::uint32_t at = static_cast<std::uint32_t>(text.size() + 1 + 22);
    Type(*engine, at, "x");
    EXPECT_EQ(engine->Lines().LinesLaidOut(), 2);
    EXPECT_EQ(engine->Lines().LineCount(), before);
    ExpectSound(*engine);
}

TEST_F(LayoutTest, SuspendedLinesFollowTheTextAndLayOutLater) {
    auto engine = Make("aaaa bbbb cccc", 80);
    engine->Lines().Suspend();
    Type(*engine, 0, "xx ");
    Type(*engine, 17, "|dd");
    engine->Lines().Resume();
    EXPECT_EQ(engine->Lines().RecalcAll(), kNoErr);
    EXPECT_EQ(Ends(*engine), "8 18 20");
    ExpectSound(*engine);
}

TEST_F(LayoutTest, OutOfMemoryStillCoversTheText) {
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "abcd ";
    int failures = 0;
    for (int skip = 0; skip < 4; ++skip) {
        auto engine = Make("", 80);
        cDataRef ref;
        ref.SetBuffer(text.data(), static_cast<std::int32_t>(text.size()));
        engine->Lines().Suspend();
        ASSERT_EQ(engine->Replace(cTextRange(0, 0), cInsertSpec(ref, nullptr, nullptr)), kNoErr);
        engine->Lines().Resume();
        ResultCode r;
        {
            ScopedAllocationFailure failing(skip, -1);
            r = engine->Lines().RecalcAll();
        }
        if (r == kMemFullErr) ++failures;
        // Every offset still belongs to a line.
        const cLineTable& lines = engine->Lines();
        ASSERT_GT(lines.LineCount(), 0);
        EXPECT_EQ(lines.Line(lines.LineCount() - 1).end, text.size());
        EXPECT_EQ(lines.Metrics().LineCount(), lines.LineCount());
        EXPECT_EQ(engine->Lines().RecalcAll(), kNoErr);
        ExpectSound(*engine);
    }
    EXPECT_GT(failures, 0);
}

TEST_F(LayoutTest, WidestLineFollowsEdits) {
    auto engine = Make("ab|abcdef|abc", 600);
    EXPECT_EQ(engine->Lines().GetWidestLine(), 48);
    Type(*engine, 3, "", 6);  // the widest line goes
    EXPECT_EQ(engine->Lines().GetWidestLine(), 24);
    Type(*engine, 0, "xxxxxxxx");
    EXPECT_EQ(engine->Lines().GetWidestLine(), 80);
}

void Kind(cFlowEngine& engine, std::uint32_t at, std::int8_t kind) {
    cBlockFormat f;
    InitBlockFormat(&f, kFormatKind);
    SetBlockFormatKind(&f, kind);
    if (kind == kBlockListItem) f.containerKind = kBlockBulletList;
    ASSERT_EQ(engine.SetBlockFormat(cTextRange(at, at), f), kNoErr);
}

// When two lists join, the paragraphs before the second one's first item
// move into the first list, whose end, far from the edit, now gets the
// spacing below an outer block.
TEST_F(LayoutTest, JoiningListsMovesTheOuterBlockEnd) {
    for (const bool paste : {false, true}) {
        SCOPED_TRACE(paste ? "pasting an item over the block between them" : "deleting it");
        // An item, a preformatted paragraph, then a list whose first two
        // paragraphs come before its first item; the second one ends in a
        // line break.
        auto engine = Make("a|pp|ii|zz", 40);
        for (const std::uint32_t at : {0u, 5u})
            Kind(*engine, at, kBlockListItem);
        Kind(*engine, 2, kBlockPreformatted);
        Type(*engine, 5, "nn nn nn|hh/");
        Kind(*engine, 5, kBlockNormal);
        Kind(*engine, 14, kBlockHeading2);
        Kind(*engine, 17, kBlockListItem);
        if (paste) {
            cMemoryStream memory;
            cRunsWriter scrap(&memory);
            ASSERT_EQ(
                engine->CopyRange(cTextRange(0, 2), scrap, kWantText | kWantRuns | kWantBlocks, 0),
                kNoErr);
            cRunsWriter reader(&memory);
            ASSERT_EQ(engine->Replace(cTextRange(2, 5), cInsertSpec(&reader)), kNoErr);
            cRunsWriter(&memory).DiscardRuns();
        } else {
            Type(*engine, 1, "", 3);
        }
        const std::string incremental = Dump(*engine);
        ASSERT_EQ(engine->Lines().RecalcAll(), kNoErr);
        EXPECT_EQ(incremental, Dump(*engine));
    }
}

// Random sessions: after every edit the lines laid out incrementally (then
// the floats placed, as the view does after an edit) equal a full layout of
// the same text followed by the same float placement.
class LineProperty : public LayoutTest {
  protected:
    void Session(bool floats, int rounds, int steps, unsigned seed) {
        std::mt19937 rng(seed);
        const cShortRect clip{0, 0, 2000, 2000};
        const char* pieces[] = {"a", "bb ", "ccc", " ", "dddd ", "|", "/", "\t", "eeeee", "  "};
        for (int round = 0; round < rounds; ++round) {
            const std::int32_t wrap = std::uniform_int_distribution<int>(3, 25)(rng) * 8;
            auto engine = Make("", wrap);
            for (int step = 0; step < steps; ++step) {
                const std::uint32_t total = engine->Text().Length();
                const int op = std::uniform_int_distribution<int>(0, 9)(rng);
                const std::uint32_t at =
                    std::uniform_int_distribution<std::uint32_t>(0, total)(rng);
                const std::string before = Dump(*engine);
                std::string what = "at " + std::to_string(at);
                if (op <= 4) {
                    std::string text;
                    const int n = std::uniform_int_distribution<int>(1, 4)(rng);
                    for (int k = 0; k < n; ++k)
                        text += pieces[std::uniform_int_distribution<int>(0, 9)(rng)];
                    Type(*engine, at, text);
                } else if (op <= 6) {
                    const std::uint32_t n = std::min<std::uint32_t>(
                        total - at, std::uniform_int_distribution<std::uint32_t>(1, 12)(rng));
                    what += " delete " + std::to_string(n);
                    Type(*engine, at, "", n);
                } else if (op == 7) {
                    const int kind = std::uniform_int_distribution<int>(0, floats ? 3 : 1)(rng);
                    const std::uint8_t alignment =
                        kind == 2 ? kAlignFloatLeft : kind == 3 ? kAlignFloatRight : kAlignBottom;
                    const std::uint32_t flags = kind == 1 ? std::uint32_t{kRunOwnLine} : 0u;
                    const float width =
                        static_cast<float>(std::uniform_int_distribution<int>(1, 12)(rng) * 8);
                    const std::int32_t height = std::uniform_int_distribution<int>(4, 40)(rng);
                    PutElement(*engine, at, new cTestElement(width, alignment, height, flags));
                } else if (op == 8) {
                    cBlockFormat f;
                    InitBlockFormat(&f, kFormatKind);
                    const std::int8_t kinds[] = {kBlockNormal, kBlockPreformatted,
                                                 kBlockHeading2, kBlockListItem};
                    const std::int8_t kind = kinds[std::uniform_int_distribution<int>(0, 3)(rng)];
                    SetBlockFormatKind(&f, kind);
                    if (kind == kBlockListItem) f.containerKind = kBlockBulletList;
                    ASSERT_EQ(engine->SetBlockFormat(cTextRange(at, at), f), kNoErr);
                } else {
                    cStyleChangeRecord bold(kChangeFace, kFaceAddBits);
                    bold.Style().SetStyleBits(kStyleB);
                    const std::uint32_t n = std::min<std::uint32_t>(total - at, 6);
                    ASSERT_EQ(engine->ApplyChange(cTextRange(at, at + n), bold), kNoErr);
                }
                std::int32_t first = 0, last = engine->Lines().LineCount() - 1;
                bool unchanged = true;
                engine->Floats().PlaceFloats(&first, &last, 0, &clip, &unchanged);
                const std::string incremental = Dump(*engine);
                const char* why = "";
                ASSERT_TRUE(CheckInvariants(*engine, true, &why)) << why;
                ASSERT_EQ(engine->Lines().RecalcAll(), kNoErr);
                engine->Floats().PlaceFloats(&first, &last, 0, &clip, &unchanged);
                ASSERT_EQ(incremental, Dump(*engine))
                    << "round " << round << " step " << step << " op " << op << " wrap "
                    << wrap << ' ' << what << "\nbefore " << before;
            }
        }
    }
};

// Seeds that found stale spacing below the end of a list that joined the
// next one: 10, by a block format; 37, by a deletion.
TEST_F(LineProperty, IncrementalEqualsFullWithoutFloats) {
    for (const unsigned seed : {3u, 10u, 37u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Session(false, 40, 120, seed);
    }
}

// Seeds that found stale lines: 5, a line that reached down to a float
// which then moved away; 13, a line laid out beside a float's old place and
// then moved by the lines inserted above it; 18, stale spacing above a lone
// mark whose following paragraph was deleted.
TEST_F(LineProperty, IncrementalEqualsFullWithFloats) {
    for (const unsigned seed : {5u, 13u, 18u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Session(true, 40, 120, seed);
    }
}

} // namespace
