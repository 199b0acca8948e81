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
#include <memory>

#include "app/application.h"
#include "app/common_doc.h"
#include "app/main_frame.h"
#include "platform/secret_store.h"
#include "tests/support/program_window.h"
#include "views/periodical.h"

namespace {

struct Counter : cPeriodical {
    void SpendTime() override { ++calls; }
    int calls = 0;
};

// The program started in a home of its own, its main window on the screen.
class MainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        // The first page is "untitled.htm" whichever test ran first.
        PCommonDoc::SetUntitledCountForTest(0);
        app = StartProgramInHome(home);
        ASSERT_TRUE(app);
        widget = static_cast<QWidget*>(app->GetMainWindow()->Widget());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
        QTest::qWait(200);
    }
    QTemporaryDir home;
    std::unique_ptr<cHtmlApp> app;
    QWidget* widget = nullptr;
};

TEST_F(MainWindow, ScreenShowsTheWidgetsAndTheTimerTicks) {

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

// The first layout with one new page, as the user sees it, against the
// checked-in picture (QUILLET_UPDATE_PICTURES=1 writes it instead). The
// caret blinks on its own clock: a caret's worth of pixels may differ.
TEST_F(MainWindow, FirstLayoutLooksAsCheckedIn) {
    const QImage shot = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString picture = QStringLiteral(QUILLET_TEST_DATA_DIR "/window/first_layout.png");
    if (std::getenv("QUILLET_UPDATE_PICTURES")) ASSERT_TRUE(shot.save(picture));
    const QImage want = QImage(picture).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.size(), want.size());
    int differ = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) differ += (shot.pixel(x, y) & 0xFFFFFF) != (want.pixel(x, y) & 0xFFFFFF);
    EXPECT_LE(differ, 40);
    widget->close();
    QApplication::processEvents();
    app->Loop();
    EXPECT_EQ(app->Finish(), 0);
}

}  // namespace
