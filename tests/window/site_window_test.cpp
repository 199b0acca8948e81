// Window-system test of the local site window on its own X server: the tree
// of the site fixture, as the screen shows it, is what the widgets render.
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/application.h"
#include "app/class_guid.h"
#include "app/window_registry.h"
#include "app/window_state.h"
#include "sites/site_frame.h"
#include "tests/support/program_window.h"

namespace {

TEST(SiteWindow, ScreenShowsTheTreeAsTheWidgetsRenderIt) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    QTemporaryDir home;
    auto app = StartProgramInHome(home);
    ASSERT_TRUE(app);
    auto* widget = static_cast<QWidget*>(app->GetMainWindow()->Widget());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));

    cWindowState state;
    state.text = QUILLET_SITE_FIXTURE;
    const StateRecord record = state.Pack();
    ASSERT_TRUE(GetWindowRegistry()->OpenOrActivate(kLocalSiteWindowClass, &record, 0));
    CSiteFrame* frame = TopmostSiteFrame();
    ASSERT_NE(frame, nullptr);
    static_cast<QWidget*>(frame->Widget())->resize(300, 400);
    auto* tree = static_cast<QTreeWidget*>(frame->Tree().Widget());
    EXPECT_EQ(tree->topLevelItemCount(), 8);  // img and seven files, no hidden page
    QTest::qWait(300);

    EXPECT_EQ(PixelsScreenDiffers(widget), 0);
    widget->close();
    QApplication::processEvents();
    app->Loop();
    EXPECT_EQ(app->Finish(), 0);
    app.reset();
}

}  // namespace
