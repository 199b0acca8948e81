// Window-system test of the program's main window on its own X server: what
// the screen shows is what the widgets render, the periodic timer ticks by
// the clock, and closing the window leaves Running=0 in the profile.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/application.h"
#include "app/main_frame.h"
#include "platform/secret_store.h"
#include "views/periodical.h"

namespace {

struct Counter : cPeriodical {
    void SpendTime() override { ++calls; }
    int calls = 0;
};

TEST(MainWindow, ScreenShowsTheWidgetsAndTheTimerTicks) {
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
    QTest::qWait(200);

    const QImage rendered = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage shot = widget->screen()
                            ->grabWindow(widget->winId())
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.size(), rendered.size());
    int differ = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            differ += (shot.pixel(x, y) & 0xFFFFFF) != (rendered.pixel(x, y) & 0xFFFFFF);
    EXPECT_EQ(differ, 0);

    Counter counter;
    counter.StartIdling();
    QElapsedTimer clock;
    clock.start();
    while (counter.calls < 3 && clock.elapsed() < 5000) QTest::qWait(20);
    EXPECT_GE(counter.calls, 3);
    // The real clock drives them: Qt keeps a timer on its schedule, so a tick
    // that came late under load is followed by an early one, but three ticks
    // still span more than one interval.
    EXPECT_GE(clock.elapsed(), kPeriodicInterval);
    counter.StopIdling();

    QFile profile(home.path() + "/config/quillet/quillet.ini");
    ASSERT_TRUE(profile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(profile.readAll().contains("Running=1"));
    profile.close();

    widget->close();
    QApplication::processEvents();
    EXPECT_EQ(app->GetMainWindow(), nullptr);
    app->Loop();
    EXPECT_EQ(app->Finish(), 0);
    app.reset();
    ASSERT_TRUE(profile.open(QIODevice::ReadOnly));
    const QByteArray written = profile.readAll();
    EXPECT_TRUE(written.startsWith("[Environment]\nRunning=0\n\n[BarState]\nLayout=")) << written.toStdString();
}

}  // namespace
