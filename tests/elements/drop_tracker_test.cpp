// The drop tracker over a laid-out engine drawing into a memory surface:
// where a drag may drop, and the drop caret that drawing again removes.
#include "elements/drop_tracker.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/flow_engine.h"
#include "engine/flow_selection.h"
#include "engine/flow_view.h"
#include "engine/line_table.h"
#include "platform/drag.h"
#include "tests/engine/layout_fixture.h"
#include "tests/support/engine_text.h"

namespace {

// The layout fixture's port, 400 by 200.
constexpr int kWidth = 400;
constexpr int kHeight = 200;

// Lays out one-line engines on the port of the layout fixture and compares its pixels. It owns the
// engines, the drop data and the drag, because the tests work with plain references to them.
class DropTrackerTest : public LayoutTest {
  protected:
    // The engines draw through the port of the base fixture, so they have to go before the base
    // takes it down.
    void TearDown() override {
        engines_.clear();
        LayoutTest::TearDown();
    }

    // Makes an engine that is ready for hit testing. The limits and the wrapping are set before
    // the lines are recalculated, since the layout depends on both; the view then covers the whole
    // port.
    cFlowEngine& Engine(const char* text, std::uint8_t flags = 0) {
        engines_.push_back(std::make_unique<cFlowEngine>(&mp_.port, flags, nullptr, kBlockNormal));
        cFlowEngine& engine = *engines_.back();
        PutEngineText(engine, text);
        engine.Lines().Metrics().SetLimits(0, kWidth);
        engine.Lines().SetWrap(false);
        static_cast<void>(engine.Lines().RecalcAll());
        engine.View()->SetViewRect(cShortRect{0, 0, kHeight, kWidth});
        return engine;
    }

    // A point in the middle of the line, just right of the position.
    cShortPoint PointAt(cFlowEngine& engine, std::uint32_t offset) {
        // Half the line height is added so that the point falls inside the line, and one unit to
        // the right keeps it off the boundary: a line at v 0 with height 12 gives v 6.
        cShortPoint at;
        std::int32_t height = 0;
        engine.PositionToPoint(offset, 0, &at, &height);
        return cShortPoint{static_cast<std::int16_t>(at.v + height / 2), static_cast<std::int16_t>(at.h + 1)};
    }

    // Takes all 80,000 pixels row by row, so that two snapshots can be compared as a whole.
    std::vector<std::uint32_t> Pixels() const {
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) pixels.push_back(mp_.Pixel(x, y));
        return pixels;
    }

    // A receiving drag reference over a drop of these formats.
    cDragRef& Drop(std::vector<std::pair<std::string, std::string>> formats) {
        // The references from an earlier call end here, since both the data and the drag are
        // replaced.
        data_ = platform::MakeForeignDrop(std::move(formats), kDropCopy);
        drag_ = std::make_unique<cDragRef>(nullptr, nullptr, nullptr, nullptr);
        static_cast<void>(drag_->NotifyEnter(data_.get()));  // no callback: no effect
        return *drag_;
    }

    // Held by pointer so that an engine stays where it is when the vector grows for a second one.
    std::vector<std::unique_ptr<cFlowEngine>> engines_;
    std::unique_ptr<platform::DropData> data_;
    std::unique_ptr<cDragRef> drag_;
};

TEST_F(DropTrackerTest, CaretFollowsThePointerAndLeavesNoTrace) {
    cFlowEngine& engine = Engine("hello world");
    engine.SetSelection(cTextRange(0, 0));
    engine.Selection().SetActive(true, false);
    cDragRef& drag = Drop({{"text/plain", "x"}});
    // Taken after the selection became active, so whatever that draws is part of the picture to
    // return to.
    const std::vector<std::uint32_t> before = Pixels();
    {
        cDropTracker tracker(&drag, &engine, nullptr, nullptr, cTextRange());
        // The enter message alone finds no target; the caret waits for the first in-window
        // message.
        EXPECT_FALSE(tracker.Track(kTrackEnter));
        drag.SetDropPoint(PointAt(engine, 6));
        ASSERT_TRUE(tracker.Track(kTrackInWindow));
        EXPECT_EQ(tracker.TargetEngine(), &engine);
        EXPECT_EQ(tracker.DropCaret().offset, 6u);
        EXPECT_FALSE(tracker.EnteredElsewhere());
        EXPECT_NE(Pixels(), before);  // the bar is drawn

        drag.SetDropPoint(PointAt(engine, 2));
        ASSERT_TRUE(tracker.Track(kTrackInWindow));
        EXPECT_EQ(tracker.DropCaret().offset, 2u);
        // With a height of 200 this is v 240, outside the view, so target and caret must both be
        // given up and the pixels restored.
        drag.SetDropPoint(cShortPoint{static_cast<std::int16_t>(kHeight + 40), 10});  // below the view
        EXPECT_FALSE(tracker.Track(kTrackInWindow));
        EXPECT_EQ(tracker.TargetEngine(), nullptr);
        EXPECT_EQ(tracker.DropCaret().offset, cDropTracker::kNoDropCaret);
        EXPECT_EQ(Pixels(), before);

        // Shows the caret once more so that the destructor has one to remove at the end of the
        // block.
        drag.SetDropPoint(PointAt(engine, 4));
        ASSERT_TRUE(tracker.Track(kTrackInWindow));
    }
    EXPECT_EQ(Pixels(), before);  // the tracker's end removes its caret
}

TEST_F(DropTrackerTest, NoTargetOnTheDraggedSelectionOrWhereTheEngineRefuses) {
    cFlowEngine& engine = Engine("hello world");
    cFlowEngine& field = Engine("field", kEnginePlainText);
    // Its address alone matters: it stands for the host that the drag came from.
    int host = 0;
    struct Case {
        const char* name;
        cFlowEngine* engine;
        std::vector<std::pair<std::string, std::string>> formats;
        void* sourceHost;
        cTextRange selection;
        std::uint32_t offset;
        bool target;
        std::uint32_t flags;
    } cases[] = {
        {"onto the dragged range", &engine, {{"text/plain", "x"}}, &host, cTextRange(0, 5), 3, false, 0},
        {"at its end", &engine, {{"text/plain", "x"}}, &host, cTextRange(0, 5), 5, false, 0},
        {"beyond it", &engine, {{"text/plain", "x"}}, &host, cTextRange(0, 5), 8, true, 0},
        {"from elsewhere onto the selection", &engine, {{"text/plain", "x"}}, nullptr, cTextRange(0, 5), 3, false,
         kDropInSelection},
        {"a picture into a form field", &field, {{"image/png", "png"}}, nullptr, cTextRange(0, 0), 2, false, 0},
        {"text into a form field", &field, {{"text/plain", "x"}}, nullptr, cTextRange(0, 0), 2, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.engine->SetSelection(c.selection);
        cDragRef& drag = Drop(c.formats);
        // A drag with a source host also names the engine as its source, which makes the selection
        // the dragged range. That range refuses drops up to and including its end, so 3 and 5 fail
        // and 8 succeeds.
        cDropTracker tracker(&drag, c.engine, c.sourceHost, c.sourceHost ? c.engine : nullptr, c.selection);
        cEmbeddedElement* element = nullptr;
        cFlowEngine* found = nullptr;
        cTextPos position;
        // A start value that no row expects, so the check also shows that the flags are written
        // when the position is refused.
        std::uint32_t flags = 99;
        EXPECT_EQ(tracker.FindDropPosition(PointAt(*c.engine, c.offset), &element, &found, &position, &flags),
                  c.target);
        EXPECT_EQ(flags, c.flags);
        // On refusal the engine comes back null, not left at the one under the pointer.
        EXPECT_EQ(found, c.target ? c.engine : nullptr);
    }
}

TEST_F(DropTrackerTest, InsertionCaretHidesUnderTheDropCaret) {
    cFlowEngine& engine = Engine("hello world");
    // The insertion caret is at 6, the same place as the first drop caret, so the two would be
    // drawn over each other.
    engine.SetSelection(cTextRange(6, 6));
    engine.Selection().SetActive(true, false);
    engine.Selection().SetHiliteState(kHiliteShown);
    cDragRef& drag = Drop({{"text/plain", "x"}});
    cDropTracker tracker(&drag, &engine, nullptr, nullptr, cTextRange());
    drag.SetDropPoint(PointAt(engine, 6));
    ASSERT_TRUE(tracker.Track(kTrackInWindow));
    EXPECT_EQ(engine.Selection().HiliteState(), kHiliteOff);
    drag.SetDropPoint(PointAt(engine, 2));
    ASSERT_TRUE(tracker.Track(kTrackInWindow));
    // The drop caret has moved away to 2, so the insertion caret is shown again.
    EXPECT_EQ(engine.Selection().HiliteState(), kHiliteShown);
    // A leave ends the tracking, and the drop caret goes without the tracker being destroyed.
    tracker.Track(kTrackLeave);
    EXPECT_EQ(tracker.DropCaret().offset, cDropTracker::kNoDropCaret);
}

}  // namespace
