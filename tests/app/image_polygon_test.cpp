// The polygon tool in a running image window: which presses make vertices,
// which end the polygon, and which polygons become hotspots.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/image_doc.h"
#include "elements/image_map.h"
#include "platform/prompts.h"
#include "toolbox/pstring.h"
#include "views/image_map_editor.h"
#include "views/image_view.h"
#include "tests/support/running_app.h"

namespace {

namespace fs = std::filesystem;

// Every box is dismissed at once and a file choice counts as cancelled, so no test here can stall
// waiting for a user.
struct NoBoxes : platform::PromptHook {
    platform::BoxAnswer AnswerBox(platform::BoxIcon, platform::BoxButtons buttons, const std::string&) override {
        return platform::DismissAnswer(buttons);
    }
    bool ChooseFile(const std::string&, std::string&) override { return false; }
    void Beep() override {}
};

// Handed to each PolygonPress as the longest gap for a repeat. Presses 50 apart fall within it,
// while the slow repeat at 1600 comes 550 after 1050 and falls outside.
constexpr std::uint32_t kDouble = 500;

// Horizontal comes first here, but cShortPoint takes the vertical first, so the tests swap the two
// when they build a point.
struct Press {
    std::int16_t h, v;
    std::uint32_t time;
};

struct PolygonCase {
    const char* title;
    int zoomCommand;  // 0: 100%
    std::vector<Press> presses;
    bool loseGrab;     // the tool changes after the presses
    bool stillDrawing; // before the grab is lost
    // Each point is written vertical first, so {10, 50} is 10 down and 50 across.
    std::vector<cShortPoint> points;  // the hotspot's, in picture coordinates; none: no hotspot
};

class ImagePolygon : public RunningAppTest {
protected:
    // Works on a copy of the fixture, so the original stays as it was. QUILLET_TEST_DATA must be
    // set, since its value goes straight into a path. A failed open shows up as a null doc_, which
    // each test asserts on before using it.
    void SetUp() override {
        StartApp(&boxes_, "quillet-polygon");
        fs::create_directory(home_ / "pictures");
        const fs::path file = home_ / "pictures" / "map_base.gif";
        fs::copy_file(fs::path(std::getenv("QUILLET_TEST_DATA")) / "images" / "map_base.gif", file);
        Str255 spec;
        PStringAssignC(spec, file.c_str());
        doc_ = dynamic_cast<PImageDoc*>(app_->OpenImage(spec, nullptr, true));
    }
    // The application was given a pointer to boxes_, so it is stopped here, while that member
    // still exists.
    void TearDown() override { StopApp(); }

    NoBoxes boxes_;
    PImageDoc* doc_ = nullptr;
};

// The picture sits 10 pixels in from the view's corner.
TEST_F(ImagePolygon, PressesMakeVerticesUntilARepeatedPress) {
    // A press at (60, 20) is stored as v 20 - 10 = 10, h 60 - 10 = 50. At 200% the inset stays 10
    // and the rest is halved: h 110 gives (110 - 10) / 2 = 50. A repeat may be slightly off, as
    // (41, 51) after (40, 50) shows, and it adds no vertex of its own.
    const std::vector<PolygonCase> cases = {
        {"a quick press on the last vertex ends a triangle", 0,
         {{20, 20, 1000}, {60, 20, 1050}, {40, 50, 1100}, {41, 51, 1150}}, false, false,
         {{10, 10}, {10, 50}, {40, 30}}},
        {"two vertices are discarded", 0, {{20, 20, 1000}, {60, 20, 1050}, {60, 20, 1100}}, false, false, {}},
        {"a slow repeat is another vertex", 0,
         {{20, 20, 1000}, {60, 20, 1050}, {60, 20, 1600}, {40, 50, 1650}}, true, true,
         {{10, 10}, {10, 50}, {10, 50}, {40, 30}}},
        {"a quick press 3 pixels off is another vertex", 0,
         {{20, 20, 1000}, {60, 20, 1050}, {63, 23, 1100}, {63, 23, 1150}}, false, false,
         {{10, 10}, {10, 50}, {13, 53}}},
        {"a lost grab ends the polygon with its vertices", 0,
         {{20, 20, 1000}, {60, 20, 1050}, {40, 50, 1100}}, true, true, {{10, 10}, {10, 50}, {40, 30}}},
        {"vertices on one line enclose nothing", 0,
         {{20, 20, 1000}, {40, 20, 1050}, {60, 20, 1100}, {60, 20, 1150}}, false, false, {}},
        {"at 200% the vertices are stored unzoomed", kImageZoomFirst + 4,
         {{30, 30, 1000}, {110, 30, 1050}, {70, 90, 1100}, {70, 90, 1150}}, false, false,
         {{10, 10}, {10, 50}, {40, 30}}},
    };
    ASSERT_NE(doc_, nullptr);
    ImageView* view = doc_->View();
    cImageMapEditor* editor = view->Editor();
    ASSERT_NE(editor, nullptr);
    for (const PolygonCase& c : cases) {
        SCOPED_TRACE(c.title);
        cImageMap empty;
        // All cases share one document, so the previous hotspot has to go or the count below would
        // include it.
        ASSERT_EQ(view->SetImageMap(&empty, true), kNoErr);
        // Zoom is set for every case, because it would otherwise carry over from the one before.
        ASSERT_TRUE(view->DoCommand(c.zoomCommand ? c.zoomCommand : kImageZoomFirst + 2, 0));
        // Needed each time, since a finished hotspot switches the view back to the pointer tool.
        ASSERT_TRUE(view->DoCommand(kPolygonTool, 0));
        for (const Press& p : c.presses) editor->PolygonPress(cShortPoint{p.v, p.h}, p.time, kDouble);
        EXPECT_EQ(editor->DrawingPolygon(), c.stillDrawing);
        if (c.loseGrab) {
            // Choosing another tool ends the polygon but keeps its vertices, so three presses
            // without a repeat still give a hotspot.
            ASSERT_TRUE(view->DoCommand(kImagePointerTool, 0));
        }
        EXPECT_FALSE(editor->DrawingPolygon());
        const cImageMap* map = view->GetImageMap();
        // A view without a map counts as having no hotspots.
        const std::int32_t count = map ? map->Count() : 0;
        if (c.points.empty()) {
            EXPECT_EQ(count, 0);
            EXPECT_EQ(view->Tool(), c.loseGrab ? static_cast<std::int32_t>(kImagePointerTool) : static_cast<std::int32_t>(kPolygonTool));
            continue;
        }
        // Must hold before Area(0) is read; a failed assertion leaves the whole test, not just
        // this case.
        ASSERT_EQ(count, 1);
        const cImageMapArea& area = map->Area(0);
        EXPECT_EQ(area.shape, kAreaPolygon);
        EXPECT_TRUE(area.selected);
        EXPECT_EQ(view->Tool(), kImagePointerTool);
        cPointList points;
        ASSERT_EQ(area.GetPoints(points), kNoErr);
        // Equal sizes keep the loop's index within c.points.
        ASSERT_EQ(points.Count(), static_cast<std::int32_t>(c.points.size()));
        for (std::int32_t i = 0; i < points.Count(); ++i) {
            EXPECT_EQ(points.Point(i).v, c.points[i].v) << i;
            EXPECT_EQ(points.Point(i).h, c.points[i].h) << i;
        }
    }
}

// A real double click reports its second press twice; the press after the
// one that ended the polygon starts no new polygon.
TEST_F(ImagePolygon, ADoubleClicksSecondPressStartsNothing) {
    ASSERT_NE(doc_, nullptr);
    ImageView* view = doc_->View();
    cImageMapEditor* editor = view->Editor();
    ASSERT_TRUE(view->DoCommand(kPolygonTool, 0));
    // Three collinear vertices: the polygon is discarded and the tool stays.
    for (const Press& p : std::vector<Press>{{20, 20, 1000}, {40, 20, 1050}, {60, 20, 1100}, {60, 20, 1150},
                                             {60, 20, 1150}})
        editor->PolygonPress(cShortPoint{p.v, p.h}, p.time, kDouble);
    EXPECT_FALSE(editor->DrawingPolygon());
    // This comes 850 after the last press and no tool command was sent in between, so it also
    // shows that the polygon tool is still selected.
    editor->PolygonPress(cShortPoint{30, 80}, 2000, kDouble);
    EXPECT_TRUE(editor->DrawingPolygon());
}

}  // namespace
