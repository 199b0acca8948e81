// Transfers against the test server: what each answer leaves in the target
// file, which result it reports, and that nothing but the target remains.
#include "platform/busy_animation.h"
#include "platform/http_fetch.h"

#include "tests/support/test_files.h"
#include "tests/support/test_httpd.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QWidget>

#include <csignal>
#include <sys/resource.h>

#include <gtest/gtest.h>

namespace {

// It differs from both served bodies, so a target that still equals it was neither replaced nor
// partly written.
const QByteArray kOld = "the page as it was before\n";

// The letters step by 7 through the alphabet (a, h, o, v, c, ...) and repeat after 26 bytes. A
// lost 1024-byte block would shift the rest by 10 places, so comparing the bytes shows gaps as
// well as a wrong length.
QByteArray Pattern(int size) {
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + (i * 7) % 26);
    return bytes;
}

class RecordingFetch : public platform::HttpFetch {
public:
    std::vector<std::uint32_t> notices;
    int finishedCount = 0;
    std::int32_t result = 1;
    bool deleteOnFirstData = false;
    // Points to a flag owned by the test, which must outlive the fetch because the destructor
    // writes through it.
    bool* deleted = nullptr;

    ~RecordingFetch() override {
        if (deleted) *deleted = true;
    }

protected:
    void OnDataAvailable(std::int64_t, std::uint32_t flags) override {
        notices.push_back(flags);
        // Only a fetch made with new may set this. Nothing may touch a member after the delete, so
        // it stays the last statement.
        if (deleteOnFirstData) delete this;
    }
    void Finished(std::int32_t code) override {
        ++finishedCount;
        result = code;
    }
};

// Runs the loop until the condition holds or the time is up.
template <typename Condition>
bool RunUntil(Condition done, int ms) {
    // processEvents returns as soon as nothing is pending, so this polls rather than sleeps. The
    // 20 ms cap on a pass keeps a steady flow of events from holding off the clock check.
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more, so that a condition met during the last pass still counts.
    return done();
}

class HttpFetchTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteTestFile(served_.filePath("page.htm"), "<HTML>remote page</HTML>\n");
        WriteTestFile(served_.filePath("big.bin"), Pattern(300 * 1024));
        target_ = QDir(folder_.path()).filePath("page.htm");
        WriteTestFile(target_, kOld);
        platform::HttpFetch::SetLimits({});
    }
    // The limits belong to the class, not to one fetch, so values lowered by one test would
    // otherwise reach the next.
    void TearDown() override { platform::HttpFetch::SetLimits({}); }

    // Fetches the URL into the target; the fetch's result.
    std::int32_t Fetch(const std::string& url, RecordingFetch& fetch) {
        EXPECT_TRUE(fetch.GetFile(url, target_.toStdString(), 3));
        // ASSERT cannot be used in a function that returns a value, so a timeout is only recorded
        // and the caller then gets the initial result of 1.
        EXPECT_TRUE(RunUntil([&] { return fetch.finishedCount > 0; }, 10000)) << url;
        // Finished comes once: nothing follows it.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_EQ(fetch.finishedCount, 1);
        return fetch.result;
    }

    // Hidden files are listed too, so a temporary whose name begins with a dot is also noticed.
    QStringList Leftovers() const {
        return QDir(folder_.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // Declared ahead of server_, whose initialiser needs the path of served_. Destruction runs the
    // other way, so the server goes before the folders are removed.
    QTemporaryDir served_, folder_;
    TestHttpd server_{served_.path()};
    QString target_;
};

TEST_F(HttpFetchTest, EachAnswerGivesItsResultAndLeavesTheTargetWhole) {
    ASSERT_TRUE(server_.Ready());
    // These two fix the limit from both sides: ten "/moved" steps must still arrive at the page,
    // and an eleventh must turn the same request into a failure.
    std::string tenMoves, elevenMoves;
    for (int i = 0; i < 10; ++i) tenMoves += "/moved";
    elevenMoves = tenMoves + "/moved";
    const std::string base = server_.Base();
    // Dropping the first four characters, "http", leaves "://host:port", so the address differs
    // from the working one in its scheme alone.
    const std::string https = "https" + base.substr(4) + "/page.htm";
    struct Case {
        std::string url;
        std::int32_t result;
        QByteArray body;  // the target afterwards
        // Empty where the final URL is not checked.
        std::string finalTail;
    } cases[] = {
        {base + "/page.htm", platform::kFetchOk, "<HTML>remote page</HTML>\n", "/page.htm"},
        {base + tenMoves + "/page.htm", platform::kFetchOk, "<HTML>remote page</HTML>\n", "/page.htm"},
        {base + elevenMoves + "/page.htm", platform::kFetchFailed, kOld, ""},
        {base + "/missing.htm", platform::kFetchNotFound, kOld, ""},
        {base + "/gone/page.htm", platform::kFetchNotFound, kOld, ""},
        {base + "/cut/big.bin", platform::kFetchFailed, kOld, ""},
        {base + "/loop", platform::kFetchFailed, kOld, ""},
        {base + "/away/ftp", platform::kFetchMalformed, kOld, ""},
        {base + "/away/file", platform::kFetchMalformed, kOld, ""},
        {https, platform::kFetchMalformed, kOld, ""},
        {TestHttpd::Refused() + "/page.htm", platform::kFetchFailed, kOld, ""},
        {"http://no host/", platform::kFetchMalformed, kOld, ""},
    };
    for (const Case& c : cases) {
        // The first two cases replace the target, so it is put back each time. The fetch is new as
        // well, since a finishedCount left at 1 would end the next wait at once.
        WriteTestFile(target_, kOld);
        RecordingFetch fetch;
        EXPECT_EQ(Fetch(c.url, fetch), c.result) << c.url;
        EXPECT_EQ(ReadTestFile(target_), c.body) << c.url;
        EXPECT_EQ(Leftovers(), QStringList{"page.htm"}) << c.url;
        if (!c.finalTail.empty()) EXPECT_EQ(fetch.FinalUrl(), base + c.finalTail) << c.url;
    }
}

TEST_F(HttpFetchTest, ReportsFirstDataThenMoreAndCommitsTheWholeBody) {
    ASSERT_TRUE(server_.Ready());
    RecordingFetch fetch;
    ASSERT_EQ(Fetch(server_.Base() + "/slow/big.bin", fetch), platform::kFetchOk);
    // With a single notice the loop below would have nothing to check.
    ASSERT_GE(fetch.notices.size(), 2u);
    EXPECT_EQ(fetch.notices.front(), platform::kFirstData);
    for (size_t i = 1; i < fetch.notices.size(); ++i) EXPECT_EQ(fetch.notices[i], platform::kMoreData);
    EXPECT_EQ(ReadTestFile(target_), Pattern(300 * 1024));
    EXPECT_EQ(fetch.Received(), 300 * 1024);
    EXPECT_EQ(fetch.Status(), 200);
}

TEST_F(HttpFetchTest, DeletingTheFetchEndsTheTransferAndKeepsTheOldFile) {
    ASSERT_TRUE(server_.Ready());
    bool deleted = false;
    // On the heap because it deletes itself in OnDataAvailable. After the wait for the flag the
    // pointer dangles and must not be used.
    auto* fetch = new RecordingFetch;
    fetch->deleteOnFirstData = true;
    fetch->deleted = &deleted;
    ASSERT_TRUE(fetch->GetFile(server_.Base() + "/slow/big.bin", target_.toStdString(), 3));
    ASSERT_TRUE(RunUntil([&] { return deleted; }, 5000));
    RunUntil([] { return false; }, 2500);  // the rest of the body would have come by now
    EXPECT_EQ(ReadTestFile(target_), kOld);
    EXPECT_EQ(Leftovers(), QStringList{"page.htm"});
}

TEST_F(HttpFetchTest, AStalledServerEndsTheTransferAtTheLoweredLimit) {
    // It listens but nothing here ever answers, so a client connects and then waits in vain. Port
    // 0 lets the system pick a free port, which serverPort reports.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    platform::HttpFetch::SetLimits({2000, 1});
    RecordingFetch fetch;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(Fetch("http://127.0.0.1:" + std::to_string(silent.serverPort()) + "/page.htm", fetch),
              platform::kFetchFailed);
    // Less than the 10 s that Fetch itself waits, so passing means the transfer ended on its own.
    EXPECT_LT(clock.elapsed(), 8000);
    EXPECT_EQ(ReadTestFile(target_), kOld);
    EXPECT_EQ(Leftovers(), QStringList{"page.htm"});
}

TEST_F(HttpFetchTest, AWriteFailureIsAFailureAndLeavesNoTemporary) {
    ASSERT_TRUE(server_.Ready());
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // A write past the file size limit raises SIGXFSZ, which by default kills the process. Once
    // ignored, the write fails with an error instead, so this must come before the limit is
    // lowered.
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // 64 KiB is well below the 300 KiB of big.bin, which SetUp has already written. Only the soft
    // limit changes, so the old one can be put back without privileges.
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    RecordingFetch fetch;
    const std::int32_t result = Fetch(server_.Base() + "/big.bin", fetch);
    // Restored before any check, as the limit holds for the whole process.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(result, platform::kFetchFailed);
    EXPECT_EQ(ReadTestFile(target_), kOld);
    EXPECT_EQ(Leftovers(), QStringList{"page.htm"});
}

TEST(HttpFetchStart, RefusesWhatItCannotStart) {
    QTemporaryDir folder;
    RecordingFetch fetch;
    // Three refusals at the start: an empty URL, a target that is an existing folder, and a target
    // whose parent folder is missing.
    EXPECT_FALSE(fetch.GetFile("", folder.filePath("x").toStdString(), 3));
    EXPECT_FALSE(fetch.GetFile("http://127.0.0.1/", folder.path().toStdString(), 3));
    EXPECT_FALSE(fetch.GetFile("http://127.0.0.1/", folder.filePath("no/such/x").toStdString(), 3));
}

TEST(BusyAnimation, SlidesItsBandWhileRunningAndStartsAgainFromTheLeft) {
    QWidget parent;
    parent.resize(200, 40);
    platform::BusyAnimation busy(&parent, {10, 10, 110, 20});
    busy.SetColors(0x0000FF, 0xFFFFFF);
    busy.Start();
    EXPECT_TRUE(busy.Running());
    ASSERT_TRUE(RunUntil([&] { return busy.Step() >= 5; }, 3000));
    busy.Stop();
    const int stopped = busy.Step();
    EXPECT_FALSE(busy.Running());
    // The event loop keeps running, so a timer still alive after Stop would move the step on.
    RunUntil([] { return false; }, 200);
    EXPECT_EQ(busy.Step(), stopped);
    bool both = false;
    // Looks for a column in the band's colour whose mirror image has the other colour, say 10 and
    // 89. A plain fill or a centred band has no such pair.
    for (int x = 0; x < 100 && !both; ++x) both = busy.ColorAt(x) == 0x0000FF && busy.ColorAt(99 - x) == 0xFFFFFF;
    EXPECT_TRUE(both);
    busy.Start();
    EXPECT_EQ(busy.Step(), 0);
    busy.Start();  // twice is once
    EXPECT_TRUE(busy.Running());
}

}  // namespace
