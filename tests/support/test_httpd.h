// Starts tests/tools/httpd.py on 127.0.0.1 serving a folder, for tests that
// fetch over HTTP. The server ends with this object (its standard input
// closes), and by itself after 60 s or 1,000 requests. Proxy variables are
// cleared so that loopback requests go straight to it.
#pragma once
#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QTcpServer>

#include <string>

class TestHttpd {
public:
    explicit TestHttpd(const QString& folder) {
        for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                                 "ALL_PROXY", "no_proxy", "NO_PROXY"})
            qunsetenv(name);
        const QString script = qEnvironmentVariable("QUILLET_TEST_DATA") + "/../tools/httpd.py";
        process_.start("python3", {script, folder});
        if (!process_.waitForStarted(5000)) return;
        while (port_ == 0 && process_.waitForReadyRead(5000)) {
            while (process_.canReadLine()) {
                const QByteArray line = process_.readLine().trimmed();
                if (line.startsWith("READY ")) port_ = line.mid(6).toInt();
                else log_ += line + "\n";
            }
        }
    }
    ~TestHttpd() {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(3000)) process_.kill(), process_.waitForFinished(1000);
    }

    bool Ready() const { return port_ != 0; }
    // "http://127.0.0.1:PORT"
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // The "REQUEST METHOD PATH STATUS" lines so far.
    QByteArray Requests() {
        log_ += process_.readAllStandardOutput();
        return log_;
    }

    // A loopback URL nobody listens on (the port was free a moment ago).
    static std::string Refused() {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const int port = probe.serverPort();
        probe.close();
        return "http://127.0.0.1:" + std::to_string(port);
    }

private:
    QProcess process_;
    int port_ = 0;
    QByteArray log_;
};
