// The frame-set miniature: where each frame lands, what the selection does
// and what is painted, on frame sets opened in the running program.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdio>

#include <string>
#include <vector>

#include "app/application.h"
#include "app/html_doc.h"
#include "platform/device_context.h"
#include "platform/surface.h"
#include "platform/windows.h"
#include "tests/support/html_app_fixture.h"
#include "toolbox/port.h"
#include "views/frame_pane.h"
#include "views/frame_thumbnail.h"
#include "views/page_view.h"

namespace {

std::string Rect(const cShortRect& r) {
    return std::to_string(r.top) + "," + std::to_string(r.left) + "," + std::to_string(r.bottom) + "," +
           std::to_string(r.right);
}

std::string Entries(const cFrameSetThumbnail& thumbnail) {
    std::string text;
    for (const cFrameSetThumbnail::Entry& entry : thumbnail.Entries()) {
        if (!text.empty()) text += " ";
        text += Rect(entry.rect);
    }
    return text;
}

struct Owner : cThumbnailOwner {
    bool shown = true;
    int redraws = 0;
    int notices = 0;
    bool ThumbnailShown() const override { return shown; }
    void RedrawThumbnail() override { ++redraws; }
    void NotifyOwner() override { ++notices; }
};

class FrameThumbnail : public HtmlAppFixture {
protected:
    PHtmlDoc* OpenSet(const std::string& frameset, const std::string& page = "<P>Some words in black</P>") {
        for (const char* name : {"a.htm", "b.htm", "c.htm", "d.htm"})
            Write(name, "<HTML><BODY BGCOLOR=\"#FF0000\">" + page + "</BODY></HTML>");
        const std::string path = Write("set.htm", "<HTML>" + frameset + "</HTML>");
        platform::SetNewChildClientSize(804, 604);
        auto* document = dynamic_cast<PHtmlDoc*>(app_->OpenDocumentFile(path.c_str()));
        platform::SetNewChildClientSize(0, 0);
        QApplication::processEvents();
        return document && document->FrameSetRoot() ? document : nullptr;
    }
};

const char* const kThree =
    "<FRAMESET COLS=\"25%,*\"><FRAME SRC=\"a.htm\" NAME=\"left\"><FRAMESET ROWS=\"120,*\">"
    "<FRAME SRC=\"b.htm\" NAME=\"Top\"><FRAME SRC=\"c.htm\"></FRAMESET></FRAMESET>";

TEST_F(FrameThumbnail, EveryLeafFrameIsMappedIntoTheAreaInsideTheBevel) {
    struct Case {
        const char* frameset;
        cShortRect area;
        const char* entries;
    } const cases[] = {
        // Nested sets: each leaf in frame order, where its client area is.
        {kThree, {0, 0, 180, 240}, "4,4,176,61 4,63,37,236 39,63,176,236"},
        // The same set moved: the area's corner is where it is mapped from.
        {kThree, {10, 20, 190, 260}, "14,24,186,81 14,83,47,256 49,83,186,256"},
        // A grid of two rows and two columns.
        {"<FRAMESET ROWS=\"*,*\" COLS=\"*,*\"><FRAME SRC=\"a.htm\"><FRAME SRC=\"b.htm\"><FRAME SRC=\"c.htm\">"
         "<FRAME SRC=\"d.htm\"></FRAMESET>",
         {0, 0, 100, 100}, "3,3,49,50 3,50,49,97 51,3,97,50 51,50,97,97"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frameset);
        PHtmlDoc* document = OpenSet(c.frameset);
        ASSERT_NE(document, nullptr);
        cFrameSetThumbnail thumbnail(*document->FrameSetRoot(), c.area, nullptr, nullptr);
        EXPECT_EQ(Entries(thumbnail), c.entries);
        EXPECT_TRUE(thumbnail.Painted());
        ASSERT_TRUE(document->GetFrame()->RequestClose());
        app_->Reap();
    }
    // Offset moves the area and every entry with it.
    PHtmlDoc* document = OpenSet(kThree);
    ASSERT_NE(document, nullptr);
    cFrameSetThumbnail thumbnail(*document->FrameSetRoot(), {0, 0, 180, 240}, nullptr, nullptr);
    thumbnail.Offset(20, 10);
    EXPECT_EQ(Rect(thumbnail.Area()), "10,20,190,260");
    EXPECT_EQ(Entries(thumbnail), "14,24,186,81 14,83,47,256 49,83,186,256");
}

TEST_F(FrameThumbnail, SelectionFollowsNamesAndClicksAndTellsTheOwnerOnce) {
    PHtmlDoc* document = OpenSet(kThree);
    ASSERT_NE(document, nullptr);
    Owner owner;
    cFrameSetThumbnail thumbnail(*document->FrameSetRoot(), {0, 0, 180, 240}, nullptr, &owner);
    auto name = [](const char* text) {
        static Str255 spec;
        PStringAssignC(spec, text);
        return spec;
    };
    auto selected = [&] {
        const unsigned char* n = thumbnail.GetSelectedName();
        return n ? std::string(reinterpret_cast<const char*>(n + 1), n[0]) : std::string("none");
    };
    struct Step {
        const char* act;  // "name X", "null", "click V H", "move V H", "release"
        const char* selected;
        int notices;      // in all, so far
        std::size_t boxes;
    } const steps[] = {
        {"name TOP", "Top", 1, 0},        // any case
        {"name top", "Top", 1, 0},        // the same frame again: no second notice
        {"name nowhere", "Top", 1, 0},    // no such frame: nothing changes
        {"null", "none", 1, 0},
        {"click 100 30", "left", 2, 0},   // a named frame
        {"click 100 150", "left", 2, 1},  // the unnamed one: the message, the selection stays
        {"click 1 1", "left", 2, 1},      // on the bevel, outside every frame
        {"move 20 150", "Top", 3, 1},     // the same press reaches a frame
        {"move 100 30", "Top", 3, 1},     // the first hit ended the tracking
        {"click 2 2", "Top", 3, 1},
        {"release", "Top", 3, 1},
        {"move 100 30", "Top", 3, 1},     // no button down any more
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.act);
        const std::string act = step.act;
        int v = 0, h = 0;
        if (act.rfind("click", 0) == 0 || act.rfind("move", 0) == 0)
            sscanf(act.c_str() + act.find(' ') + 1, "%d %d", &v, &h);
        const cShortPoint point{static_cast<std::int16_t>(v), static_cast<std::int16_t>(h)};
        if (act.rfind("name ", 0) == 0) thumbnail.SelectFrameByName(name(act.c_str() + 5), true);
        else if (act == "null") thumbnail.SelectFrameByName(nullptr, true);
        else if (act.rfind("click", 0) == 0) thumbnail.TrackClick(point);
        else if (act.rfind("move", 0) == 0) thumbnail.TrackMoved(point);
        else thumbnail.TrackReleased();
        EXPECT_EQ(selected(), step.selected);
        EXPECT_EQ(owner.notices, step.notices);
        EXPECT_EQ(prompts_.boxes.size(), step.boxes);
    }
    EXPECT_EQ(prompts_.boxes.back(),
              "The specified frame has no name. Please name it using the Frame properties dialog box and try again");
    // An owner that does not show is not drawn into.
    const int redraws = owner.redraws;
    owner.shown = false;
    thumbnail.Deselect(true);
    thumbnail.SelectFrame(0, true);
    EXPECT_EQ(owner.redraws, redraws);
}

TEST_F(FrameThumbnail, PaintsTheBevelThePagesShrunkAndTheRing) {
    PHtmlDoc* document = OpenSet(kThree);
    ASSERT_NE(document, nullptr);
    auto render = [&](PPageView* only, int select, std::int16_t width = 240, std::int16_t height = 180) {
        cFrameSetThumbnail thumbnail(*document->FrameSetRoot(), {0, 0, height, width}, only, nullptr);
        thumbnail.SelectFrame(select, false);
        auto surface = platform::MemorySurface::Create(width, height);
        platform::DeviceContext context(surface.get());
        cPort port;
        port.AttachDC(&context, width, height);
        {
            cPortSaver saver(&port);
            thumbnail.Draw();
        }
        return surface;
    };
    cFrameIterator frames(*document->FrameSetRoot());
    frames.Next();
    PPageView* top = frames.Next();
    const auto all = render(nullptr, 1);
    // PixelRgb takes x, then y.
    EXPECT_EQ(all->PixelRgb(0, 0), 0xFFFFFFu);     // the raised bevel's light edges
    EXPECT_EQ(all->PixelRgb(2, 90), 0xFFFFFFu);
    EXPECT_EQ(all->PixelRgb(62, 90), 0xC0C0C0u);   // grey between the frames
    EXPECT_EQ(all->PixelRgb(30, 100), 0xFF0000u);  // each page, shrunk: its red background
    EXPECT_EQ(all->PixelRgb(150, 100), 0xFF0000u);
    // The ring: two pixels just inside the sunken edge of the frame "Top".
    EXPECT_EQ(all->PixelRgb(150, 5), 0x000000u);
    EXPECT_EQ(all->PixelRgb(150, 6), 0x000000u);
    EXPECT_EQ(all->PixelRgb(150, 8), 0xFF0000u);
    EXPECT_EQ(all->PixelRgb(30, 6), 0xFF0000u);    // no ring round "left"
    // Text as well as backgrounds: at about the frame set's own size the
    // letters of the first page show in black.
    const auto large = render(nullptr, -1, 810, 610);
    int dark = 0;
    for (int y = 8; y < 100; ++y)
        for (int x = 8; x < 190; ++x) dark += (large->PixelRgb(x, y) >> 16) < 0x80;
    EXPECT_GT(dark, 20);
    // With an only view the other pages are left out.
    const auto one = render(top, -1);
    EXPECT_EQ(one->PixelRgb(150, 6), 0xFF0000u);
    EXPECT_EQ(one->PixelRgb(30, 100), 0xC0C0C0u);
}

}  // namespace
