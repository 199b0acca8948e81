/*
 * Lays out short texts holding floating boxes and checks where the boxes land and how far the
 * lines beside them are indented. The notation marks each float with a question mark; the helper
 * puts an element there, lays out all lines and then places the floats, since a float's position
 * depends on the lines and the lines' indents depend on the float. Rectangles are given as top,
 * left, bottom, right. Later cases cover clearing breaks, the text affected by a change, hit
 * testing, deletion, and text with no float.
 */
#include "engine/float_layout.h"

#include <gtest/gtest.h>

#include "engine/flavor_stream.h"
#include "tests/engine/layout_fixture.h"

namespace {

// A 20 x 30 box floats with its 4-pixel frame: 28 x 38.
class FloatTest : public LayoutTest {
  protected:
    std::unique_ptr<cFlowEngine> MakeWithFloats(const std::string& notation,
                                                std::uint8_t alignment, std::int32_t wrap = 200) {
        auto engine = Make(notation, wrap);
        const std::string text = Marked(notation);
        for (std::size_t i = 0; i < text.size(); ++i)
            if (text[i] == '?')
                SetElement(*engine, static_cast<std::uint32_t>(i),
                           new cTestElement(20, alignment, 30));
        EXPECT_EQ(engine->Lines().RecalcAll(), kNoErr);
        Place(*engine);
        return engine;
    }
    // As after an edit that changed only the first line.
    static bool Place(cFlowEngine& engine) {
        std::int32_t first = 0, last = 0;
        // Starts as true and is handed to PlaceFloats, so the result says whether placement left
        // the layout as it was. A second call on a settled layout must return true.
        bool unchanged = true;
        const cShortRect clip{0, 0, 1000, 1000};
        engine.Floats().PlaceFloats(&first, &last, 0, &clip, &unchanged);
        return unchanged;
    }
    static cEmbeddedElement* ElementAt(cFlowEngine& engine, std::uint32_t offset) {
        // The cast is unchecked: the offset must be one where MakeWithFloats put an element.
        return static_cast<cEmbeddedElement*>(engine.Runs().RunAt(offset, false, nullptr));
    }
    static std::int32_t LineTop(const cFlowEngine& engine, std::int32_t line) {
        cLongRect r;
        engine.Lines().Metrics().GetLineRect(line, true, &r, nullptr);
        return r.top;
    }
};

TEST_F(FloatTest, AFloatAtAParagraphStartNarrowsTheLinesBesideIt) {
    auto engine = MakeWithFloats("?aaa bbb ccc ddd eee fff ggg hhh", kAlignFloatLeft, 100);
    cEmbeddedElement* box = ElementAt(*engine, 0);
    // The placement includes the frame: 30 + 2 * 4 = 38 high and 20 + 2 * 4 = 28 wide. The bounds
    // checked next are the box inside it.
    EXPECT_EQ(box->GetPlacement(), (cLongRect{0, 0, 38, 28}));
    EXPECT_TRUE(EqualShortRect(box->GetBounds(), cShortRect{4, 4, 34, 24}));
    const cLineTable& lines = engine->Lines();
    ASSERT_GE(lines.LineCount(), 4);
    EXPECT_EQ(lines.Line(0).leftIndent, 28);
    EXPECT_EQ(lines.Line(1).leftIndent, 28);
    EXPECT_EQ(lines.Line(2).leftIndent, 28); // its top, 34, is above the float's bottom
    // Lines are 17 pixels high, so this one starts at 51, below the float's bottom at 38, and gets
    // the full width back.
    EXPECT_EQ(lines.Line(3).leftIndent, 0);
    EXPECT_TRUE(Place(*engine)); // placing again changes nothing
    ExpectSound(*engine);
    // A float on the right keeps room at the right instead.
    auto right = MakeWithFloats("?aaa bbb ccc", kAlignFloatRight, 100);
    // The left edge is the wrap width less the framed width, 100 - 28 = 72.
    EXPECT_EQ(ElementAt(*right, 0)->GetPlacement(), (cLongRect{0, 72, 38, 100}));
    EXPECT_EQ(right->Lines().Line(0).rightIndent, 28);
}

TEST_F(FloatTest, AFloatInsideALineGoesBelowIt) {
    auto engine = MakeWithFloats("abc ?def", kAlignFloatLeft);
    // Text already precedes the float on its line, so its top is that line's bottom, 17, and its
    // bottom is 17 + 38 = 55.
    EXPECT_EQ(ElementAt(*engine, 4)->GetPlacement(), (cLongRect{17, 0, 55, 28}));
}

TEST_F(FloatTest, FloatsWrittenTogetherStartTogetherSideBySide) {
    auto engine = MakeWithFloats("??abc", kAlignFloatLeft);
    EXPECT_EQ(ElementAt(*engine, 0)->GetPlacement(), (cLongRect{0, 0, 38, 28}));
    EXPECT_EQ(ElementAt(*engine, 1)->GetPlacement(), (cLongRect{0, 28, 38, 56}));
    // Both floats stand beside the first line, so their widths add up: 2 * 28 = 56.
    EXPECT_EQ(engine->Lines().Line(0).leftIndent, 56);
}

TEST_F(FloatTest, ClearingBreaksGoBelowTheFloatsOnTheirSide) {
    // In these notations "<" clears the left side, "^" both and ">" the right. With the only float
    // on the left, the last one moves nothing down, and its next line stays indented by 28.
    auto left = MakeWithFloats("?ab<cd", kAlignFloatLeft);
    EXPECT_GE(LineTop(*left, 1), 38);
    EXPECT_EQ(left->Lines().Line(1).leftIndent, 0);
    auto both = MakeWithFloats("?ab^cd", kAlignFloatLeft);
    EXPECT_GE(LineTop(*both, 1), 38);
    auto other = MakeWithFloats("?ab>cd", kAlignFloatLeft);
    EXPECT_LT(LineTop(*other, 1), 38);
    EXPECT_EQ(other->Lines().Line(1).leftIndent, 28);
}

TEST_F(FloatTest, AffectedBytesAndHitTesting) {
    auto engine = MakeWithFloats("?aaa bbb ccc ddd eee fff ggg hhh", kAlignFloatLeft, 100);
    // Removing the float re-lays the lines beside it: up to the end of the
    // line holding its bottom.
    const std::int32_t extra = engine->Floats().GetAffectedLines(0, 1, nullptr);
    const std::int32_t bottomLine = engine->Lines().Metrics().LineAtVertical(38);
    std::uint32_t length = 0;
    const std::uint32_t end = engine->Lines().GetLineBounds(bottomLine, &length) + length;
    // The result is a number of bytes counted from the end of the changed range, here 1, not a
    // number of lines.
    EXPECT_EQ(extra, static_cast<std::int32_t>(end - 1));
    cByteChangeRecord stays(kChangeAlignment, 0, kAlignFloatRight);
    // This range holds only plain text, so changing its alignment moves no float and affects
    // nothing further.
    EXPECT_EQ(engine->Floats().GetAffectedLines(2, 5, &stays), 0);
    cTextRange range;
    EXPECT_EQ(engine->Floats().FindFloatAt(cShortPoint{10, 10}, &range), ElementAt(*engine, 0));
    EXPECT_EQ(range, cTextRange(0, 1, 0, 1));
    // Row 50 is below the float's bottom at 38 and column 50 is right of its edge at 28.
    EXPECT_EQ(engine->Floats().FindFloatAt(cShortPoint{50, 50}, &range), nullptr);
    // Deleting it gives the lines their width back.
    cDataRef none;
    ASSERT_EQ(engine->Replace(cTextRange(0, 1), cInsertSpec(none, nullptr, nullptr)), kNoErr);
    for (std::int32_t i = 0; i < engine->Lines().LineCount(); ++i)
        EXPECT_EQ(engine->Lines().Line(i).leftIndent, 0);
    ExpectSound(*engine);
}

TEST_F(FloatTest, TextWithoutFloatsNeverPlaces) {
    auto engine = Make("abc def", 100);
    // The margins go in and out: without floats, left and right come back as passed, while the
    // height is reset to 0.
    std::int32_t left = 3, right = 4, height = 1;
    EXPECT_TRUE(engine->Floats().GetFloatMargins(0, &left, &right, &height));
    EXPECT_EQ(left, 3);
    EXPECT_EQ(right, 4);
    EXPECT_EQ(height, 0);
    EXPECT_EQ(engine->Floats().GetClearOffset(0, 17, 23), 0);
    EXPECT_TRUE(Place(*engine));
}

} // namespace
