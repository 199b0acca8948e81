/*
 * Checks that saving replaces a file whole or leaves it untouched. The new content goes to a
 * temporary file in the target's folder, which is synced and then renamed over the target. The
 * tests therefore compare both the bytes and the number of folder entries, since a leftover
 * temporary file would add one. Injected faults make single system calls fail.
 */
#include "toolbox/safe_save.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include <gtest/gtest.h>

#include "scratch_folder.h"
#include "toolbox/stream.h"

namespace {

// Leaves out "." and ".." but counts a hidden name such as ".tmp", so a hidden temporary file is
// noticed too.
int EntryCount(const std::string& folder) {
    int n = 0;
    DIR* d = opendir(folder.c_str());
    while (dirent* e = readdir(d)) n += e->d_name[0] != '.' || e->d_name[1] > '.';
    closedir(d);
    return n;
}

class SafeSave : public ::testing::Test {
protected:
    // Clears faults even when a test stops early, so that none reaches the next test.
    void TearDown() override { ClearFileFaults(); }
    ScratchFolder folder;
};

TEST_F(SafeSave, ReplacesTheFileAndKeepsItsMode) {
    const std::string path = folder.Write("page.htm", "old page");
    chmod(path.c_str(), 0644);
    const std::string content(30000, 'n');
    ASSERT_EQ(SaveWholeFile(PStr(path), content.data(), 30000), kNoErr);
    EXPECT_EQ(ReadAll(path), content);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_EQ(EntryCount(folder.Path()), 1);
}

TEST_F(SafeSave, ANewFileGetsTheUmasksMode) {
    // The umask belongs to the whole process, so it is put back before any ASSERT can leave the
    // test. 0666 without 022 gives 0644.
    const mode_t old = umask(022);
    const std::string path = folder.File("new.htm");
    EXPECT_EQ(SaveWholeFile(PStr(path), "hi", 2), kNoErr);
    umask(old);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST_F(SafeSave, AFailureAtAnyStepLeavesTheOriginalByteIdentical) {
    // The explicit length keeps the embedded null. The text has 25 bytes, and the 26th is the
    // literal's own terminator.
    const std::string original = std::string("line one\r\nline two\0binary", 26);
    const std::string path = folder.Write("page.htm", original);
    struct Case {
        FileCall call;
        int error;
        int skip;
        ResultCode expected;
    } cases[] = {
        {FileCall::Write, ENOSPC, 1, kDiskFullErr},  // half-way through the content
        {FileCall::Write, EIO, 0, kIOErr},
        {FileCall::Sync, EIO, 0, kIOErr},
        {FileCall::Sync, ENOSPC, 0, kDiskFullErr},
        {FileCall::Rename, EACCES, 0, kPermissionErr},
        {FileCall::Open, EACCES, 0, kPermissionErr},  // no temporary file at all
    };
    for (const Case& c : cases) {
        cSafeSave save;
        // The skip count lets that many calls through first, so a skip of 1 fails the second
        // write.
        ScopedFileFault fault(c.call, c.error, c.skip);
        ResultCode r = save.Begin(PStr(path));
        if (r == kNoErr) {
            cFileStream stream(save.File());
            for (int i = 0; i < 4 && r == kNoErr; ++i) r = stream.Write("new content ", 12);
            if (r == kNoErr) r = save.Commit();
        }
        EXPECT_EQ(r, c.expected) << static_cast<int>(c.call) << " " << c.error;
        // Called whether Begin, a write or Commit failed, after which only the original may
        // remain.
        save.Abandon();
        EXPECT_EQ(ReadAll(path), original);
        EXPECT_EQ(EntryCount(folder.Path()), 1) << "a temporary file was left";
    }
}

TEST_F(SafeSave, ALinkKeepsPointingAtTheFileItNames) {
    ASSERT_EQ(mkdir(folder.File("real").c_str(), 0700), 0);
    const std::string target = folder.Write("real/page.htm", "old");
    const std::string link = folder.File("page.htm");
    ASSERT_EQ(symlink("real/page.htm", link.c_str()), 0);
    ASSERT_EQ(SaveWholeFile(PStr(link), "new", 3), kNoErr);
    struct stat st;
    // lstat looks at the link itself, where stat would follow it and miss a link replaced by a
    // plain file.
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadAll(target), "new");
    EXPECT_EQ(EntryCount(folder.File("real")), 1);
}

TEST_F(SafeSave, RefusesAFolder) {
    cSafeSave save;
    EXPECT_EQ(save.Begin(PStr(folder.Path())), kIOErr);
    // After a failed Begin there is nothing to commit, and Commit reports that as a parameter
    // error.
    EXPECT_EQ(save.Commit(), kParamErr);
}

}  // namespace
