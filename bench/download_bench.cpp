// Downloads through the Qt loop beside curl on the same URL. A server thread
// of this program answers every GET on 127.0.0.1 with a body held in memory,
// so that the disk and the network stay out of the figures.
//   download_50mb        a page download into /dev/shm until it finishes;
//                        the counter rss_growth_mb is the peak RSS growth
//   download_50mb_curl   curl -s -o /dev/shm/peer URL, the whole process
//   fetch_200_images     a page of 200 remote 2 KB GIFs, from collecting its
//                        resources until it is saved with its local pictures
//   fetch_200_images_curl   curl --parallel --parallel-max 6 on the same URLs
#include "app/downloads.h"
#include "app/page_file.h"
#include "app/page_resources.h"
#include "engine/flow_engine.h"
#include "html/loaded_page.h"
#include "html/page_save.h"
#include "tests/support/page_window_app.h"
#include "tests/support/test_frame.h"
#include "toolbox/link_ref.h"
#include "toolbox/preferences.h"
#include "toolbox/pstring.h"
#include "views/text_view.h"

#include <QApplication>
#include <QDir>
#include <QProcess>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>

namespace {

// Times one large download and a page of many small images, each through the program's own classes
// and through a curl child process. Both sides fetch from a MemoryServer, whose thread answers one
// connection after another while the benchmark thread runs the Qt event loop until nothing is
// pending. There are two such servers, one for each body, started when first asked for their URL.
// Results are written under /dev/shm and removed after the runs. The proxy variables are cleared
// before the application object exists, so that requests go straight to the loopback address.
constexpr std::size_t kBodySize = 50u * 1024u * 1024u;

// Sends the same body and headers whatever path is asked for, so any file name can be put after
// the port. Each connection gets one response and is then closed.
class MemoryServer {
public:
    explicit MemoryServer(std::string body) : body_(std::move(body)) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port was left at 0, so the system picks a free one; getsockname below reads it back
        // for Url().
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener_, 16);
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // Started last, when the socket listens and the port is known, as Serve uses the listener
        // at once.
        thread_ = std::thread([this] { Serve(); });
    }
    // shutdown makes a blocked accept fail, which ends the loop in Serve; join then waits for the
    // thread, since destroying a std::thread that is still joinable terminates the program.
    ~MemoryServer() {
        stop_ = true;
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        thread_.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/big.htm"; }

private:
    void Serve() {
        while (!stop_) {
            // Clients are served strictly in turn. While one body is being written, further
            // connections wait in the listen backlog.
            const int client = accept(listener_, nullptr, nullptr);
            if (client < 0) break;
            std::string request;
            char buffer[4096];
            // A request can arrive in several pieces, so reading goes on until the blank line that
            // ends the headers. A GET has no body after it.
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t got = read(client, buffer, sizeof buffer);
                if (got <= 0) break;
                request.append(buffer, static_cast<std::size_t>(got));
            }
            const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                                     std::to_string(body_.size()) + "\r\nConnection: close\r\n\r\n";
            bool ok = write(client, head.data(), head.size()) == static_cast<ssize_t>(head.size());
            for (std::size_t sent = 0; ok && sent < body_.size();) {
                // write may take only part of the data; the loop continues from what was sent and
                // stops at the first write that makes no progress.
                const ssize_t put = write(client, body_.data() + sent, body_.size() - sent);
                ok = put > 0;
                if (ok) sent += static_cast<std::size_t>(put);
            }
            close(client);
        }
    }

    std::string body_;
    int listener_ = -1;
    int port_ = 0;
    // Atomic because the destructor sets it on one thread while Serve reads it on another.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

MemoryServer& Server() {
    static MemoryServer server(std::string(kBodySize, 'q'));
    return server;
}

// A 1 x 1 GIF padded with a comment to 2 KB.
std::string SmallGif() {
    // The length 19 is given because the literal contains zero bytes, at which the plain
    // constructor would stop.
    std::string gif("GIF87a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00", 19);
    gif += "\x21\xfe";
    // A comment block holds at most 255 bytes behind its length byte, so 2,008 bytes become seven
    // blocks of 255 and one of 223; the zero byte after the loop ends the chain. With the other
    // parts the file comes to 2,054 bytes.
    for (int left = 2048 - 40; left > 0; left -= 255) {
        const int n = left > 255 ? 255 : left;
        gif += static_cast<char>(n);
        gif.append(static_cast<std::size_t>(n), 'c');
    }
    gif += '\0';
    gif += std::string(",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;", 16);
    return gif;
}

MemoryServer& ImageServer() {
    static MemoryServer server(SmallGif());
    return server;
}

// Sets the number of IMG tags, of curl's URLs and of the files counted after each round.
constexpr int kImages = 200;

// On Linux ru_maxrss is in kilobytes and is a high-water mark: it never falls, so a difference
// shows only growth beyond the highest point reached before.
long PeakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void download_50mb(benchmark::State& state) {
    const std::string url = Server().Url();
    Str255 spec;
    CToPStr("/dev/shm/quillet_download_bench.htm", spec, 256);
    // Taken after Server() was called, so the server's own 50 MB body is already in this figure
    // and does not count as growth.
    const long before = PeakRssKb();
    for (auto _ : state) {
        cFileRef file(spec);
        cLinkRef link;
        // The pointer to the new download is not kept; the wait below watches the list of running
        // tasks instead.
        if (link.SetURL(url.data(), static_cast<std::int32_t>(url.size())) != kNoErr ||
            (new cPageDownload(false, nullptr))->Begin(file, link) != kNoErr) {
            state.SkipWithError("the download did not start");
            break;
        }
        while (!cDownloadTask::Running().empty()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    state.counters["rss_growth_mb"] = static_cast<double>(PeakRssKb() - before) / 1024.0;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kBodySize));
    std::remove("/dev/shm/quillet_download_bench.htm");
}
// Real time, because the server works on another thread and this one mostly waits for events; its
// CPU time would miss most of the transfer.
BENCHMARK(download_50mb)->Unit(benchmark::kMillisecond)->UseRealTime();

void download_50mb_curl(benchmark::State& state) {
    const QString url = QString::fromStdString(Server().Url());
    for (auto _ : state) {
        QProcess curl;
        // QProcess starts curl without a shell, so the * reaches it unexpanded and turns proxies
        // off for every host.
        curl.start("curl", {"-s", "--noproxy", "*", "-o", "/dev/shm/peer", url});
        // False when curl did not start or took longer than 60,000 ms; the exit code means
        // something only after it has finished.
        if (!curl.waitForFinished(60000) || curl.exitCode() != 0) {
            state.SkipWithError("curl failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kBodySize));
    std::remove("/dev/shm/peer");
}
BENCHMARK(download_50mb_curl)->Unit(benchmark::kMillisecond)->UseRealTime();

// The page's base and its image URLs: /dir/page.htm and /dir/iN.gif.
std::string ImageBase() {
    const std::string url = ImageServer().Url();
    // Cuts the server's URL at its last slash, dropping /big.htm, and puts /dir/ in its place.
    return url.substr(0, url.rfind('/')) + "/dir/";
}

void fetch_200_images(benchmark::State& state) {
    cDefaultPreferences preferences;
    InstallPreferences(&preferences);
    std::string html = "<HTML><BODY><P>";
    // The sources are relative; they become full URLs through the page link handed to
    // CollectResources.
    for (int i = 0; i < kImages; ++i) html += "<IMG SRC=\"i" + std::to_string(i) + ".gif\"> ";
    html += "</BODY></HTML>";
    const std::string pageUrl = ImageBase() + "page.htm";
    cLinkRef pageLink;
    if (pageLink.SetURL(pageUrl.data(), static_cast<std::int32_t>(pageUrl.size())) != kNoErr) return;
    int round = 0;
    for (auto _ : state) {
        // Folder, page file and view are prepared with the clock stopped; timing starts just
        // before the resources are collected.
        state.PauseTiming();
        // A folder of its own each round: its pictures are new to the cache.
        const std::string folder = "/dev/shm/quillet_fetch_bench_" + std::to_string(round++) + "/";
        QDir().mkpath(QString::fromStdString(folder));
        const std::string pagePath = folder + "page.htm";
        Str255 path;
        CToPStr(pagePath.c_str(), path, 256);
        {
            FILE* page = std::fopen(pagePath.c_str(), "wb");
            if (page) std::fwrite(html.data(), 1, html.size(), page), std::fclose(page);
        }
        TestFrame frame;
        cTextView view;
        view.SetParentFrame(&frame);
        cPageFile* file = new cPageFile(path, false);
        if (view.Init(nullptr) != kNoErr ||
            view.ParseSourceIntoView(html.data(), static_cast<std::uint32_t>(html.size()), path) != kNoErr) {
            state.SkipWithError("the page did not load");
            // The reference held here is given up on both paths: on failure, and after the view
            // has been given the file.
            file->Release();
            break;
        }
        view.SetPageFile(file, false);
        file->Release();
        state.ResumeTiming();
        static_cast<void>(view.CollectResources(true, &pageLink));
        // The list may be null as well as empty, and both end the wait. WaitForMoreEvents sleeps
        // until something happens, so waiting does not spin.
        while (view.PendingImageFetches() && !view.PendingImageFetches()->empty())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // Without a document window the page is written here, as its save would.
        cHtmlPageData data;
        if (const cLoadedPage* loaded = view.LoadedPage()) data = loaded->PageData();
        if (SaveHtmlPage(path, *view.Engine(), data, nullptr) != kNoErr) state.SkipWithError("the page did not save");
        state.PauseTiming();
        // The 200 pictures and page.htm make 201 files; any other number means a fetch failed or
        // left something extra.
        if (QDir(QString::fromStdString(folder)).entryList(QDir::Files).size() != kImages + 1)
            state.SkipWithError("not every image arrived");
        QDir(QString::fromStdString(folder)).removeRecursively();
        state.ResumeTiming();
    }
    // The preferences are a local object, so they are taken out of use before it goes out of
    // scope.
    InstallPreferences(nullptr);
}
BENCHMARK(fetch_200_images)->Unit(benchmark::kMillisecond)->UseRealTime();

void fetch_200_images_curl(benchmark::State& state) {
    const std::string base = ImageBase();
    QDir().mkpath("/dev/shm/quillet_fetch_peer");
    QStringList args{"-s", "--noproxy", "*", "--parallel", "--parallel-max", "6"};
    for (int i = 0; i < kImages; ++i) {
        const QString name = "i" + QString::number(i) + ".gif";
        // curl pairs each -o with a URL in order, so every picture gets a file of its own.
        args << "-o" << "/dev/shm/quillet_fetch_peer/" + name << QString::fromStdString(base) + name;
    }
    for (auto _ : state) {
        QProcess curl;
        curl.start("curl", args);
        if (!curl.waitForFinished(60000) || curl.exitCode() != 0) {
            state.SkipWithError("curl failed");
            break;
        }
    }
    QDir("/dev/shm/quillet_fetch_peer").removeRecursively();
}
BENCHMARK(fetch_200_images_curl)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // Done before QApplication is made; curl inherits the changed environment as well.
    for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) unsetenv(name);
    // Page downloads show their progress window: widgets, offscreen.
    if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    if (!StartPageGlobals()) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
