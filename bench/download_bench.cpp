// Downloads through the Qt loop beside curl on the same URL. A server thread
// of this program answers every GET on 127.0.0.1 with a body held in memory,
// so that the disk and the network stay out of the figures.
//   download_50mb        a page download into /dev/shm until it finishes;
//                        the counter rss_growth_mb is the peak RSS growth
//   download_50mb_curl   curl -s -o /dev/shm/peer URL, the whole process
#include "app/downloads.h"
#include "app/page_file.h"
#include "toolbox/link_ref.h"
#include "toolbox/pstring.h"

#include <QCoreApplication>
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

constexpr std::size_t kBodySize = 50u * 1024u * 1024u;

class MemoryServer {
public:
    MemoryServer() : body_(kBodySize, 'q') {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener_, 16);
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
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
            const int client = accept(listener_, nullptr, nullptr);
            if (client < 0) break;
            std::string request;
            char buffer[4096];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t got = read(client, buffer, sizeof buffer);
                if (got <= 0) break;
                request.append(buffer, static_cast<std::size_t>(got));
            }
            const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                                     std::to_string(body_.size()) + "\r\nConnection: close\r\n\r\n";
            bool ok = write(client, head.data(), head.size()) == static_cast<ssize_t>(head.size());
            for (std::size_t sent = 0; ok && sent < body_.size();) {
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
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

MemoryServer& Server() {
    static MemoryServer server;
    return server;
}

long PeakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void download_50mb(benchmark::State& state) {
    const std::string url = Server().Url();
    Str255 spec;
    CToPStr("/dev/shm/quillet_download_bench.htm", spec, 256);
    const long before = PeakRssKb();
    for (auto _ : state) {
        cFileRef file(spec);
        cLinkRef link;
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
BENCHMARK(download_50mb)->Unit(benchmark::kMillisecond)->UseRealTime();

void download_50mb_curl(benchmark::State& state) {
    const QString url = QString::fromStdString(Server().Url());
    for (auto _ : state) {
        QProcess curl;
        curl.start("curl", {"-s", "--noproxy", "*", "-o", "/dev/shm/peer", url});
        if (!curl.waitForFinished(60000) || curl.exitCode() != 0) {
            state.SkipWithError("curl failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kBodySize));
    std::remove("/dev/shm/peer");
}
BENCHMARK(download_50mb_curl)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) unsetenv(name);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
