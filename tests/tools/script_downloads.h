// The script tool's side of downloads: the test server (`httpd DIR`, `dump
// httpd`), the tasks (`wait downloads`, `dump downloads`, `download
// cancel`), and the files they leave (`dump folder`, `dump file`). Once
// the server runs, output shows its address as "$HTTP", and script lines
// may use "$HTTP" and "$REFUSED".
#pragma once
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>

#include <charconv>
#include <cstdio>
#include <functional>
#include <iostream>
#include <map>
#include <streambuf>
#include <string>
#include <vector>

#include "app/downloads.h"
#include "app/page_file.h"
#include "dialogs/download_dialogs.h"
#include "platform/dialog.h"
#include "resources/dialogs/dialog_ids.h"
#include "tests/tools/line_mask.h"
#include "tests/tools/text_escape.h"

namespace scriptdownloads {

// Start sets up what the other methods lean on: port_ for Running and Base, refused_ for Expand,
// and the filter on std::cout. The dumps of tasks, folders and files need no server.
class ScriptDownloads {
public:
    using PathShower = std::function<std::string(const std::string&)>;
    explicit ScriptDownloads(PathShower shownPath) : shownPath_(std::move(shownPath)) {}
    ~ScriptDownloads() {
        // The order matters: what is buffered leaves through the filter, then std::cout gets its
        // own buffer back, and only then is the filter deleted. Otherwise std::cout would write
        // through a dead pointer.
        std::cout.flush();
        if (filter_) std::cout.rdbuf(original_);
        delete filter_;
        if (server_.state() != QProcess::NotRunning) {
            // Closing its standard input lets the server see end of file. It has three seconds to
            // leave before it is killed.
            server_.closeWriteChannel();
            if (!server_.waitForFinished(3000)) server_.kill(), server_.waitForFinished(1000);
        }
    }

    // port_ becomes nonzero only when Start has read the server's READY line.
    bool Running() const { return port_ != 0; }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // "$HTTP" and "$REFUSED" put in place, once the server runs.
    std::string Expand(std::string line) const {
        if (!Running()) return line;
        for (const auto& [word, value] : {std::pair<std::string, std::string>{"$HTTP", Base()}, {"$REFUSED", refused_}})
            for (std::size_t at = 0; (at = line.find(word, at)) != std::string::npos; at += value.size())
                line.replace(at, word.size(), value);
        return line;
    }

    // True when the verb is one of these; ok false for a bad line.
    bool Verb(const std::string& verb, const std::string& rest, bool& ok) {
        if (verb == "httpd") {
            ok = !rest.empty() && !Running() && Start(rest);
            // A server that fails to start is a result the script can show, so the line counts as
            // good. A missing folder name or a second `httpd` while one runs is a bad line.
            if (!ok && !rest.empty() && !Running()) {
                std::cout << "httpd failed\n";
                ok = true;
            }
            return true;
        }
        // Only the prefix is tested here; Wait checks the rest, so "wait downloads x" is claimed
        // and then reported as bad.
        if (verb == "wait" && rest.rfind("downloads", 0) == 0) {
            ok = Wait(rest);
            return true;
        }
        if (verb == "download" && rest == "cancel") {
            ok = true;
            for (cDownloadTask* task : cDownloadTask::Running())
                if (auto* page = dynamic_cast<cPageDownload*>(task)) {
                    if (platform::Dialog* window = page->ProgressWindow()->Window();
                        window && window->UserClick(kProgressCancelItem))
                        return true;
                    break;
                }
            std::cout << "no download\n";
            return true;
        }
        if (verb != "dump") return false;
        if (rest == "downloads") {
            DumpTasks();
        } else if (rest == "httpd") {
            DumpRequests();
        } else if (rest.rfind("folder ", 0) == 0) {
            DumpFolder(rest.substr(7));
        } else if (rest.rfind("file ", 0) == 0) {
            DumpFile(rest.substr(5));
        } else {
            // Other `dump` topics are left for another handler.
            return false;
        }
        ok = true;
        return true;
    }

private:
    bool Start(const std::string& folder) {
        for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                                 "no_proxy", "NO_PROXY"})
            qunsetenv(name);
        if (!QDir(QString::fromStdString(folder)).exists()) return false;
        const QString script = qEnvironmentVariable("QUILLET_TEST_DATA") + "/../tools/httpd.py";
        server_.start("python3", {script, QString::fromStdString(folder)});
        if (!server_.waitForStarted(5000)) return false;
        // The five seconds apply to each wait for output, not to the whole start. "READY 8080"
        // gives 8080; text that is no number gives 0 and the wait goes on. Lines read here don't
        // reach log_.
        while (port_ == 0 && server_.waitForReadyRead(5000)) {
            while (server_.canReadLine()) {
                const QByteArray line = server_.readLine().trimmed();
                if (line.startsWith("READY ")) port_ = line.mid(6).toInt();
            }
        }
        if (port_ == 0) return false;
        // Port 0 lets the system pick a free port. The probe is closed at once, leaving an address
        // where it no longer listens, for trying refused connections.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        refused_ = "http://127.0.0.1:" + std::to_string(probe.serverPort());
        probe.close();
        // Text already buffered goes out unmasked before the switch. The filter gets the address
        // to mask before it is installed.
        std::cout.flush();
        original_ = std::cout.rdbuf();
        filter_ = new LineMask(original_, "$HTTP");
        filter_->text = Base();
        std::cout.rdbuf(filter_);
        return true;
    }

    // "wait downloads [SECONDS]": until no task is left or the time is up.
    static bool Wait(const std::string& rest) {
        const std::string word = "downloads";
        if (rest.rfind(word, 0) != 0) return false;
        int seconds = 10;
        // The number must follow one blank, fill the rest of the line and lie in 0 to 60; without
        // it the limit is ten seconds.
        if (rest.size() > word.size()) {
            if (rest[word.size()] != ' ') return false;
            const std::string number = rest.substr(word.size() + 1);
            const auto r = std::from_chars(number.data(), number.data() + number.size(), seconds);
            if (r.ec != std::errc() || r.ptr != number.data() + number.size() || seconds < 0 || seconds > 60)
                return false;
        }
        QElapsedTimer clock;
        clock.start();
        // Downloads need the event loop to move on, so events are handled in short turns rather
        // than by sleeping.
        while (!cDownloadTask::Running().empty() && clock.elapsed() < seconds * 1000LL)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // One more turn handles events still queued when the loop ended, so the list is read again
        // after it. Running out of time is printed with the number of tasks left and is no bad
        // line.
        QCoreApplication::processEvents();
        if (cDownloadTask::Running().empty()) std::cout << "downloads done\n";
        else std::cout << "downloads running " << cDownloadTask::Running().size() << '\n';
        return true;
    }

    void DumpTasks() {
        const auto& tasks = cDownloadTask::Running();
        if (tasks.empty()) std::cout << "downloads none\n";
        for (cDownloadTask* task : tasks) {
            auto* page = dynamic_cast<cPageDownload*>(task);
            // A task that isn't a page download is listed as an image and gets no progress line.
            // One without a file yet shows "-" as its path.
            std::cout << "download " << (page ? "page " : "image ") << platform::Utf8FromCp1252(task->Url()) << " -> "
                      << (task->File() ? shownPath_(task->File()->GetPath()) : std::string("-")) << '\n';
            if (!page) continue;
            const cDownloadProgressState state = page->ProgressState();
            std::cout << "  progress " << (state.shown ? "shown" : "hidden") << " busy " << (state.busy ? 1 : 0)
                      << " text \"" << textescape::Escape(state.text.data(), state.text.size()) << "\"\n";
        }
    }

    // "PATH STATUS COUNT" per path and status, sorted by path.
    void DumpRequests() {
        // The server notes a request before it answers; what it wrote is in
        // the pipe by now, and a short quiet spell shows nothing is left.
        while (server_.waitForReadyRead(100)) {
        }
        // The log grows over the whole run, so each dump counts all requests since the start, not
        // just the new ones. A line cut off at one read is completed by the next.
        log_ += server_.readAllStandardOutput();
        std::map<std::pair<std::string, int>, int> counts;
        for (const QByteArray& line : log_.split('\n')) {
            const QList<QByteArray> words = line.trimmed().split(' ');
            // A counted line has exactly four words: REQUEST, one that is ignored, the path and
            // the status. Two for /a.gif with 200 and one with 404 print "/a.gif 200 2" and
            // "/a.gif 404 1".
            if (words.size() != 4 || words[0] != "REQUEST") continue;
            ++counts[{words[2].toStdString(), words[3].toInt()}];
        }
        if (counts.empty()) std::cout << "httpd none\n";
        for (const auto& [key, count] : counts) std::cout << key.first << ' ' << key.second << ' ' << count << '\n';
    }

    static void DumpFolder(const std::string& folder) {
        const QDir dir(QString::fromStdString(folder));
        if (!dir.exists()) {
            std::cout << "no folder\n";
            return;
        }
        // Hidden files are listed too, subfolders are not. Sorting by name keeps the output stable
        // between runs.
        const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        if (files.isEmpty()) std::cout << "folder empty\n";
        for (const QFileInfo& file : files)
            std::cout << "file " << file.fileName().toStdString() << ' ' << file.size() << '\n';
    }

    static void DumpFile(const std::string& path) {
        QFile file(QString::fromStdString(path));
        if (!file.open(QIODevice::ReadOnly)) {
            std::cout << "no file\n";
            return;
        }
        QByteArray bytes = file.readAll();
        // Pairs go first; replacing lone carriage returns first would turn each "\r\n" into two
        // line ends.
        bytes.replace("\r\n", "\n");
        bytes.replace('\r', '\n');
        // Drops one final line end so that split gives no extra empty line: "a\r\nb\r\n" prints
        // two lines. An empty file still prints one bare "| ".
        if (bytes.endsWith('\n')) bytes.chop(1);
        for (const QByteArray& line : bytes.split('\n')) {
            std::string text(line.constData(), static_cast<std::size_t>(line.size()));
            std::cout << "| " << textescape::Escape(text.data(), text.size()) << '\n';
        }
    }

    PathShower shownPath_;
    QProcess server_;
    int port_ = 0;
    std::string refused_;
    QByteArray log_;
    // The buffer std::cout had before Start. It is borrowed, while filter_ is owned and deleted in
    // the destructor.
    std::streambuf* original_ = nullptr;
    LineMask* filter_ = nullptr;
};

}  // namespace scriptdownloads
