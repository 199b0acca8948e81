// Window-system test: the Table Properties pane in its floating frame on a
// real X server, bound to a page with a table. On each of its pages the
// screen grab must equal the pane's own rendering and the checked-in
// picture, pixel for pixel.
#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "dialogs/properties_manager.h"
#include "dialogs/table_settings_dlg.h"
#include "elements/table_element.h"
#include "resources/dialogs/dialog_ids.h"
#include "tests/support/window_wait.h"
#include "tests/views/page_fixture.h"

namespace {

using TablePaneWindow = PageFixture;

}  // namespace

TEST_F(TablePaneWindow, EachPageOnTheScreenMatchesItsRenderingAndThePicture) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    Load("<HTML><BODY><TABLE BORDER=2 WIDTH=\"60%\"><TR><TD WIDTH=\"30%\" BGCOLOR=\"#336699\">a</TD>"
         "<TD>b</TD></TR></TABLE></BODY></HTML>");
    cFlowEngine& page = *view.Engine();
    cTableElement* table = nullptr;
    for (std::int32_t i = 0; i < page.Runs().Count() && !table; ++i)
        table = dynamic_cast<cTableElement*>(page.Runs().ObjectAt(i));
    ASSERT_NE(table, nullptr);
    static_cast<void>(page.SetActiveObject(table, true));
    table->ActivateCell(0, false);

    auto* frame = new CSettingsMiniFrameWnd(ePaneSlot::kTable, "Table Properties");
    auto* pane = new CTableSettingsDialog(kTablePaneDialog, &frame->Frame());
    ASSERT_TRUE(pane->CreatePane());
    frame->SetPane(pane);
    pane->SetTarget(&view);
    frame->Frame().MoveTo(120, 90);
    frame->Frame().Show(true);
    static_cast<void>(pane->Run());  // a modeless pane's run only shows it
    QWidget* window = ShownWindowTitled("Table Properties");
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    const struct {
        std::uint32_t page;
        const char* picture;
    } cases[] = {{kTablePageEvent, "table_pane_table.png"}, {kCellsPageEvent, "table_pane_cells.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        pane->SelectPage(c.page);
        // No caret blinks in the pictures.
        if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
        QTest::qWait(200);
        const QImage shot =
            window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const std::string rendered = testing::TempDir() + c.picture;
        ASSERT_TRUE(pane->Window()->RenderPng(rendered));
        const QImage own(QString::fromStdString(rendered));
        EXPECT_EQ(DifferingPixels(shot, own.convertToFormat(QImage::Format_RGB32)), 0);
        const QImage golden(QString(QUILLET_TEST_DATA_DIR "/dialogs/") + c.picture);
        const int differ = golden.isNull() ? -1 : DifferingPixels(shot, golden.convertToFormat(QImage::Format_RGB32));
        if (differ != 0) shot.save(QString::fromStdString(testing::TempDir()) + "screen_" + c.picture);
        EXPECT_EQ(differ, 0) << "the grab is in " << testing::TempDir() << "screen_" << c.picture;
    }
    // The frame takes the pane with it.
    frame->Frame().Destroy();
    QApplication::processEvents();
}
