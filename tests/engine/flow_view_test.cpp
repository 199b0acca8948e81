#include "engine/flow_view.h"

#include <gtest/gtest.h>

#include "engine/background_tiler.h"
#include "engine/flow_engine.h"
#include "toolbox/input.h"

namespace {

std::uint32_t gNow = 0;
std::uint32_t Clock() {
    return gNow;
}

// A view 100 wide and 100 high at (0, 0) over 50 lines of 16 pixels and a
// wrap width of 300.
class ViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetMillisecondClock(Clock);
        gNow = 1000;
        cLineHeightTable& metrics = view().Metrics();
        for (int i = 0; i < 50; ++i)
            ASSERT_EQ(metrics.InsertLine(-1, cLineMetrics{16, 0, 12}), kNoErr);
        metrics.SetLimits(0, 300);
        view().SetViewRect(cShortRect{0, 0, 100, 100});
    }
    void TearDown() override { SetMillisecondClock(nullptr); }
    cFlowView& view() { return *engine.View(); }
    cFlowEngine engine{nullptr, 0, nullptr, 0};
};

} // namespace

TEST(MetricsDelta, TheBottomLeadsWhenItMoved) {
    cSavedMetrics saved;
    saved.bottom = 100;
    saved.totalHeight = 80;
    const struct {
        std::int32_t bottom, total, delta;
    } cases[] = {
        {100, 96, 16},  // bottom unchanged: the lines' change
        {120, 96, 20},  // grew: the larger
        {110, 96, 16},
        {90, 64, -16},  // shrank: the smaller
        {70, 72, -30},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MetricsDelta(saved, c.bottom, c.total), c.delta) << c.bottom << "," << c.total;
}

TEST_F(ViewTest, ScrollDeltasStayInsideTheContent) {
    EXPECT_EQ(view().GetContentHeight(), 800);
    EXPECT_EQ(view().GetContentWidth(), 300);
    cLongPoint delta{-5000, -5000}; // v, h: further down and right than there is
    view().ClampScrollDelta(&delta);
    EXPECT_EQ(delta.v, -700);
    EXPECT_EQ(delta.h, -200);
    delta = {50, 50}; // up and left at the top-left: nothing
    view().ClampScrollDelta(&delta);
    EXPECT_EQ(delta.v, 0);
    EXPECT_EQ(delta.h, 0);

    cLongPoint down{-5000, 0};
    EXPECT_TRUE(view().ScrollBy(&down));
    EXPECT_EQ(view().Metrics().GetScroll().v, 700);
    EXPECT_TRUE(view().ElementsPending());
    EXPECT_TRUE(view().FloatsPending());
    cLongPoint none{-16, 0};
    EXPECT_FALSE(view().ScrollBy(&none)); // at the bottom
}

TEST_F(ViewTest, AViewScrolledToTheBottomScrollsBackWhenTheTextShrinks) {
    cLongPoint down{-700, 0};
    view().ScrollBy(&down);
    view().Metrics().DeleteLines(10, 30); // 20 lines left: 320 pixels
    EXPECT_TRUE(view().PinScroll());
    EXPECT_EQ(view().Metrics().GetScroll().v, 220);
    EXPECT_FALSE(view().PinScroll());
    view().Metrics().DeleteLines(0, 19);
    EXPECT_TRUE(view().PinScroll());
    EXPECT_EQ(view().Metrics().GetScroll().v, 0); // never above the top
}

TEST_F(ViewTest, AutoScrollStepsSixteenPixelsAndSlowlyNearTheEdge) {
    cLongPoint delta;
    cShortPoint inside{50, 50};
    EXPECT_FALSE(view().AutoScrollDelta(&inside, 0, &delta));

    // Far below: a step at every poll, content up, the point pinned.
    cShortPoint far{200, 50};
    EXPECT_TRUE(view().AutoScrollDelta(&far, gNow, &delta));
    EXPECT_EQ(delta.v, -16);
    EXPECT_EQ(delta.h, 0);
    EXPECT_EQ(far.v, 99);

    // Within 30 pixels: the first step at once (start tick 0), then at most
    // one per 50 ms.
    cShortPoint near{110, 50};
    EXPECT_TRUE(view().AutoScrollDelta(&near, 0, &delta));
    EXPECT_EQ(delta.v, -16);
    near = {110, 50};
    EXPECT_FALSE(view().AutoScrollDelta(&near, gNow - 49, &delta));
    EXPECT_EQ(near.v, 99);
    near = {110, 50};
    EXPECT_TRUE(view().AutoScrollDelta(&near, gNow - 50, &delta));

    // Above the top and left of the view at the top-left: clamped to nothing.
    cShortPoint above{-40, -40};
    EXPECT_FALSE(view().AutoScrollDelta(&above, 0, &delta));
    EXPECT_EQ(above.v, 0);
    EXPECT_EQ(above.h, 0);
    // Right of the view: content moves left.
    cShortPoint right{50, 300};
    EXPECT_TRUE(view().AutoScrollDelta(&right, 0, &delta));
    EXPECT_EQ(delta.h, -16);
}

TEST_F(ViewTest, BackgroundComesFromTheViewThenTheSourceThenWhite) {
    cRgbColor color;
    view().GetBackground(&color);
    EXPECT_EQ(color, kWhiteColor);
    cBackgroundTiler tiler(&view().Metrics());
    tiler.SetBackColor(kBlackColor);
    view().SetBackgroundSource(&tiler);
    view().GetBackground(&color);
    EXPECT_EQ(color, kBlackColor);
    const cRgbColor grey{0xC000, 0xC000, 0xC000};
    view().SetBackColor(&grey);
    EXPECT_TRUE(view().GetBackColor(&color));
    EXPECT_EQ(color, grey);
    view().GetBackground(&color);
    EXPECT_EQ(color, grey);
    view().SetBackColor(&kUnsetColor);
    EXPECT_FALSE(view().GetBackColor(&color));
}

TEST_F(ViewTest, SuspendedUpdatesLowerTheCounterAndTheHiliteTogether) {
    EXPECT_TRUE(UpdatesEnabled());
    view().SuspendUpdates();
    EXPECT_FALSE(UpdatesEnabled());
    EXPECT_EQ(engine.Selection().Suspension(), -1);
    cLongPoint down{-16, 0};
    EXPECT_TRUE(view().ScrollBy(&down)); // the scroll moves; nothing is drawn
    view().ResumeUpdates();
    EXPECT_TRUE(UpdatesEnabled());
    EXPECT_EQ(engine.Selection().Suspension(), 0);
}

TEST_F(ViewTest, TheCursorIsTheEditCursorInTheTextAndTheArrowLeftOfIt) {
    view().Metrics().SetViewOffset(cShortRect{0, 10, 0, 0});
    const struct {
        cShortPoint point; // v, h
        bool preview;
        bool set;
        platform::CursorId cursor;
    } cases[] = {
        {{50, 50}, false, true, kEditCursor},
        {{50, 5}, false, true, kLeftMarginCursor},
        {{150, 50}, false, false, platform::kCursorNone}, // outside the view
        {{50, 50}, true, false, platform::kCursorNone},   // preview: no edit cursor
    };
    for (const auto& c : cases) {
        platform::SetCursor(platform::kCursorNone);
        SetPreviewMode(c.preview);
        EXPECT_EQ(engine.AdjustCursor(c.point, 0), c.set) << c.point.h;
        EXPECT_EQ(platform::CurrentCursor(), c.cursor) << c.point.h;
        EXPECT_EQ(GetHoverObject(), nullptr);
    }
    SetPreviewMode(false);
    platform::SetCursor(platform::kCursorNone);
}
