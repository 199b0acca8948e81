// Scrolling places only the elements near the view: whatever the scrolls,
// every element must end up with the bounds a placement over the whole
// text gives it (none when it is out of sight).
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "engine/embedded_element.h"
#include "engine/flow_view.h"
#include "engine/run_table.h"
#include "tests/views/page_fixture.h"

namespace {

using ElementPlacing = WindowPageFixture;

TEST_F(ElementPlacing, ScrollsLeaveEveryElementWhereAWholePlacementPutsIt) {
    std::string html = "<HTML><BODY>";
    for (int i = 0; i < 120; ++i)
        html += "<P>line " + std::to_string(i) + " <IMG SRC=\"x.gif\" WIDTH=12 HEIGHT=" +
                std::to_string(8 + i % 30) + "> end";
    html += "</BODY></HTML>";
    Load(html, 0);
    view.FocusDraw();
    cFlowView& flow = *view.Engine()->View();
    std::vector<cEmbeddedElement*> elements;
    const cRunTable& runs = view.Engine()->Runs();
    for (std::int32_t i = 0; i < runs.Count(); ++i)
        if (auto* element = dynamic_cast<cEmbeddedElement*>(runs.ObjectAt(i))) elements.push_back(element);
    ASSERT_EQ(elements.size(), 120u);
    auto bounds = [&] {
        std::vector<std::tuple<int, int, int, int>> out;
        for (const cEmbeddedElement* e : elements) {
            const cShortRect& b = e->GetBounds();
            out.emplace_back(b.top, b.left, b.bottom, b.right);
        }
        return out;
    };
    // Down by pages and lines, up by more than a view (a gap between the
    // two views), far both ways, and an edit between scrolls.
    const std::int32_t steps[] = {-150, -150, -16, 420, -1000, 600, -5000, 5000, -300, -90, 45};
    int n = 0;
    for (const std::int32_t step : steps) {
        SCOPED_TRACE(step);
        cLongPoint delta{step, 0};
        flow.ScrollBy(&delta);
        if (++n == 6) {
            view.Engine()->SetSelection(cTextRange(20, 20), true);
            view.CharacterTyped('x', 0);
            view.FocusDraw();
        }
        // As the redraw of the uncovered part places them.
        if (flow.ElementsPending()) flow.PlaceInlineElements(0);
        ASSERT_FALSE(flow.ElementsPending());
        const auto placed = bounds();
        flow.SetPending(false);
        flow.PlaceInlineElements(0);
        EXPECT_EQ(placed, bounds());
    }
}

}  // namespace
