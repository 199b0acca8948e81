// The FTP pipe against the test server: which events each piece of work
// raises, what it leaves on the server and on the disk (a failed transfer
// leaves the old file byte-identical and no temporary), and the name rules
// that keep the server's names off the local paths and out of commands.
#include "platform/ftp_pipe.h"

#include "tests/support/test_ftpd.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using namespace platform;

// Event codes carry a common base; the tests write the plain numbers and add it here, while
// Recorder::Codes takes it off again.
constexpr std::uint32_t E(std::uint32_t n) { return kFtpEventBase + n; }

// Keeps a copy of each event and runs the event loop from inside the callback, as a modal box
// would. If the pipe delivers another event before the first callback returns, nested is set and
// stays set.
struct Recorder final : FtpSink {
    std::vector<FtpEvent> events;
    bool nested = false, inside = false;
    void OnPipeEvent(FtpPipe&, const FtpEvent& event) override {
        if (inside) nested = true;
        inside = true;
        events.push_back(event);
        QCoreApplication::processEvents();  // a box would spin the loop too
        inside = false;
    }
    int Count(std::uint32_t number) const {
        int n = 0;
        for (const FtpEvent& e : events) n += e.code == E(number);
        return n;
    }
    // Returns the first match or null. The pointer goes into events, so it is good only until the
    // next event arrives or the list is cleared.
    const FtpEvent* Find(std::uint32_t number) const {
        for (const FtpEvent& e : events)
            if (e.code == E(number)) return &e;
        return nullptr;
    }
    std::vector<std::uint32_t> Codes() const {
        std::vector<std::uint32_t> codes;
        for (const FtpEvent& e : events) codes.push_back(e.code - kFtpEventBase);
        return codes;
    }
};

// Runs the loop until the pipe has nothing left, under a deadline.
bool Settle(FtpPipe& pipe, int ms = 15000) {
    // The pipe makes progress only while the event loop runs, so this pumps it in slices of up to
    // 20 ms and asks Idle after each. False means the deadline passed with work still pending.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (pipe.Idle()) return true;
    }
    return false;
}

FtpSettings Alice(const TestFtpd& server) { return {server.Host(), "", "alice", "s3cret"}; }

// The marker text keeps a file that cannot be opened apart from an empty one. Two missing files
// would compare equal, so tests that compare two reads also need to know that the file exists.
QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A fatal assertion leaves only this helper: the test is marked as failed but its body goes
    // on. It also needs the function to return void.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Lists files and folders at every depth, hidden ones included, so a stray temporary cannot escape
// notice. Paths are relative, found by cutting the folder and one slash, so the argument must not
// end in a slash. Sorting makes the result comparable with a literal list.
QStringList Files(const QString& folder) {
    QStringList names;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) names << it.next().mid(folder.size() + 1);
    names.sort();
    return names;
}

std::string U8(const QString& s) { return s.toUtf8().toStdString(); }

TEST(FtpNames, RulesForDiskAndCommands) {
    // The two rules differ: control characters fail both, since they could end or alter a command
    // line, while separators, dot names, the empty name and names over 255 bytes are refused only
    // for the disk. Length counts bytes, so 255 passes and 256 does not.
    struct Case {
        std::string name;
        bool safe, command;
    } cases[] = {
        {"a b.htm", true, true},      {"100%.htm", true, true},  {"", false, true},
        {".", false, true},           {"..", false, true},       {"../x", false, true},
        {"a\\b", false, true},        {"tab\tx", false, false},  {"cr\rx", false, false},
        {"del\x7fx", false, false},   {std::string(255, 'x'), true, true},
        {std::string(256, 'x'), false, true}, {"caf\xc3\xa9", true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsSafeFtpName(c.name), c.safe) << c.name;
        EXPECT_EQ(IsCommandSafe(c.name), c.command) << c.name;
    }
}

TEST(FtpNames, HostsAndUrls) {
    for (const char* good : {"ftp.example.org", "127.0.0.1:2121", "[::1]:21", "my-host_1"})
        EXPECT_TRUE(IsValidFtpHost(good)) << good;
    // A port has to be a number within range, so 0, 70000 and an empty port are refused.
    // Characters that would end or split the host part of a URL are refused too.
    for (const char* bad : {"", "a@b", "a/b", "h:0", "h:70000", "h:", "h o", "[::1", "h?x", "h#x"})
        EXPECT_FALSE(IsValidFtpHost(bad)) << bad;
    // The leading slash is written as %2F so that the path starts at the server's root and not at
    // the login folder. Later slashes stay as separators, and the last argument adds the closing
    // slash of a folder.
    EXPECT_EQ(FtpUrl("h", "/", true), "ftp://h/%2F/");
    EXPECT_EQ(FtpUrl("h", "/a b/100%/x#1?.htm", false), "ftp://h/%2Fa%20b/100%25/x%231%3F.htm");
    EXPECT_EQ(FtpUrl("h", "/docs", true), "ftp://h/%2Fdocs/");
}

TEST(FtpListing, FactsUnixAndDos) {
    // The entry for the listed folder itself (type=cdir) is dropped, leaving three of four. The
    // name is everything after the first space, so "a b.htm" keeps its own.
    const std::string facts =
        "type=cdir;modify=20010203040506; .\r\ntype=dir;modify=20010203040506; sub\r\n"
        "type=file;size=12;modify=20010203040506; a b.htm\r\ntype=OS.unix=symlink;size=1; up\r\n";
    const auto f = ParseFtpListing(facts, true);
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[0].name, "sub");
    EXPECT_EQ(f[0].kind, kFtpFolderItem);
    EXPECT_EQ(f[1].name, "a b.htm");
    EXPECT_EQ(f[1].size, 12);
    // 2001-02-03 04:05:06 in UTC, as seconds since 1970.
    EXPECT_EQ(f[1].time, 981173106);
    EXPECT_EQ(f[2].kind, kFtpLinkItem);

    // The "total" line gives no entry. The double space in "a  b.htm" has to survive, so the name
    // cannot be rebuilt from split words, and a link loses its " -> /" target.
    const std::string unix =
        "total 3\r\ndrwxr-xr-x   2 o g 4096 Feb 03  2001 my folder\r\n"
        "-rw-r--r--   1 o g   12 Feb 03  2001 a  b.htm\r\nlrwxrwxrwx 1 o g 1 Feb 03  2001 root -> /\r\n";
    const auto u = ParseFtpListing(unix, false);
    ASSERT_EQ(u.size(), 3u);
    EXPECT_EQ(u[0].name, "my folder");
    EXPECT_EQ(u[0].kind, kFtpFolderItem);
    EXPECT_EQ(u[1].name, "a  b.htm");
    EXPECT_EQ(u[1].size, 12);
    EXPECT_EQ(u[2].name, "root");
    EXPECT_EQ(u[2].kind, kFtpLinkItem);

    const auto d = ParseFtpListing("02-03-01  04:05PM       <DIR>          docs\r\n02-03-01  04:05AM  "
                                   "              77 read me.txt\r\n",
                                   false);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].kind, kFtpFolderItem);
    EXPECT_EQ(d[1].name, "read me.txt");
    EXPECT_EQ(d[1].size, 77);
    // Takes 04:05:06 off the time used above to reach midnight, 981158400, then adds 16:05 for
    // 04:05PM, giving 981216300. The date reads month, day, year.
    EXPECT_EQ(d[0].time, 981173106 - 4 * 3600 - 5 * 60 - 6 + 16 * 3600 + 5 * 60);
}

// Timeouts belong to the class and not to one pipe, so they are shortened before each test and put
// back afterwards; otherwise they would carry over into other tests in the same process.
class FtpPipeTest : public ::testing::Test {
protected:
    void SetUp() override { FtpPipe::SetTimeouts({5, 5, 5}); }
    void TearDown() override { FtpPipe::SetTimeouts({}); }
};

TEST_F(FtpPipeTest, ListsAndDownloadsAwkwardNames) {
    TestFtpd server(qEnvironmentVariable("QUILLET_TEST_DATA") + "/ftp");
    ASSERT_TRUE(server.Ready());
    FtpPipe pipe(Alice(server));
    Recorder sink;
    pipe.Advise(&sink);
    pipe.List("/");
    ASSERT_TRUE(Settle(pipe));
    // Points into the recorder's list, so the names are copied out before more work adds events.
    const FtpEvent* listed = sink.Find(kFtpListed);
    ASSERT_TRUE(listed && listed->entries);
    std::vector<std::string> names;
    for (const FtpEntry& e : *listed->entries) names.push_back(e.name);
    // The order of a listing is the server's choice, so the names are sorted before comparing.
    std::sort(names.begin(), names.end());
    const std::vector<std::string> expected = {"100%.htm", "a b.htm", "caf\xc3\xa9.htm", "docs",
                                               "empty",    "hostile", "index.htm", "q?.htm", "ro",
                                               "x#1.htm"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(sink.Codes().front(), kFtpConnecting);
    EXPECT_EQ(sink.Count(kFtpLoggedIn), 1);

    const QString local = server.Scratch();
    for (const std::string& name : {"100%.htm", "a b.htm", "caf\xc3\xa9.htm", "q?.htm", "x#1.htm"}) {
        FtpTask task;
        task.kind = kFtpDownloadFile;
        task.item.path = "/" + name;
        task.local = U8(local) + "/" + name;
        pipe.QueueTask(task);
    }
    ASSERT_TRUE(Settle(pipe));
    EXPECT_EQ(sink.Count(kFtpDownloadDone), 5);
    // All five tasks are queued before the loop runs again, so they form one run with a single
    // start and a single end.
    EXPECT_EQ(sink.Count(kFtpQueueStarted), 1);
    EXPECT_EQ(sink.Count(kFtpQueueEnded), 1);
    for (const std::string& name : {"100%.htm", "a b.htm", "caf\xc3\xa9.htm", "q?.htm", "x#1.htm"}) {
        const QString n = QString::fromUtf8(name.c_str());
        EXPECT_EQ(Read(local + "/" + n), Read(server.Root() + "/" + n)) << name;
    }
    // Confirms that the five files exist, which the comparison of contents alone does not, and
    // that nothing lies beside them.
    EXPECT_EQ(Files(local).size(), 5);
    EXPECT_FALSE(sink.nested);
    // One login served it all.
    EXPECT_EQ(server.Commands().count("USER alice"), 1);
}

TEST_F(FtpPipeTest, RequestsAnswerOnceEach) {
    TestFtpd server(qEnvironmentVariable("QUILLET_TEST_DATA") + "/ftp");
    ASSERT_TRUE(server.Ready());
    FtpPipe pipe(Alice(server));
    Recorder sink;
    pipe.Advise(&sink);
    // The cases share one server and depend on their order: the second "new one" is refused
    // because the first created it, and index.htm can be deleted only once. A refusal comes from
    // the server, while names with a line break or a slash end as failed.
    struct Case {
        std::function<std::uint32_t()> request;
        std::uint32_t end;
    } cases[] = {
        {[&] { return pipe.CreateFolder("new one", "/docs"); }, kFtpRequestDone},
        {[&] { return pipe.CreateFolder("new one", "/docs"); }, kFtpRequestRefused},  // exists
        {[&] { return pipe.CreateFolder("x", "/ro"); }, kFtpRequestRefused},          // read only
        {[&] { return pipe.RenameItem("/a b.htm", "/docs/moved.htm"); }, kFtpRequestDone},
        {[&] { return pipe.DeleteFile("/index.htm"); }, kFtpRequestDone},
        {[&] { return pipe.DeleteFile("/index.htm"); }, kFtpRequestRefused},  // gone
        {[&] { return pipe.DeleteFile("/bad\r\nDELE x"); }, kFtpRequestFailed},
        {[&] { return pipe.CreateFolder("a/b", "/"); }, kFtpRequestFailed},
        {[&] { return pipe.DeleteItems("/docs", {{"img", kFtpFolderItem}, {"about.htm", kFtpFileItem}}); },
         kFtpRequestDone},
    };
    for (const Case& c : cases) {
        sink.events.clear();
        const std::uint32_t id = c.request();
        EXPECT_GE(id, 2u);
        ASSERT_TRUE(Settle(pipe));
        int ends = 0;
        // Events are matched by the id the request returned, so each request must end exactly
        // once, whichever way it ends.
        for (const FtpEvent& e : sink.events)
            if (e.taskId == id && (e.code == E(kFtpRequestDone) || e.code == E(kFtpRequestRefused) ||
                                   e.code == E(kFtpRequestFailed))) {
                ++ends;
                EXPECT_EQ(e.code, E(c.end)) << id;
            }
        EXPECT_EQ(ends, 1) << id;
    }
    // What the cases add up to: the renamed file and the new folder remain, while img and
    // about.htm are gone.
    EXPECT_EQ(Files(server.Root() + "/docs"), QStringList({"moved.htm", "new one"}));
    EXPECT_FALSE(QFile::exists(server.Root() + "/index.htm"));
    // If the line break in the bad name had been sent, the server would have logged the rest as a
    // command of its own.
    EXPECT_FALSE(server.Commands().contains("DELE x"));
}

TEST_F(FtpPipeTest, UploadsReplaceWholeAndLeaveNoTemporary) {
    TestFtpd server(qEnvironmentVariable("QUILLET_TEST_DATA") + "/ftp");
    ASSERT_TRUE(server.Ready());
    const QString local = server.Scratch();
    Write(local + "/index.htm", QByteArray(300000, 'n'));
    QDir().mkpath(local + "/site/deep");
    Write(local + "/site/deep/p.htm", "deep\n");
    FtpPipe pipe(Alice(server));
    Recorder sink;
    pipe.Advise(&sink);
    // Three tasks in one run: a large file over an existing one, a folder whose parents must be
    // created on the server, and a file in a folder that refuses writes.
    FtpTask file{kFtpUploadFile, {"/index.htm"}, U8(local + "/index.htm")};
    FtpTask folder{kFtpUploadFolder, {"/docs/site"}, U8(local + "/site")};
    FtpTask readOnly{kFtpUploadFile, {"/ro/notes.txt"}, U8(local + "/index.htm")};
    pipe.QueueTask(file);
    pipe.QueueTask(folder);
    pipe.QueueTask(readOnly);
    ASSERT_TRUE(Settle(pipe));
    EXPECT_EQ(Read(server.Root() + "/index.htm"), QByteArray(300000, 'n'));
    EXPECT_EQ(Read(server.Root() + "/docs/site/deep/p.htm"), "deep\n");
    EXPECT_EQ(Read(server.Root() + "/ro/notes.txt"), "read only\n");
    const FtpEvent* failed = sink.Find(kFtpUploadFailed);
    ASSERT_TRUE(failed);
    // The event's own code only says that the upload failed; detail holds the reason, with the
    // same base added.
    EXPECT_EQ(failed->detail, E(kFtpPermissionDenied));
    EXPECT_EQ(sink.Count(kFtpUploadDone), 2);
    EXPECT_EQ(sink.Count(kFtpQueueEnded), 1);
    for (const QString& name : Files(server.Root())) EXPECT_FALSE(name.contains(".part")) << name.toStdString();
}

// Ends a download by a dropped connection, by a missing remote file and by Abort. In each case the
// target must keep its old bytes and remain the only file in the folder, so partial data may not
// be written over it or left behind.
TEST_F(FtpPipeTest, BrokenDownloadsKeepTheOldFile) {
    struct Case {
        QStringList options;
        std::string remote;
        std::uint32_t sub;  // 0: any
        bool abort;
    } cases[] = {
        {{"--drop-after", "20000"}, "/big.bin", 0, false},
        {{}, "/removed.htm", kFtpNotFound, false},
        {{"--throttle", "20000"}, "/big.bin", 0, true},
    };
    for (const Case& c : cases) {
        TestFtpd server("", c.options);
        ASSERT_TRUE(server.Ready());
        Write(server.Root() + "/big.bin", QByteArray(200000, 'b'));
        const QString local = server.Scratch();
        Write(local + "/target", "the old file\n");
        FtpPipe pipe(Alice(server));
        Recorder sink;
        pipe.Advise(&sink);
        // The item carries the size a listing would have given: 200000 for the file that exists
        // and a made-up 10 for the one that does not.
        FtpTask task{kFtpDownloadFile, {c.remote, kFtpFileItem, c.remote == "/big.bin" ? 200000 : 10}, U8(local + "/target")};
        pipe.QueueTask(task);
        if (c.abort) {
            // Waits for the transfer to start, so that Abort interrupts a running download and not
            // just a queued one. The throttle keeps it from finishing first.
            QElapsedTimer clock;
            clock.start();
            while (!sink.Find(kFtpDownloadStarted) && clock.elapsed() < 10000) QCoreApplication::processEvents();
            pipe.Abort();
        }
        ASSERT_TRUE(Settle(pipe, 20000));
        EXPECT_EQ(Read(local + "/target"), "the old file\n") << c.remote;
        EXPECT_EQ(Files(local), QStringList({"target"}));
        EXPECT_EQ(sink.Count(kFtpQueueEnded), 1);
        // An abort is reported as its own event and not as a failed download, yet the run still
        // ends exactly once.
        if (c.abort) {
            EXPECT_EQ(sink.Count(kFtpAborted), 1);
        } else {
            const FtpEvent* failed = sink.Find(kFtpDownloadFailed);
            ASSERT_TRUE(failed);
            if (c.sub) EXPECT_EQ(failed->detail, E(c.sub));
        }
    }
}

TEST_F(FtpPipeTest, BrokenUploadKeepsTheRemoteFile) {
    TestFtpd server(qEnvironmentVariable("QUILLET_TEST_DATA") + "/ftp", {"--drop-after", "20000"});
    ASSERT_TRUE(server.Ready());
    const QString local = server.Scratch();
    Write(local + "/index.htm", QByteArray(400000, 'u'));
    // Taken before the pipe starts, as the reference for the unchanged remote file. The upload is
    // 400000 bytes and the server is told to drop after 20000, so it cannot complete.
    const QByteArray before = Read(server.Root() + "/index.htm");
    FtpPipe pipe(Alice(server));
    Recorder sink;
    pipe.Advise(&sink);
    pipe.QueueTask({kFtpUploadFile, {"/index.htm"}, U8(local + "/index.htm")});
    ASSERT_TRUE(Settle(pipe, 20000));
    EXPECT_EQ(sink.Count(kFtpUploadFailed), 1);
    EXPECT_EQ(Read(server.Root() + "/index.htm"), before);
    for (const QString& name : Files(server.Root())) EXPECT_FALSE(name.contains(".part")) << name.toStdString();
}

TEST_F(FtpPipeTest, FailedConnectionsEndTheirWork) {
    struct Case {
        // An empty host stands for the running test server, whose address is not known when the
        // table is built. The cases are a rejected password, an address that refuses connections
        // and a host that breaks the name rules.
        std::string host, password;
    } cases[] = {{"", "wrong"}, {TestFtpd::Refused(), "s3cret"}, {"bad@host", "s3cret"}};
    TestFtpd server("");
    ASSERT_TRUE(server.Ready());
    for (const Case& c : cases) {
        FtpPipe pipe({c.host.empty() ? server.Host() : c.host, "", "alice", c.password});
        Recorder sink;
        pipe.Advise(&sink);
        // One direct request and one queued download wait on the same connection, so its failure
        // has to end both kinds of work.
        const std::uint32_t request = pipe.CreateFolder("x", "/");
        pipe.QueueTask({kFtpDownloadFile, {"/x"}, U8(server.Scratch() + "/x")});
        ASSERT_TRUE(Settle(pipe));
        const std::vector<std::uint32_t> codes = sink.Codes();
        ASSERT_FALSE(codes.empty());
        // The connection failure comes last and only once, after the waiting work has been given
        // its own ending.
        EXPECT_EQ(codes.back(), kFtpConnectFailed) << c.host;
        EXPECT_EQ(sink.Count(kFtpConnectFailed), 1);
        const FtpEvent* failed = sink.Find(kFtpRequestFailed);
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->taskId, request);
        // Holds whether or not the run got as far as starting: a start without an end would leave
        // a listener waiting.
        EXPECT_EQ(sink.Count(kFtpQueueEnded), sink.Count(kFtpQueueStarted));
        for (const FtpEvent& e : sink.events) EXPECT_EQ(e.text.find("s3cret"), std::string::npos);
        EXPECT_FALSE(QFile::exists(server.Scratch() + "/x"));
    }
    EXPECT_FALSE(server.Commands().contains("s3cret"));
}

TEST_F(FtpPipeTest, HostileNamesNeverReachTheDisk) {
    TestFtpd server(qEnvironmentVariable("QUILLET_TEST_DATA") + "/ftp", {"--hostile"});
    ASSERT_TRUE(server.Ready());
    QDir().mkpath(server.Root() + "/hostile");
    const QString local = server.Scratch() + "/in";
    FtpPipe pipe(Alice(server));
    Recorder sink;
    pipe.Advise(&sink);
    pipe.QueueTask({kFtpDownloadFolder, {"/hostile", kFtpFolderItem}, U8(local)});
    ASSERT_TRUE(Settle(pipe));
    // Of the hostile listing only plain names of 255 bytes or less remain,
    // and those do not exist on the server.
    EXPECT_EQ(Files(server.Scratch()), QStringList({"in"}));
    // Names that break the rules are reported as skipped, so the user can see that the folder is
    // incomplete.
    EXPECT_GE(sink.Count(kFtpSkipped), 8);
    const QByteArray log = server.Commands();
    for (const char* injected : {"\r", "\x1b", "\x7f"}) EXPECT_FALSE(log.contains(injected));

    // Deleting it tries only the plain names, none of them outside.
    sink.events.clear();
    pipe.QueueTask({kFtpDeleteFolder, {"/hostile", kFtpFolderItem}, "", 0, true});
    ASSERT_TRUE(Settle(pipe));
    // This file lies outside the deleted folder, so its survival shows that no name led the delete
    // upwards.
    EXPECT_TRUE(QFile::exists(server.Root() + "/index.htm"));
    EXPECT_FALSE(server.Commands().contains("DELE /hostile/.."));
    // The link goes as a file: what it names is never entered.
    EXPECT_FALSE(server.Commands().contains("/hostile/root/"));
}

TEST_F(FtpPipeTest, DeletesAFolderTree) {
    TestFtpd server(qEnvironmentVariable("QUILLET_TEST_DATA") + "/ftp");
    ASSERT_TRUE(server.Ready());
    FtpPipe pipe(Alice(server));
    Recorder sink;
    pipe.Advise(&sink);
    pipe.RemoveFolder("/docs", 1);
    // An empty folder has no files to transfer, so the local folder has to be created for its own
    // sake.
    pipe.QueueTask({kFtpDownloadFolder, {"/empty", kFtpFolderItem}, U8(server.Scratch() + "/empty")});
    ASSERT_TRUE(Settle(pipe));
    EXPECT_FALSE(QFileInfo::exists(server.Root() + "/docs"));
    // An FTP server normally removes only empty folders, so the contents have to go before the
    // folder that holds them, and each removal is reported separately.
    EXPECT_EQ(sink.Count(kFtpDeleteDone), 4);  // two files, two folders
    EXPECT_TRUE(QFileInfo(server.Scratch() + "/empty").isDir());
    EXPECT_EQ(sink.Count(kFtpQueueEnded), 1);
}

}  // namespace
