// FTP transfers through the pipe beside curl on the same test server
// (tests/tools/ftp-server, started here over a folder in /dev/shm) and the
// same 50 MB file, in one run:
//   ftp_download_50mb / ftp_download_50mb_curl   RETR into /dev/shm
//   ftp_upload_50mb / ftp_upload_50mb_curl       STOR from /dev/shm
// The pipe's runs report rss_growth_mb (peak RSS growth) and
// timer_late_ms_max: how late, at most, a 10 ms timer beside the transfer
// fired.
#include "platform/ftp_pipe.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <string>

#include <benchmark/benchmark.h>

namespace {

constexpr qint64 kSize = 50ll * 1024 * 1024;

struct Server {
    QTemporaryDir dir{"/dev/shm/quillet-ftp-bench-XXXXXX"};
    QProcess process;
    int port = 0;
    Server() {
        QDir().mkpath(dir.path() + "/root");
        // Written a megabyte at a time, so that the peak RSS the transfers
        // are measured against is not raised here.
        Fill(dir.path() + "/root/big.bin", 'f');
        Fill(dir.path() + "/up.bin", 'u');
        process.start("/usr/bin/python3", {QStringLiteral(QUILLET_FTP_SERVER), dir.path() + "/root"});
        process.waitForStarted(5000);
        while (port == 0 && process.waitForReadyRead(5000))
            while (process.canReadLine()) {
                const QByteArray line = process.readLine().trimmed();
                if (line.startsWith("READY ")) port = line.mid(6).toInt();
            }
    }
    ~Server() {
        process.closeWriteChannel();
        if (!process.waitForFinished(3000)) process.kill(), process.waitForFinished(1000);
    }
    std::string Host() const { return "127.0.0.1:" + std::to_string(port); }
    static void Fill(const QString& path, char byte) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return;
        const QByteArray chunk(1024 * 1024, byte);
        for (qint64 done = 0; done < kSize; done += chunk.size()) file.write(chunk);
    }
    QString Url(const QString& name) const {
        return QString("ftp://alice:s3cret@127.0.0.1:%1/%2").arg(port).arg(name);
    }
};

Server& TheServer() {
    static Server* server = new Server;
    return *server;
}

long PeakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct Done final : platform::FtpSink {
    bool ended = false;
    void OnPipeEvent(platform::FtpPipe&, const platform::FtpEvent& event) override {
        if (event.code == platform::kFtpEventBase + platform::kFtpQueueEnded) ended = true;
    }
};

void RunPipe(benchmark::State& state, bool upload) {
    Server& server = TheServer();
    if (!server.port) {
        state.SkipWithError("no server");
        return;
    }
    const long before = PeakRssKb();
    qint64 lateMax = 0;
    for (auto _ : state) {
        platform::FtpPipe pipe({server.Host(), "", "alice", "s3cret"});
        Done done;
        pipe.Advise(&done);
        platform::FtpTask task;
        if (upload) {
            task.kind = platform::kFtpUploadFile;
            task.item.path = "/up.bin";
            task.local = (server.dir.path() + "/up.bin").toStdString();
        } else {
            task.kind = platform::kFtpDownloadFile;
            task.item = {"/big.bin", platform::kFtpFileItem, kSize, 0};
            task.local = (server.dir.path() + "/down.bin").toStdString();
        }
        QElapsedTimer beat;
        beat.start();
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            lateMax = std::max(lateMax, beat.restart() - 10);
        });
        timer.start();
        pipe.QueueTask(task);
        while (!done.ended) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        timer.stop();
    }
    state.counters["rss_growth_mb"] = static_cast<double>(PeakRssKb() - before) / 1024.0;
    state.counters["timer_late_ms_max"] = static_cast<double>(lateMax);
}

void RunCurl(benchmark::State& state, bool upload) {
    Server& server = TheServer();
    if (!server.port) {
        state.SkipWithError("no server");
        return;
    }
    for (auto _ : state) {
        QProcess curl;
        if (upload) curl.start("curl", {"-sS", "-T", server.dir.path() + "/up.bin", server.Url("up-curl.bin")});
        else curl.start("curl", {"-sS", "-o", server.dir.path() + "/down-curl.bin", server.Url("big.bin")});
        curl.waitForFinished(120000);
    }
}

void BM_FtpDownload(benchmark::State& state) { RunPipe(state, false); }
void BM_FtpDownloadCurl(benchmark::State& state) { RunCurl(state, false); }
void BM_FtpUpload(benchmark::State& state) { RunPipe(state, true); }
void BM_FtpUploadCurl(benchmark::State& state) { RunCurl(state, true); }

BENCHMARK(BM_FtpDownload)->Name("ftp_download_50mb")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FtpDownloadCurl)->Name("ftp_download_50mb_curl")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FtpUpload)->Name("ftp_upload_50mb")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FtpUploadCurl)->Name("ftp_upload_50mb_curl")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
