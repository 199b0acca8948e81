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
#include "platform/secret_store.h"
#include "sites/site_frame.h"

namespace {

TEST(SiteWindow, ScreenShowsTheTreeAsTheWidgetsRenderIt) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    setenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8().constData(), 1);
    int argc = 1;
    char name[] = "quillet";
    char* argv[] = {name, nullptr};
    cHtmlApp::SetSecretStoreMaker(
        []() -> std::unique_ptr<platform::SecretStore> { return std::make_unique<platform::MemorySecretStore>(); });
    auto app = std::make_unique<cHtmlApp>(argc, argv);
    ASSERT_TRUE(app->Start());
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

    const QImage rendered = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage shot =
        widget->screen()->grabWindow(widget->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.size(), rendered.size());
    int differ = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            differ += (shot.pixel(x, y) & 0xFFFFFF) != (rendered.pixel(x, y) & 0xFFFFFF);
    EXPECT_EQ(differ, 0);
    if (differ != 0) {
        shot.save(home.path() + "/../site-shot.png");
        rendered.save(home.path() + "/../site-rendered.png");
    }
    widget->close();
    QApplication::processEvents();
    app->Loop();
    EXPECT_EQ(app->Finish(), 0);
    app.reset();
}

}  // namespace
