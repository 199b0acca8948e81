// Window-system test of the FTP site window on its own X server, on the
// test FTP server over tests/data/ftp: once listed and idle, the screen
// shows what the widgets render; a PNG of it is left for a look.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QWidget>

#include <gtest/gtest.h>

#include "app/application.h"
#include "app/class_guid.h"
#include "app/window_registry.h"
#include "sites/ftp_frame.h"
#include "tests/support/program_window.h"
#include "tests/support/test_ftpd.h"

namespace {

TEST(FtpWindow, ScreenShowsTheListedServerAsTheWidgetsRenderIt) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    TestFtpd server(qEnvironmentVariable("QUILLET_TEST_DATA") + "/ftp");
    ASSERT_TRUE(server.Ready());
    QTemporaryDir home;
    auto app = StartProgramInHome(home);
    ASSERT_TRUE(app);
    auto* widget = static_cast<QWidget*>(app->GetMainWindow()->Widget());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));

    const StateRecord record = PackConnectionInfo({server.Host(), "", "alice", "s3cret", 0});
    ASSERT_TRUE(GetWindowRegistry()->OpenOrActivate(kFtpSiteWindowClass, &record, 0));
    cFtpFrame* frame = TopmostFtpFrame();
    ASSERT_NE(frame, nullptr);
    static_cast<QWidget*>(frame->Widget())->resize(640, 360);
    // Until the first listing the window is busy: every button is off.
    for (std::uint32_t id : {kFtpDownloadCommand, kFtpPublishCommand, kFtpCancelCommand, kFtpRefreshCommand})
        EXPECT_FALSE(frame->Panes().ButtonEnabled(id)) << id;
    QElapsedTimer clock;
    clock.start();
    while (!(frame->Idle() && frame->ConnectionsIdle()) && clock.elapsed() < 15000) QTest::qWait(20);
    ASSERT_TRUE(frame->Idle());
    EXPECT_EQ(frame->Title(), "FTP - " + server.Host());
    EXPECT_EQ(frame->List().RowCount(), 10);  // four folders, six files
    auto* tree = static_cast<QTreeWidget*>(frame->Tree().Widget());
    EXPECT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_TRUE(frame->Panes().ButtonEnabled(kFtpDownloadCommand));
    EXPECT_FALSE(frame->Panes().ButtonEnabled(kFtpCancelCommand));
    QTest::qWait(300);

    EXPECT_EQ(PixelsScreenDiffers(widget), 0);

    // One wait-cursor level while the animation runs, however often it is
    // started; stopping it twice never goes below none.
    const int levels = platform::WaitCursorLevels();
    frame->StartBusy();
    frame->StartBusy();
    EXPECT_TRUE(frame->AnimationRunning());
    EXPECT_EQ(platform::WaitCursorLevels(), levels + 1);
    frame->StopBusy();
    frame->StopBusy();
    EXPECT_FALSE(frame->AnimationRunning());
    EXPECT_EQ(platform::WaitCursorLevels(), levels);
    const QString shot = qEnvironmentVariable("QUILLET_FTP_SHOT");
    if (!shot.isEmpty()) EXPECT_TRUE(widget->grab().save(shot, "PNG"));
    widget->close();
    QApplication::processEvents();
    app->Loop();
    EXPECT_EQ(app->Finish(), 0);
    app.reset();
}

}  // namespace
