// The script tool's side of the FTP window: `ftpd` starts the test server
// over a copy of tests/data/ftp in HOME/ftp (stopped at the script's end),
// `$FTP` in later lines is its 127.0.0.1:PORT and is printed back as `$FTP`;
// `ftp ...` acts in the topmost FTP window and `dump ftp` prints it.
#pragma once
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <functional>
#include <iostream>
#include <memory>
#include <streambuf>
#include <string>
#include <vector>

#include "platform/ftp_pipe.h"
#include "platform/ftp_window.h"
#include "sites/ftp_frame.h"
#include "tests/support/test_ftpd.h"
#include "tests/tools/line_mask.h"
#include "tests/tools/text_escape.h"

namespace scriptftp {

// Shows every occurrence of the server's address as `$FTP` on the stream
// it is put on, for as long as it lives.
class HostMask : public LineMask {
public:
    // Hands the stream's present buffer to LineMask before installing itself, so LineMask still
    // has somewhere to write. The stream must outlive the mask, because the destructor uses it
    // again.
    explicit HostMask(std::ostream& out) : LineMask(out.rdbuf(), "$FTP"), out_(out) { out.rdbuf(this); }
    ~HostMask() override {
        // Flushes before the buffers are swapped back, while the mask is still the stream's
        // buffer. Masks stacked on one stream must go in reverse order, since each puts back the
        // buffer it found.
        sync();
        out_.rdbuf(Target());
    }
    // Another name for the base's text, not a copy: assigning the server's address here changes
    // what the mask looks for in later output.
    std::string& host = text;

private:
    std::ostream& out_;
};

// Owns at most one server process. A failed Start keeps its process object, so another Start is
// refused until Stop has run; destruction stops whatever is left.
class Server {
public:
    ~Server() { Stop(); }
    // True only once the server has announced a port. The folder is made and filled before the
    // process starts, so the server finds its files in place.
    bool Start(const std::string& home, const std::string& options) {
        if (process_) return false;
        const QString root = QString::fromStdString(home) + "/ftp";
        QDir().mkpath(root);
        TestFtpd::Copy(qEnvironmentVariable("QUILLET_TEST_DATA") + "/ftp", root);
        // The commands it receives go beside the served folder, not into it.
        QStringList args{qEnvironmentVariable("QUILLET_TEST_DATA") + "/../tools/ftp-server", root, "--stamp",
                         "--log", QString::fromStdString(home) + "/ftp-commands.log"};
        // The options are cut at spaces and runs of spaces add nothing, so a single option cannot
        // contain a space.
        for (const QString& word : QString::fromStdString(options).split(' ', Qt::SkipEmptyParts)) args << word;
        process_ = std::make_unique<QProcess>();
        process_->start("/usr/bin/python3", args);
        if (!process_->waitForStarted(5000)) return false;
        // The five seconds bound each wait for more output, not the whole start. Silence that
        // long, or the process ending, leaves the port at 0 and Start fails.
        while (port_ == 0 && process_->waitForReadyRead(5000))
            while (process_->canReadLine()) {
                // Only complete lines are read, so a port number that has half arrived is not
                // parsed. "READY 2121" gives 2121; text that is no number gives 0 and the waiting
                // goes on.
                const QByteArray line = process_->readLine().trimmed();
                if (line.startsWith("READY ")) port_ = line.mid(6).toInt();
            }
        return port_ != 0;
    }
    // Does nothing when no process is held, so an explicit call followed by the destructor is
    // harmless.
    void Stop() {
        if (!process_) return;
        // End of input is the request to finish. The process has three seconds to exit by itself
        // before it is killed, and the wait after the kill lets it end before its QProcess is
        // destroyed.
        process_->closeWriteChannel();
        if (!process_->waitForFinished(3000)) process_->kill(), process_->waitForFinished(1000);
        process_.reset();
    }
    std::string Host() const { return port_ ? "127.0.0.1:" + std::to_string(port_) : std::string(); }

private:
    std::unique_ptr<QProcess> process_;
    int port_ = 0;
};

// The length is passed along with the pointer, so a zero byte inside the text does not cut it
// short.
inline std::string Quote(const std::string& bytes) {
    return "\"" + textescape::Escape(bytes.data(), bytes.size()) + "\"";
}

// A server's name as the window shows it: UTF-8 when it is.
inline std::string NameQuote(const std::string& name) {
    // A name that does not convert exactly is shown from its raw bytes. The UTF-8 pair C3 A9
    // becomes the single byte E9 before it is escaped.
    std::string cp;
    return Quote(platform::Cp1252FromUtf8Exact(name, cp) ? cp : name);
}

// Every entry under a folder, sorted: `folder PATH` or `file PATH SIZE`.
inline void ListFiles(std::ostream& out, const QString& root) {
    QStringList lines;
    // A std::function because the lambda has to call itself by name. The prefix carries the path
    // relative to the root, so the output does not depend on where the root lies.
    std::function<void(const QString&, const QString&)> walk = [&](const QString& folder, const QString& prefix) {
        // Hidden and system entries are asked for so that stray files show up too. Leaving out the
        // dot entries keeps the walk from going back into the same or the parent folder.
        for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                                QDir::NoDotAndDotDot)) {
            const QString path = prefix + info.fileName();
            // A link to a folder is listed as a file and not entered, so links that form a loop
            // cannot make the walk endless.
            if (info.isDir() && !info.isSymLink()) {
                lines << "folder " + path;
                walk(info.filePath(), path + "/");
            } else {
                lines << "file " + path + " " + QString::number(info.size());
            }
        }
    };
    walk(root, QString());
    // Whole lines are sorted, so all "file" lines come before the "folder" lines, whatever order
    // the walk met them in.
    lines.sort();
    for (const QString& line : lines) out << line.toStdString() << '\n';
}

// "A" "B" C: the words, quotes taken off.
inline std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        // Quotes have no escapes inside them. An empty pair gives an empty word, and a missing
        // closing quote takes the rest of the line. A quote in the middle of a bare word is an
        // ordinary character.
        if (text[i] == '"') {
            const std::size_t end = text.find('"', i + 1);
            words.push_back(text.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1));
            i = end == std::string::npos ? text.size() : end + 1;
        } else {
            const std::size_t end = std::min(text.find(' ', i), text.size());
            words.push_back(text.substr(i, end - i));
            i = end;
        }
    }
    return words;
}

inline void DumpFtp(std::ostream& out) {
    cFtpFrame* frame = TopmostFtpFrame();
    if (!frame) {
        out << "ftp none\n";
        return;
    }
    // Pane 1 is the tree and 2 the list, the same numbers the `pane` verb sets.
    const int pane = frame->Panes().ActivePane();
    out << "ftp busy " << frame->busy << " transfer " << frame->transfer << " refresh " << frame->refreshAfterTransfer
        << " pending " << frame->pendingRequest << " wait " << platform::WaitCursorLevels() << " pane "
        << (pane == 1 ? "tree" : pane == 2 ? "list" : "none") << '\n';
    out << "title " << Quote(frame->Title()) << '\n';
    out << "folderbar " << Quote(frame->Panes().FolderBarText()) << '\n';
    out << "status " << Quote(frame->Panes().StatusText()) << '\n';
    platform::RemoteFolderTree& tree = frame->Tree();
    for (const auto& [item, depth] : tree.Walk())
        out << "folder " << depth << ' ' << NameQuote(tree.Name(item)) << (item == tree.Selected() ? " selected" : "") << '\n';
    platform::RemoteFileList& list = frame->List();
    const std::vector<int> selected = list.SelectedRows();
    for (int i = 0; i < list.RowCount(); ++i) {
        const platform::RemoteFileList::Row& row = list.RowAt(i);
        const bool folder = platform::IsFtpFolderKind(row.kind);
        // Folders and rows with a negative size print a dash in place of the size.
        out << "row " << (folder ? "folder" : "file") << ' '
            << (folder || row.size < 0 ? std::string("-") : std::to_string(row.size)) << ' ' << NameQuote(row.name)
            << (std::find(selected.begin(), selected.end(), i) != selected.end() ? " selected" : "") << '\n';
    }
}

// `ftp wait [S]`: idle, closed or timeout.
inline std::string Wait(int seconds, const std::function<void()>& settle) {
    QElapsedTimer clock;
    clock.start();
    // The state is tested before events run, so an idle window answers at once; a limit of 0 gives
    // "timeout" without looking. The window is fetched anew each round because handling events may
    // close it.
    while (clock.elapsed() < seconds * 1000) {
        cFtpFrame* frame = TopmostFtpFrame();
        if (!frame) return "closed";
        if (frame->Idle() && frame->ConnectionsIdle()) return "idle";
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        settle();
    }
    return "timeout";
}

// The whole word must be a number: "20s" fails, though it has already put 20 into value, so test
// the result before using the value.
inline bool Number(const std::string& word, int& value) {
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    return ec == std::errc() && end == word.data() + word.size();
}

// False means the line was not understood. A missing window, folder or row is printed instead and
// counts as handled, so the script's output shows it.
inline bool FtpVerb(const std::string& rest, std::ostream& out, const std::function<void()>& settle,
                    const std::string& home) {
    const std::vector<std::string> words = Words(rest);
    if (words.empty()) return false;
    const std::string& what = words[0];
    if (what == "files" && words.size() == 2 && (words[1] == "local" || words[1] == "server")) {
        // The server side is the folder that Server::Start fills and serves under the same home.
        ListFiles(out, words[1] == "local" ? QDir::currentPath() : QString::fromStdString(home) + "/ftp");
        return true;
    }
    if (what == "timeouts") {
        int c = 0, r = 0, s = 0;
        if (words.size() != 4 || !Number(words[1], c) || !Number(words[2], r) || !Number(words[3], s)) return false;
        platform::FtpPipe::SetTimeouts({c, r, s});
        return true;
    }
    if (what == "wait") {
        int seconds = 20;
        if (words.size() > 1 && !Number(words[1], seconds)) return false;
        out << Wait(seconds, settle) << '\n';
        return true;
    }
    // The verbs above work without a window. From here on its absence is reported first, even for
    // a word that is no verb.
    cFtpFrame* frame = TopmostFtpFrame();
    if (!frame) {
        out << "ftp none\n";
        return true;
    }
    if (what == "select" && words.size() == 2) {
        platform::RemoteFolderTree::Item item = frame->Tree().Find(words[1]);
        if (!item) {
            out << "no folder " << Quote(words[1]) << '\n';
            return true;
        }
        frame->Tree().Select(item);
        return true;
    }
    if (what == "rows") {
        const std::vector<std::string> names(words.begin() + 1, words.end());
        if (!frame->List().SelectNames(names)) out << "no such row\n";
        return true;
    }
    if (what == "pane" && words.size() == 2 && (words[1] == "tree" || words[1] == "list")) {
        frame->Panes().SetActivePane(words[1] == "tree" ? 1 : 2);
        return true;
    }
    if (what == "open" && words.size() == 2) {
        for (int i = 0; i < frame->List().RowCount(); ++i)
            if (frame->List().RowAt(i).name == words[1]) {
                // Activates the first row whose stored name matches byte for byte, not the
                // converted form the dump prints. It returns at once, so the list is not read
                // again after the activation.
                frame->OnListActivated(i);
                return true;
            }
        out << "no such row\n";
        return true;
    }
    return false;
}

}  // namespace scriptftp
