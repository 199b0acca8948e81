// The hotspot editor on an image selected in a page, in the running program:
// attaching it gives the image a map and a USEMAP name, detaching it with
// no hotspot drops both; hotspots drawn by the mouse (at any zoom) are
// written as MAP and AREA; each change is one Undo; Delete removes the
// selected hotspot; the selected hotspot takes the link; the
// picture opens in its image window.
#include <QApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/common_window.h"
#include "app/html_doc.h"
#include "app/image_doc.h"
#include "elements/image_element.h"
#include "elements/image_map.h"
#include "engine/flow_engine.h"
#include "platform/window_surface.h"
#include "tests/support/foreign_drop.h"
#include "tests/support/html_app_fixture.h"
#include "tests/views/page_fixture.h"
#include "toolbox/link_ref.h"
#include "views/image_map_editor.h"
#include "views/image_view.h"
#include "views/page_view.h"

namespace {

class PageImageMap : public HtmlAppFixture {
protected:
    void SetUp() override {
        HtmlAppFixture::SetUp();
        fs::copy_file(fs::path(std::getenv("QUILLET_TEST_DATA")) / "images" / "map_base.gif", home_ / "logo.gif");
        const std::string page = Write("page.htm", "<html><body><p>a<img src=\"logo.gif\" border=0>b</p></body></html>");
        Str255 spec;
        auto* doc = dynamic_cast<PHtmlDoc*>(app_->OpenDocument(Spec(page, spec), nullptr));
        ASSERT_NE(doc, nullptr);
        view_ = doc->PageView();
        ASSERT_NE(view_, nullptr);
        Run();
    }
    void Run() {
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
    }
    QWidget* Canvas() { return static_cast<QWidget*>(view_->Surface()->Widget()); }
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = {}) {
        QMouseEvent event(type, at, Canvas()->mapToGlobal(at), Qt::LeftButton, buttons, modifiers);
        QApplication::sendEvent(Canvas(), &event);
        Run();
    }
    void Drag(QPoint from, QPoint to) {
        Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        Mouse(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
        Mouse(QEvent::MouseMove, to, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }
    cImageElement* Image() {
        for (std::uint32_t at = 0; at < view_->Engine()->Text().Length(); ++at)
            if (auto* image = dynamic_cast<cImageElement*>(view_->Engine()->Runs().RunAt(at, false, nullptr)))
                return image;
        return nullptr;
    }
    // The picture's corner in the view, as laid out now.
    QPoint Corner() {
        cShortRect rect;
        Image()->GetPictureRect(&rect, true);
        return QPoint(rect.left, rect.top);
    }
    void SelectImage() {
        view_->FocusDraw();
        Mouse(QEvent::MouseButtonPress, Corner() + QPoint(50, 40), Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, Corner() + QPoint(50, 40), Qt::NoButton);
    }
    void Command(std::uint32_t id) {
        view_->FocusDraw();
        EXPECT_TRUE(view_->DoCommand(id, 0)) << id;
        Run();
    }
    void Undo() { EXPECT_TRUE(view_->GetParentFrame()->DoCommand(kUndoCommand, 0)); }
    std::string Areas() {
        const cImageMap* map = Image()->GetClientMap();
        std::string out;
        for (std::int32_t i = 0; map && i < map->Count(); ++i) {
            const cImageMapArea& a = map->Area(i);
            out += std::to_string(a.shape) + " " + std::to_string(a.bounds.left) + "," + std::to_string(a.bounds.top) +
                   "," + std::to_string(a.bounds.right) + "," + std::to_string(a.bounds.bottom) + ";";
        }
        return out;
    }
    std::string Written() { return WrittenBody(*view_->Engine()); }

    PPageView* view_ = nullptr;
};

TEST_F(PageImageMap, SelectingGivesAnEditorAndAMapNamedAfterThePictureDeselectingDropsThem) {
    ASSERT_NE(Image(), nullptr);
    EXPECT_EQ(Image()->MapEditor(), nullptr);
    SelectImage();
    ASSERT_NE(view_->GetSelectedImageMap(), nullptr);
    ASSERT_NE(Image()->ClientMapObject(), nullptr);
    ASSERT_NE(Image()->UsemapName(), nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(Image()->UsemapName() + 1), Image()->UsemapName()[0]), "#logo");
    // An empty map is not written.
    EXPECT_EQ(Written().find("USEMAP"), std::string::npos);
    view_->Engine()->SetSelection(cTextRange(0, 0), true);
    Run();
    EXPECT_EQ(Image()->MapEditor(), nullptr);
    EXPECT_EQ(Image()->ClientMapObject(), nullptr);
    EXPECT_EQ(Image()->UsemapName(), nullptr);
}

struct DrawCase {
    const char* title;
    std::uint32_t zoom;  // a 50009-50015 step, 0 for 100%
    std::uint32_t tool;
    QPoint from, to;     // from the picture's corner, in the view
    std::string areas;   // stored, in picture coordinates
    std::string coords;  // as written
};

TEST_F(PageImageMap, AHotspotDrawnOnTheImageIsWrittenAsItsMapAndUndoTakesItBack) {
    const std::vector<DrawCase> cases = {
        {"a rectangle at 100%", 0, kRectangleTool, {10, 20}, {50, 60}, "0 10,20,50,60;", "Shape=\"RECT\" coords = \"10,20,50,60\""},
        {"a rectangle at 200% is stored unzoomed", kImageZoomFirst + 4, kRectangleTool, {20, 40}, {100, 120},
         "0 10,20,50,60;", "Shape=\"RECT\" coords = \"10,20,50,60\""},
        {"a circle stays square", 0, kCircleTool, {20, 20}, {60, 40}, "1 20,20,60,60;", "Shape=\"CIRCLE\" coords = \"40,40,20\""},
    };
    SelectImage();
    ASSERT_NE(view_->GetSelectedImageMap(), nullptr);
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.title);
        Command(c.zoom ? c.zoom : kImageZoomFirst + 2);
        Command(c.tool);
        Drag(Corner() + c.from, Corner() + c.to);
        EXPECT_EQ(Areas(), c.areas);
        const std::string written = Written();
        EXPECT_NE(written.find("USEMAP=\"#logo\""), std::string::npos) << written;
        EXPECT_NE(written.find(c.coords), std::string::npos) << written;
        // The tool goes back to the pointer once a hotspot is drawn.
        EXPECT_TRUE(view_->GetSelectedImageMap()->PointerToolChosen());
        Undo();
        EXPECT_EQ(Areas(), "");
        EXPECT_EQ(Written().find("<MAP"), std::string::npos);
    }
}

TEST_F(PageImageMap, ZoomLaysTheImageOutLargerWithoutHandles) {
    SelectImage();
    std::int32_t height = 0, width = 0;
    Image()->GetContentSize(&height, &width);
    EXPECT_EQ(width, 120);
    EXPECT_EQ(height, 90);
    EXPECT_NE(Image()->GetFlags() & kRunResizeAcross, 0u);
    Command(kImageZoomFirst + 4);
    Image()->GetContentSize(&height, &width);
    EXPECT_EQ(width, 240);
    EXPECT_EQ(height, 180);
    EXPECT_EQ(Image()->GetFlags() & (kRunResizeAcross | kRunResizeDown), 0u);
    // Leaving the image brings it back to its own size.
    view_->Engine()->SetSelection(cTextRange(0, 0), true);
    Run();
    Image()->GetContentSize(&height, &width);
    EXPECT_EQ(width, 120);
}

TEST_F(PageImageMap, ThePointerSelectsMovesAndDeletesHotspotsEachOneUndo) {
    SelectImage();
    Command(kRectangleTool);
    Drag(Corner() + QPoint(10, 10), Corner() + QPoint(30, 30));
    Command(kRectangleTool);
    Drag(Corner() + QPoint(60, 10), Corner() + QPoint(90, 40));
    ASSERT_EQ(Areas(), "0 60,10,90,40;0 10,10,30,30;");
    // A press on the one behind selects it, a drag moves it.
    Drag(Corner() + QPoint(20, 20), Corner() + QPoint(25, 30));
    EXPECT_EQ(Areas(), "0 60,10,90,40;0 15,20,35,40;");
    Undo();
    EXPECT_EQ(Areas(), "0 60,10,90,40;0 10,10,30,30;");
    // Reordering through the page's command table.
    Drag(Corner() + QPoint(20, 20), Corner() + QPoint(20, 20));
    Command(kMoveToFront);
    EXPECT_EQ(Areas(), "0 10,10,30,30;0 60,10,90,40;");
    // Delete goes to the selected hotspot, not the image.
    view_->HandleKeyPress(cKeyEvent{127, 0, 0});
    EXPECT_EQ(Areas(), "0 60,10,90,40;");
    ASSERT_NE(Image(), nullptr);
    Undo();
    EXPECT_EQ(Areas(), "0 10,10,30,30;0 60,10,90,40;");
}

TEST_F(PageImageMap, TheSelectedHotspotTakesTheLinkAndTheImageKeepsItsOwn) {
    SelectImage();
    Command(kRectangleTool);
    Drag(Corner() + QPoint(10, 10), Corner() + QPoint(30, 30));
    auto* link = new cLinkRef;
    ASSERT_EQ(link->SetURL("http://127.0.0.1/a.htm", 22), kNoErr);
    view_->SetSelectionLink(link);
    ASSERT_NE(view_->GetSelectionLink(), nullptr);
    EXPECT_STREQ(view_->GetSelectionLink()->URL(), "http://127.0.0.1/a.htm");
    EXPECT_EQ(Image()->GetLink(), nullptr);
    EXPECT_NE(Written().find("HREF=\"http://127.0.0.1/a.htm\""), std::string::npos) << Written();
    Undo();
    EXPECT_EQ(view_->GetSelectionLink(), nullptr);
}

// A URL dragged from another program onto a hotspot of the selected
// picture links that hotspot, though another one is selected (one Undo).
TEST_F(PageImageMap, AUrlDroppedOnAHotspotLinksIt) {
    SelectImage();
    Command(kRectangleTool);
    Drag(Corner() + QPoint(10, 10), Corner() + QPoint(30, 30));
    Command(kRectangleTool);
    Drag(Corner() + QPoint(60, 10), Corner() + QPoint(90, 40));
    const std::string before = Written();
    QMimeData data;
    data.setUrls({QUrl(QStringLiteral("http://127.0.0.1/dropped.htm"))});
    EXPECT_EQ(DropForeignData(Canvas(), Corner() + QPoint(20, 20), data), Qt::LinkAction);
    Run();
    const cImageMap* map = Image()->GetClientMap();
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->Count(), 2);
    EXPECT_EQ(map->GetAreaUrl(0), nullptr);
    ASSERT_NE(map->GetAreaUrl(1), nullptr);
    EXPECT_STREQ(map->GetAreaUrl(1)->URL(), "http://127.0.0.1/dropped.htm");
    EXPECT_EQ(Image()->GetLink(), nullptr);
    Undo();
    EXPECT_EQ(Written(), before);
}

TEST_F(PageImageMap, EditServerSideMapOpensThePictureOnceInItsImageWindow) {
    SelectImage();
    const auto images = [this] {
        std::vector<PImageDoc*> found;
        for (PCommonDoc* doc : Open())
            if (auto* image = dynamic_cast<PImageDoc*>(doc)) found.push_back(image);
        return found;
    };
    Command(25780);
    ASSERT_EQ(images().size(), 1u);
    EXPECT_EQ(images()[0]->GetImage(), Image()->Picture());
    // The open window comes forward instead of a second one; the image is
    // still the page's selection.
    view_->GetParentFrame()->Activate();
    Run();
    Command(25781);
    EXPECT_EQ(images().size(), 1u);
}

}  // namespace
