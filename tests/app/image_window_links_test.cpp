// Links in image windows, in the running program: the Link to bar links
// the selected hotspot (or the default area) and the map file gets local
// links relative to its folder; a URL dropped on a hotspot becomes its
// link; a press on the picture drags its file out; File Save and Save As
// go through the common save road, a failure shown once and nothing lost.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/common_window.h"
#include "app/image_doc.h"
#include "app/link_bar.h"
#include "elements/image_map.h"
#include "elements/map_file.h"
#include "platform/drag.h"
#include "platform/window_surface.h"
#include "tests/support/foreign_drop.h"
#include "tests/support/html_app_fixture.h"
#include "toolbox/file_io.h"
#include "toolbox/link_ref.h"
#include "views/image_map_editor.h"
#include "views/image_view.h"

namespace {

std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string Url(const cLinkRef* link) { return link && link->URL() ? std::string(link->URL(), link->URLLength()) : "-"; }

// map_base.gif (120 x 90) beside a map file of two hotspots: A at the
// picture's top left, B further right.
constexpr const char* kMap =
    "rect (0,0) (30,30) http://example.test/a.htm\nrect (60,0) (90,30) http://example.test/b.htm\n";

class ImageWindowLinks : public HtmlAppFixture {
protected:
    void SetUp() override {
        HtmlAppFixture::SetUp();
        fs::copy_file(fs::path(std::getenv("QUILLET_TEST_DATA")) / "images" / "map_base.gif", Gif());
        std::ofstream(home_ / "logo.map", std::ios::binary) << kMap;
        Str255 spec;
        doc_ = dynamic_cast<PImageDoc*>(app_->OpenImage(Spec(Gif().string(), spec), nullptr, true));
        ASSERT_NE(doc_, nullptr);
        view_ = doc_->View();
        ASSERT_NE(view_, nullptr);
        Run();
    }
    fs::path Gif() const { return home_ / "logo.gif"; }
    void Run() {
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
    }
    QWidget* Canvas() { return static_cast<QWidget*>(view_->Surface()->Widget()); }
    // A point of the picture (its pixels at 100%) in the view.
    static QPoint At(int x, int y) { return QPoint(kImageMargin + x, kImageMargin + y); }
    void Press(QPoint at, bool release = true) {
        QMouseEvent press(QEvent::MouseButtonPress, at, Canvas()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(Canvas(), &press);
        if (release) {
            QMouseEvent up(QEvent::MouseButtonRelease, at, Canvas()->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                           Qt::NoModifier);
            QApplication::sendEvent(Canvas(), &up);
        }
        Run();
    }
    void Undo() { EXPECT_TRUE(view_->GetParentFrame()->DoCommand(kUndoCommand, 0)); }
    const cImageMap& Map() { return *view_->Editor()->Map(); }
    // Each area's link, then the default URL.
    std::string Links() {
        std::string out;
        for (std::int32_t i = 0; i < Map().Count(); ++i) out += Url(Map().GetAreaUrl(i)) + " ";
        return out + Url(Map().GetDefaultUrl());
    }
    std::string FileUrl(const char* name) {
        cLinkRef link;
        Str255 spec;
        std::ofstream(home_ / name) << "x";
        EXPECT_EQ(link.SetFromPath(Spec((home_ / name).string(), spec), nullptr, 0), kNoErr);
        return Url(&link);
    }
    // A drag from another program over the view to the point, dropped
    // there: the effect the window answered.
    Qt::DropAction DropUrl(QPoint at, const QString& url) {
        QMimeData data;
        data.setUrls({QUrl(url)});
        const Qt::DropAction action = DropForeignData(Canvas(), at, data);
        Run();
        return action;
    }

    PImageDoc* doc_ = nullptr;
    ImageView* view_ = nullptr;
};

// The bar's URL goes to the selected hotspot, or with none selected to the
// default area; one Undo takes it back. Read against the picture's folder,
// "page.htm" names the file beside it, and the map file says "page.htm".
TEST_F(ImageWindowLinks, TheLinkBarLinksTheSelectedHotspotOneUndo) {
    const std::string a = "http://example.test/a.htm", b = "http://example.test/b.htm";
    const std::string page = FileUrl("page.htm");
    struct Case {
        const char* title;
        QPoint press;  // selects what the bar links
        std::string after;
    } cases[] = {
        {"the hotspot under the press", At(70, 10), a + " " + page + " -"},
        {"no hotspot: the default area", At(50, 60), a + " " + b + " " + page},
    };
    cLinkEdit* field = GetLinkBarField();
    ASSERT_NE(field, nullptr);
    // Tab from the picture goes to the bar.
    view_->HandleKeyPress(cKeyEvent{9, 0, 0});
    Run();
    EXPECT_TRUE(field->HasFocus());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Press(c.press);
        field->SetText("page.htm");
        field->ApplyIfModified(true);
        Run();
        EXPECT_EQ(Links(), c.after);
        EXPECT_EQ(Url(view_->GetSelectionLink()), page);
        EXPECT_TRUE(doc_->IsModified());
        Undo();
        EXPECT_EQ(Links(), a + " " + b + " -");
        Undo();  // and again
        EXPECT_EQ(Links(), c.after);
        Undo();
    }
    // Saved, the link is relative to the map file's folder; a Web URL
    // stays as it is.
    Press(At(10, 10));
    field->SetText("page.htm");
    field->ApplyIfModified(true);
    ASSERT_TRUE(doc_->DoFileSave());
    const std::string written = Bytes(home_ / "logo.map");
    EXPECT_EQ(written.find("file:"), std::string::npos) << written;
    EXPECT_NE(written.find("page.htm"), std::string::npos) << written;
    EXPECT_NE(written.find(b), std::string::npos) << written;
    EXPECT_TRUE(prompts_.boxes.empty());
}

// A dropped URL links the hotspot under it, keeping the frame the old link
// opened in; on the picture away from the hotspots it becomes the default
// URL; the margin takes nothing. Each drop is one Undo.
TEST_F(ImageWindowLinks, AUrlDroppedOnAHotspotBecomesItsLink) {
    const std::string a = "http://example.test/a.htm", b = "http://example.test/b.htm";
    const std::string c = "http://example.test/c.htm";
    {
        // Hotspot B opens its link in a new window.
        std::unique_ptr<cImageMap> map(Map().Clone());
        ASSERT_NE(map, nullptr);
        cLinkRef blank;
        ASSERT_EQ(blank.CopyFrom(map->GetAreaUrl(1)), kNoErr);
        ASSERT_EQ(blank.SetTarget(1, nullptr, 0), kNoErr);
        ASSERT_EQ(map->SetAreaUrl(1, &blank), kNoErr);
        ASSERT_EQ(view_->SetImageMap(map.get(), true), kNoErr);
    }
    {
        // While the drag is over hotspot B it is lit; leaving puts it out.
        QMimeData data;
        data.setUrls({QUrl(QString::fromStdString(c))});
        QDragEnterEvent enter(At(75, 15), Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Canvas(), &enter);
        QDragMoveEvent move(At(75, 15), Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Canvas(), &move);
        EXPECT_EQ(view_->Editor()->DropArea(), 1);
        QDragLeaveEvent leave;
        QApplication::sendEvent(Canvas(), &leave);
        Run();
        EXPECT_EQ(view_->Editor()->DropArea(), -1);
    }
    struct Case {
        const char* title;
        QPoint at;
        Qt::DropAction effect;
        std::string after;
    } cases[] = {
        {"on hotspot B", At(75, 15), Qt::LinkAction, a + " " + c + " -"},
        {"on the picture", At(50, 60), Qt::LinkAction, a + " " + b + " " + c},
        {"on the margin", QPoint(3, 3), Qt::IgnoreAction, a + " " + b + " -"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.title);
        EXPECT_EQ(DropUrl(each.at, QString::fromStdString(c)), each.effect);
        EXPECT_EQ(Links(), each.after);
        EXPECT_EQ(Map().GetAreaUrl(1)->GetTargetCode(), 1);
        EXPECT_EQ(view_->Editor()->DropArea(), -1);
        if (each.effect == Qt::IgnoreAction) continue;
        Undo();
        EXPECT_EQ(Links(), a + " " + b + " -");
    }
}

// A press on the picture away from the hotspots drags the picture's file
// out (and the window does not take it back); a press on a hotspot
// selects it and drags nothing.
TEST_F(ImageWindowLinks, APressOnThePictureDragsItsFileOut) {
    struct Case {
        const char* title;
        QPoint at;
        bool drags;
    } cases[] = {
        {"on the picture", At(50, 60), true},
        {"on a hotspot", At(10, 10), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        int drags = 0;
        QList<QUrl> urls;
        QStringList formats;
        Qt::DropAction back = Qt::CopyAction;
        platform::SetDragStartHook([] { return true; });
        platform::SetDragMimeHook([&](void* mime, std::uint32_t) {
            ++drags;
            const auto* data = static_cast<const QMimeData*>(mime);
            urls = data->urls();
            formats = data->formats();
            back = DropUrl(At(10, 10), QStringLiteral("http://example.test/x.htm"));
            return platform::kDropEffectNone;
        });
        Press(c.at);
        platform::SetDragMimeHook(nullptr);
        platform::SetDragStartHook(nullptr);
        ASSERT_EQ(drags, c.drags ? 1 : 0);
        if (!c.drags) {
            EXPECT_EQ(view_->Editor()->SelectedArea(), 0);
            continue;
        }
        EXPECT_EQ(formats, QStringList{QStringLiteral("text/uri-list")});
        ASSERT_EQ(urls.size(), 1);
        EXPECT_EQ(urls[0].toLocalFile().toStdString(), Gif().string());
        EXPECT_EQ(back, Qt::IgnoreAction);
        EXPECT_EQ(Url(Map().GetAreaUrl(0)), "http://example.test/a.htm");
    }
}

// Save and Save As take the common road: a failing save is shown once and
// leaves the files and the changes as they were; Save As asks for a name.
TEST_F(ImageWindowLinks, SavesGoThroughTheCommonRoadAndAFailureLosesNothing) {
    ASSERT_TRUE(view_->DoCommand(kImageInterlace, 0));
    const std::string picture = Bytes(Gif());
    SetFileFault(FileCall::Rename, EIO, 0);
    EXPECT_TRUE(doc_->DoCommand(57603, 0));
    ClearFileFaults();
    EXPECT_EQ(prompts_.boxes.size(), 1u);
    EXPECT_EQ(Bytes(Gif()), picture);
    EXPECT_EQ(Bytes(home_ / "logo.map"), kMap);
    EXPECT_TRUE(doc_->IsModified());
    // Save As to a new name, as the file dialog answers it.
    prompts_.boxes.clear();
    prompts_.dialogAnswer = 1;
    prompts_.chosen = (home_ / "copy.gif").string();
    EXPECT_TRUE(doc_->DoCommand(57604, 0));
    ASSERT_EQ(prompts_.dialogs.size(), 1u);
    EXPECT_EQ(prompts_.dialogs[0].defaultExtension, "gif");
    EXPECT_TRUE(prompts_.boxes.empty());
    EXPECT_FALSE(doc_->IsModified());
    EXPECT_EQ(doc_->GetPathName(), prompts_.chosen);
    EXPECT_TRUE(fs::exists(home_ / "copy.map"));
    EXPECT_EQ(Bytes(Gif()), picture);
}

// A picture that came from a bitmap has no file of its own: the close
// question's Yes asks for a GIF's name and writes it (the bitmap stays).
TEST_F(ImageWindowLinks, ClosingAnUntitledPictureAsksForItsName) {
    fs::copy_file(fs::path(std::getenv("QUILLET_TEST_DATA")) / "images" / "bmp24.bmp", home_ / "bmp24.bmp");
    Str255 spec;
    auto* bitmap = dynamic_cast<PImageDoc*>(app_->OpenImage(Spec((home_ / "bmp24.bmp").string(), spec), nullptr, true));
    ASSERT_NE(bitmap, nullptr);
    ASSERT_TRUE(bitmap->IsUntitled());
    const std::string bmp = Bytes(home_ / "bmp24.bmp");
    prompts_.answers.push_back(platform::BoxAnswer::Yes);
    prompts_.dialogAnswer = 1;
    prompts_.chosen = (home_ / "bmp24.gif").string();
    EXPECT_TRUE(bitmap->SaveModified());
    ASSERT_EQ(prompts_.dialogs.size(), 1u);
    EXPECT_EQ(prompts_.dialogs[0].initialName, "bmp24.gif");
    EXPECT_EQ(prompts_.boxes.size(), 1u);  // the question alone
    EXPECT_EQ(Bytes(home_ / "bmp24.gif").substr(0, 3), "GIF");
    EXPECT_EQ(Bytes(home_ / "bmp24.bmp"), bmp);
    EXPECT_FALSE(bitmap->IsModified());
}

}  // namespace
