// The engine scrap and another X client on one X server: what we export,
// xclip reads as UTF-8; what xclip sets, we import.
#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>

#include "elements/scrap_objects.h"
#include "engine/engine_globals.h"
#include "engine/flow_engine.h"
#include "engine/scrap_stream.h"
#include "platform/clipboard.h"
#include "tests/support/engine_text.h"

namespace {

// Runs xclip while our event loop runs, so that we can answer its request
// for the selection; its standard output.
std::string RunXclip(const QStringList& arguments, const QByteArray& input = {}) {
    QProcess xclip;
    QEventLoop loop;
    QObject::connect(&xclip, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&xclip, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    xclip.start(QStringLiteral("xclip"), arguments);
    if (!input.isNull()) {
        xclip.write(input);
        xclip.closeWriteChannel();
    }
    if (xclip.state() != QProcess::NotRunning) loop.exec();
    EXPECT_EQ(xclip.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(xclip.exitCode(), 0) << xclip.readAllStandardError().toStdString();
    return xclip.readAllStandardOutput().toStdString();
}

class XclipTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(InitFlowEngine(nullptr), kNoErr);
        InstallScrapObjectMakers();
        ASSERT_EQ(StartEngineScrap(), kNoErr);
    }
    void TearDown() override {
        StopEngineScrap();
        TermFlowEngine();
    }
};

TEST_F(XclipTest, OurExportIsReadAsUtf8AndXclipsCopyIsImported) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    cEngineScrap& scrap = *GetEngineScrap();
    cFlowEngine from(nullptr, 0, nullptr, kBlockNormal);
    PutEngineText(from, "caf\xe9 \x96 na\xefve\x18" "\x80 5");
    from.SetSelection(cTextRange(0, from.Text().Length()));
    ASSERT_EQ(scrap.CopySelection(from), kNoErr);
    ASSERT_EQ(scrap.ExportToClipboard(), kNoErr);
    EXPECT_EQ(RunXclip({"-o", "-selection", "clipboard"}), "caf\xc3\xa9 \xe2\x80\x93 na\xc3\xafve\n\xe2\x82\xac 5");

    const std::uint32_t before = platform::Clipboard::ChangeCount();
    RunXclip({"-i", "-selection", "clipboard"}, QByteArray("\xc3\xbc" "ber xclip\n2"));
    // The new owner's notice reaches us through the X server.
    QTRY_VERIFY_WITH_TIMEOUT(platform::Clipboard::ChangeCount() != before, 5000);
    bool imported = false;
    ASSERT_EQ(scrap.ImportFromClipboard(&imported), kNoErr);
    EXPECT_TRUE(imported);
    cRunsWriter* reader = nullptr;
    ASSERT_EQ(scrap.OpenStream(&reader), kNoErr);
    ASSERT_NE(reader, nullptr);
    cFlowEngine into(nullptr, 0, nullptr, kBlockNormal);
    EXPECT_EQ(into.Replace(cTextRange(0, 0), cInsertSpec(reader)), kNoErr);
    delete reader;
    EXPECT_EQ(EngineText(into), "\xfc" "ber xclip\r2");
    // Taking the clipboard back ends the xclip that kept serving it.
    QGuiApplication::clipboard()->clear();
}

}  // namespace
