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
#include "tests/support/program_window.h"
#include "views/periodical.h"

namespace {

struct Counter : cPeriodical {
    void SpendTime() override { ++calls; }
    int calls = 0;
};

TEST(MainWindow, ScreenShowsTheWidgetsAndTheTimerTicks) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    QTemporaryDir home;
    auto app = StartProgramInHome(home);
    ASSERT_TRUE(app);
    auto* widget = static_cast<QWidget*>(app->GetMainWindow()->Widget());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
    QTest::qWait(200);

    EXPECT_EQ(PixelsScreenDiffers(widget), 0);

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
