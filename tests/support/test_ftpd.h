// Starts tests/tools/ftp-server on 127.0.0.1 over a copy of a folder, for
// tests that talk FTP. The server ends with this object (its standard input
// closes), and by itself after 60 s or 2,000 commands. Users: alice (all
// rights) and reader (read only), both with the password s3cret.
#pragma once
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>

#include <string>

class TestFtpd {
public:
    // `fixture` is copied under a temporary root ("" for an empty root).
    explicit TestFtpd(const QString& fixture, const QStringList& options = {}) {
        for (const char* name : {"ftp_proxy", "FTP_PROXY", "all_proxy", "ALL_PROXY"}) qunsetenv(name);
        root_ = dir_.path() + "/root";
        QDir().mkpath(root_);
        if (!fixture.isEmpty()) Copy(fixture, root_);
        const QString script = qEnvironmentVariable("QUILLET_TEST_DATA") + "/../tools/ftp-server";
        log_ = dir_.path() + "/commands.log";
        QStringList args{script, root_, "--stamp", "--log", log_};
        args += options;
        // The Debian interpreter, which has the server library.
        process_.start("/usr/bin/python3", args);
        if (!process_.waitForStarted(5000)) return;
        while (port_ == 0 && process_.waitForReadyRead(5000)) {
            while (process_.canReadLine()) {
                const QByteArray line = process_.readLine().trimmed();
                if (line.startsWith("READY ")) port_ = line.mid(6).toInt();
            }
        }
    }
    ~TestFtpd() {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(3000)) process_.kill(), process_.waitForFinished(1000);
    }

    bool Ready() const { return port_ != 0; }
    // "127.0.0.1:PORT"
    std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }
    const QString& Root() const { return root_; }
    // A scratch folder beside the server's root, for local files.
    QString Scratch() const {
        const QString path = dir_.path() + "/local";
        QDir().mkpath(path);
        return path;
    }
    // The commands the server received, one a line.
    QByteArray Commands() const {
        QFile file(log_);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A loopback host nobody listens on (the port was free a moment ago).
    static std::string Refused() {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const int port = probe.serverPort();
        probe.close();
        return "127.0.0.1:" + std::to_string(port);
    }

    static void Copy(const QString& from, const QString& to) {
        QDir source(from);
        for (const QFileInfo& info : source.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            const QString target = to + "/" + info.fileName();
            if (info.isDir()) {
                QDir().mkpath(target);
                Copy(info.filePath(), target);
            } else if (info.fileName() != ".keep") {
                QFile::copy(info.filePath(), target);
            }
        }
    }

private:
    QTemporaryDir dir_;
    QString root_, log_;
    QProcess process_;
    int port_ = 0;
};
