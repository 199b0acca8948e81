/*
 * Starts the whole application and follows its splash window from showing to closing. Each test
 * picks through Start whether the splash appears, then looks at cSplashWnd::Current(), which is
 * null once the splash is gone. A mouse press and the passing of time are the two ways it goes
 * away here. TearDown stops the application after each test, so none inherits a running one.
 */
#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include "app/splash_wnd.h"
#include "platform/splash_window.h"
#include "tests/support/running_app.h"

namespace {

class PressCounter : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// sendEvent delivers at once and passes the application's event filters first, so the outcome can
// be checked as soon as this returns.
bool Press(QWidget& widget) {
    const QPointF at(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, widget.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    return QApplication::sendEvent(&widget, &press);
}

class SplashTest : public RunningAppTest {
protected:
    void Start(bool splash) {
        if (splash) argc_ = 1;  // the program's name alone: the splash shows
        StartApp(nullptr, "quillet-splash");
    }
    void TearDown() override { StopApp(); }
};

TEST_F(SplashTest, ShowsCentredOverTheMainWindowAndEatsTheFirstPress) {
    Start(true);
    platform::SplashWindow* splash = cSplashWnd::Current();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->IsShown());
    EXPECT_EQ(splash->Width(), 360);
    EXPECT_EQ(splash->Height(), 240);
    const platform::WindowRect main = app_->GetMainWindow()->FrameRect();
    const platform::WindowRect shown = splash->ScreenRect();
    // Halving whole pixels can round either way, so the centres may differ by one.
    EXPECT_NEAR((shown.left + shown.right) / 2, (main.left + main.right) / 2, 1);
    EXPECT_NEAR((shown.top + shown.bottom) / 2, (main.top + main.bottom) / 2, 1);
    PressCounter target;
    target.resize(20, 20);
    target.show();
    Press(target);
    EXPECT_EQ(target.presses, 0);
    EXPECT_EQ(cSplashWnd::Current(), nullptr);
    // Without the splash, presses go where they were sent.
    Press(target);
    EXPECT_EQ(target.presses, 1);
}

TEST_F(SplashTest, GoesByItselfAfterItsTime) {
    Start(true);
    ASSERT_NE(cSplashWnd::Current(), nullptr);
    QElapsedTimer clock;
    // The limit of 5000 ms makes a splash that never closes fail the check below instead of
    // hanging the run.
    clock.start();
    while (cSplashWnd::Current() && clock.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(cSplashWnd::Current(), nullptr);
}

TEST_F(SplashTest, TheSwitchTurnsItOff) {
    Start(false);
    EXPECT_EQ(cSplashWnd::Current(), nullptr);
    EXPECT_FALSE(cSplashWnd::SplashEnabled());
}

}  // namespace
