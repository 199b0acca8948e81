// Download tasks against the test server: what each end leaves behind (the
// target file, messages or beeps, running tasks), and how the URL splits.
#include "app/downloads.h"

#include "app/page_file.h"
#include "elements/picture_cache.h"
#include "platform/prompts.h"
#include "tests/support/notice_recorder.h"
#include "tests/support/test_files.h"
#include "tests/support/test_httpd.h"
#include "toolbox/link_ref.h"
#include "toolbox/pstring.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs real transfers from a local test server into a temporary folder and checks what is left
// when they end. A task that has started works inside the Qt event loop and deletes itself at its
// end, so the tests pump events until no task is running and do not touch the task afterwards; one
// that fails to start is deleted by the helper that started it. Results are read from outside: the
// target file, the folder's listing, recorded notices, counted beeps and the calls an image client
// receives. The last two tests need no server and call the URL splitter and the type mapping
// directly.
const QByteArray kOld = "the page as it was before\n";
const QByteArray kPage = "<HTML><BODY>remote</BODY></HTML>\n";
const char kCannotLocate[] = "Sorry, Quillet is not able to locate the requested URL.";
const char kNetworkError[] = "Cannot downlaoad the requested URL , because of a network error.";

// Takes the place of the current prompt hook for its lifetime and then puts that one back, so
// nested hooks have to end in reverse order. Boxes are dismissed and file choices declined at
// once, which keeps a test from waiting for a user.
class BeepCounter : public platform::PromptHook {
public:
    BeepCounter() : previous_(platform::CurrentPromptHook()) { platform::InstallPromptHook(this); }
    ~BeepCounter() override { platform::InstallPromptHook(previous_); }
    platform::BoxAnswer AnswerBox(platform::BoxIcon, platform::BoxButtons buttons, const std::string&) override {
        return platform::DismissAnswer(buttons);
    }
    bool ChooseFile(const std::string&, std::string&) override { return false; }
    void Beep() override { ++beeps; }
    int beeps = 0;

private:
    platform::PromptHook* previous_;
};

// A page task that remembers the URL it ended with (it deletes itself).
class WatchedPageDownload : public cPageDownload {
public:
    // The string belongs to the test and must outlive the task, which writes to it when the
    // transfer succeeds.
    explicit WatchedPageDownload(std::string* endUrl) : cPageDownload(false, nullptr), endUrl_(endUrl) {}
    // Copies the URL before the base class finishes the task, because the task may be gone once
    // that call returns.
    void OnSuccess() override {
        *endUrl_ = Url();
        cPageDownload::OnSuccess();
    }

private:
    std::string* endUrl_;
};

// Keeps one entry for each call, so the vector's size shows how often the client was told. The
// value is the aborted flag: true after an abort, false for a success and a failure alike.
class RecordingClient : public cImageFetchClient {
public:
    void ImageFetchDone(cImageDownload*, bool aborted) override { ends.push_back(aborted); }
    std::vector<bool> ends;
};

// Transfers advance only while events are processed, so this loop is what moves them on. The
// answer is whether the tasks are gone, not whether time was left.
bool WaitForNoTasks(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!cDownloadTask::Running().empty() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return cDownloadTask::Running().empty();
}

std::unique_ptr<cLinkRef> LinkTo(const std::string& url) {
    auto link = std::make_unique<cLinkRef>();
    EXPECT_EQ(link->SetURL(url.data(), static_cast<std::int32_t>(url.size())), kNoErr);
    return link;
}

class DownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteTestFile(served_.filePath("page.htm"), kPage);
        WriteTestFile(served_.filePath("big.htm"), QByteArray(200 * 1024, 'x'));
        target_ = QDir(folder_.path()).filePath("page.htm");
        // Old contents lie in the target before each test, so a replaced file can be told from one
        // left alone.
        WriteTestFile(target_, kOld);
    }

    // Starts a page download of the URL into the target: its start code.
    ResultCode StartPage(cPageDownload* task, const std::string& url) {
        Str255 spec;
        CToPStr(target_.toStdString().c_str(), spec, 256);
        cFileRef file(spec);
        // The link is a temporary that ends with this statement, while the transfer goes on later
        // in the event loop.
        const ResultCode code = task->Begin(file, *LinkTo(url));
        // A task that did not start does not delete itself, so it is deleted here. After kNoErr
        // the pointer is good only until the task ends.
        if (code != kNoErr) delete task;
        return code;
    }

    // Starts an image download of the URL into NAME in the target's folder.
    void StartImage(cImageFetchClient* client, const std::string& url, const char* name) {
        auto* image = new cImageDownload(client, *LinkTo(url));
        Str255 spec;
        CToPStr(QDir(folder_.path()).filePath(name).toStdString().c_str(), spec, 256);
        cFileRef file(spec);
        const ResultCode code = image->Start(file, *LinkTo(url));
        // Comes before the assertion, which returns from this helper on failure. It leaves only
        // the helper, not the test that called it.
        if (code != kNoErr) delete image;
        ASSERT_EQ(code, kNoErr) << url;
    }

    // Hidden files are listed as well, so a temporary file with a leading dot would show up as a
    // leftover.
    QStringList Files() const {
        return QDir(folder_.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // Must stay above server_, which is built from this folder's path and is destroyed before the
    // folder is removed.
    QTemporaryDir served_, folder_;
    TestHttpd server_{served_.path()};
    QString target_;
    platform::ScopedNoticeRecorder notices_;
    BeepCounter beeps_;
};

TEST_F(DownloadTest, APageArrivesWholeAtTheUrlItWasRedirectedTo) {
    ASSERT_TRUE(server_.Ready());
    std::string endUrl;
    auto* task = new WatchedPageDownload(&endUrl);
    ASSERT_EQ(StartPage(task, server_.Base() + "/moved/page.htm#part"), kNoErr);
    // The event loop has not run since the start, so the task is still alive and its progress can
    // be read; after the wait below the pointer must not be used.
    ASSERT_EQ(cDownloadTask::Running().size(), 1u);
    EXPECT_TRUE(task->ProgressState().shown);
    EXPECT_TRUE(task->ProgressState().busy);
    // The text shows the URL as asked for, with its fragment, and not the place it is redirected
    // to.
    EXPECT_EQ(task->ProgressState().text, "Downloading " + server_.Base() + "/moved/page.htm#part");
    ASSERT_TRUE(WaitForNoTasks(10000));
    EXPECT_EQ(ReadTestFile(target_), kPage);
    // The fragment is carried over from the requested URL to the new address.
    EXPECT_EQ(endUrl, server_.Base() + "/page.htm#part");
    EXPECT_TRUE(notices_.notices.empty());
    EXPECT_EQ(beeps_.beeps, 0);
}

TEST_F(DownloadTest, EachFailureShowsOneMessageAndLeavesTheFolderAsItWas) {
    ASSERT_TRUE(server_.Ready());
    const struct {
        std::string url;
        const char* message;
    } cases[] = {
        {server_.Base() + "/missing.htm", kCannotLocate},
        {server_.Base() + "/away/ftp", kCannotLocate},
        {server_.Base() + "/cut/big.htm", kNetworkError},
        {server_.Base() + "/loop", kNetworkError},
        {TestHttpd::Refused() + "/page.htm", kNetworkError},
    };
    for (const auto& c : cases) {
        // Emptied for each URL, so that the count of one below belongs to this case alone.
        notices_.notices.clear();
        // Even a refused connection starts with kNoErr; the failure comes later, out of the event
        // loop, as a notice.
        ASSERT_EQ(StartPage(new cPageDownload(false, nullptr), c.url), kNoErr) << c.url;
        ASSERT_TRUE(WaitForNoTasks(10000)) << c.url;
        ASSERT_EQ(notices_.notices.size(), 1u) << c.url;
        EXPECT_EQ(notices_.notices[0].text, c.message) << c.url;
        EXPECT_EQ(notices_.notices[0].icon, platform::NoticeIcon::Stop);
        EXPECT_EQ(ReadTestFile(target_), kOld) << c.url;
        // The old page is the only file, so a transfer cut halfway has left no partial file beside
        // it.
        EXPECT_EQ(Files(), QStringList{"page.htm"}) << c.url;
    }
    EXPECT_EQ(beeps_.beeps, 0);
}

TEST_F(DownloadTest, OtherSchemesAreRefusedAtTheStart) {
    for (const char* url : {"https://127.0.0.1/page.htm", "ftp://127.0.0.1/page.htm", "file:///etc/passwd"}) {
        // The scheme is checked before anything runs: the code is the only report, no notice
        // follows, and StartPage deletes the task.
        EXPECT_EQ(StartPage(new cPageDownload(false, nullptr), url), kUrlNotLocalErr) << url;
        EXPECT_TRUE(cDownloadTask::Running().empty());
    }
    EXPECT_EQ(Files(), QStringList{"page.htm"});
    EXPECT_TRUE(notices_.notices.empty());
}

TEST_F(DownloadTest, AbortingEveryTaskEndsThemSilentlyAndKeepsTheOldFiles) {
    ASSERT_TRUE(server_.Ready());
    ASSERT_EQ(StartPage(new cPageDownload(false, nullptr), server_.Base() + "/slow/big.htm"), kNoErr);
    RecordingClient client;
    const std::string imageUrl = server_.Base() + "/slow/page.htm";
    StartImage(&client, imageUrl, "image.gif");
    ASSERT_EQ(cDownloadTask::Running().size(), 2u);
    // Let the transfers begin, so that they are cut in the middle.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 800) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    cDownloadTask::AbortAll();
    // No events are processed between the abort and this check, so AbortAll has to empty the list
    // before it returns.
    EXPECT_TRUE(cDownloadTask::Running().empty());
    EXPECT_EQ(client.ends, std::vector<bool>{true});
    // Another half second of events gives a late reply its chance to appear as a file, a notice, a
    // beep or a second call to the client.
    clock.restart();
    while (clock.elapsed() < 500) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(ReadTestFile(target_), kOld);
    EXPECT_EQ(Files(), QStringList{"page.htm"});
    EXPECT_TRUE(notices_.notices.empty());
    EXPECT_EQ(beeps_.beeps, 0);
}

TEST_F(DownloadTest, AnImageTaskBeepsOnFailureAndTellsItsViewOnce) {
    ASSERT_TRUE(server_.Ready());
    RecordingClient client;
    const std::string url = server_.Base() + "/missing.gif";
    StartImage(&client, url, "missing.gif");
    ASSERT_TRUE(WaitForNoTasks(10000));
    // One call, and false although the image failed: the flag tells an abort, not a failure.
    EXPECT_EQ(client.ends, std::vector<bool>{false});
    EXPECT_EQ(beeps_.beeps, 1);
    EXPECT_TRUE(notices_.notices.empty());
    EXPECT_EQ(Files(), QStringList{"page.htm"});
}

TEST_F(DownloadTest, AnEndedImageTaskNeverLeavesItsPictureWaiting) {
    ASSERT_TRUE(server_.Ready());
    QFile::copy(qEnvironmentVariable("QUILLET_TEST_DATA") + "/images/transparent.gif",
                served_.filePath("logo.gif"));
    const struct {
        const char* path;
        bool arrives;
    } cases[] = {{"/logo.gif", true}, {"/cut/logo.gif", false}, {"/missing.gif", false}};
    for (const auto& c : cases) {
        const std::string url = server_.Base() + c.path;
        auto acquired = LinkTo(url);
        cPictureRef* picture = nullptr;
        ASSERT_EQ(AcquirePicture(acquired.get(), &picture), kNoErr);
        // Puts the picture in the state of one whose download is pending. The task below gets only
        // the URL, so it has to reach this picture by its address.
        picture->SetDownloading(true);
        RecordingClient client;
        StartImage(&client, url, "logo.gif");
        ASSERT_TRUE(WaitForNoTasks(10000)) << url;
        EXPECT_FALSE(picture->IsDownloading()) << url;
        EXPECT_EQ(client.ends, std::vector<bool>{false}) << url;
        // GetUrl may give null, which becomes an empty string here and so counts as not local.
        const std::string nowAt = picture->GetUrl() ? picture->GetUrl()->URL() : "";
        // rfind from position 0 can match only at the start, so this is a prefix test. A picture
        // that arrived now points to a local file; one that failed must not.
        EXPECT_EQ(nowAt.rfind("file:///", 0) == 0, c.arrives) << nowAt;
        EXPECT_EQ(picture->GetWidth() > 0, c.arrives) << url;
        // Gives back the reference AcquirePicture handed out, once the last check on the picture
        // is done.
        picture->Release();
        // Clears away the first round's file, so the failing rounds do not find a logo.gif already
        // in the folder.
        QFile::remove(QDir(folder_.path()).filePath("logo.gif"));
    }
}

TEST(DownloadPipe, SplitsHttpUrlsAndTakesTheSchemeWhole) {
    // A host of 256 characters is refused with kParamErr, the code the empty URL gets, and not
    // with the one for a foreign scheme.
    const std::string longHost(256, 'h');
    const struct {
        std::string url;
        ResultCode code;
        const char* host;
        const char* path;
    } cases[] = {
        {"http://example.test/dir/page.htm", kNoErr, "example.test", "/dir/page.htm"},
        {"HTTP://example.test:8080/x.cgi?id=3#top", kNoErr, "example.test:8080", "/x.cgi?id=3"},
        {"http://example.test", kNoErr, "example.test", "/"},
        {"example.test/a.gif", kNoErr, "example.test", "/a.gif"},
        {"https://example.test/", kUrlNotLocalErr, "", ""},
        {"httpx://example.test/", kUrlNotLocalErr, "", ""},
        {"ftp://example.test/", kUrlNotLocalErr, "", ""},
        {"file:///etc/passwd", kUrlNotLocalErr, "", ""},
        {"", kParamErr, "", ""},
        {"http://" + longHost + "/", kParamErr, "", ""},
    };
    // The port stays with the host and the query with the path, while the fragment is dropped; a
    // URL without a path gets "/". No scheme counts as http, but httpx is refused, so the scheme
    // is compared whole and not by its first letters.
    for (const auto& c : cases) {
        // Declared inside the loop so that no host or path of an earlier case is left when a split
        // fails and both are expected empty.
        std::string host, path;
        EXPECT_EQ(cDownloadPipe::SplitUrl(c.url.c_str(), host, path), c.code) << c.url;
        EXPECT_EQ(host, c.host) << c.url;
        EXPECT_EQ(path, c.path) << c.url;
    }
}

TEST(DownloadTaskTypes, MimeTypesSetTheFileTypeByKindOfTask) {
    RecordingClient client;
    // These two tasks are never started, so they can live on the stack and end with the test
    // instead of deleting themselves.
    cPageDownload page(false, nullptr);
    cImageDownload image(&client, cLinkRef());
    const struct {
        const char* mime;
        const char* page;
        const char* image;
    } cases[] = {
        {"text/html", "TEXT", "????"}, {"text/plain", "TEXT", "????"}, {"image/gif", "GIFf", "GIFf"},
        {"image/jpeg", "JPEG", "JPEG"}, {"application/zip", "JPEG", "JPEG"},
    };
    auto text = [](FourCC type) {
        // Takes the four characters from the high byte down, so the type reads in its usual order.
        return std::string{char(type >> 24), char(type >> 16), char(type >> 8), char(type)};
    };
    // The same two tasks go through all rows, so a row can depend on the one before it:
    // application/zip expects JPEG straight after image/jpeg has set it. Moving rows can change
    // the results.
    for (const auto& c : cases) {
        page.SetMimeType(c.mime);
        image.SetMimeType(c.mime);
        EXPECT_EQ(text(page.FileType()), c.page) << c.mime;
        EXPECT_EQ(text(image.FileType()), c.image) << c.mime;
    }
}

}  // namespace
