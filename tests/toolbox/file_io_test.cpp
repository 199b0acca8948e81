/*
 * Checks the file layer, which takes length-prefixed paths and answers with result codes, against
 * real files in a scratch folder. Faults injected into single system calls produce errors and
 * partial transfers that a healthy disk would not give. The tests cover opening, sequential and
 * positioned transfers, remembered existence answers, name encoding, whole-file reads and
 * temporary files, and end with a stream running on the same calls.
 */
#include "toolbox/file_io.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "scratch_folder.h"
#include "toolbox/memory.h"
#include "toolbox/stream.h"

namespace {

class FileIo : public ::testing::Test {
protected:
    // Faults are global state: one armed without a scope, as in the disk-full case, could
    // otherwise reach the next test.
    void TearDown() override { ClearFileFaults(); }
    ScratchFolder folder;
};

TEST_F(FileIo, OpenMapsEachFailureToItsCode) {
    // A value other than -1, so the check below proves that a failed open resets it.
    FileNumber file = 99;
    EXPECT_EQ(FileOpen(PStr(folder.File("missing.htm")), kFileReadMode, &file), kFileNotFoundErr);
    EXPECT_EQ(file, -1);
    const std::string path = folder.Write("a.htm", "x");
    struct Case {
        int error;
        ResultCode expected;
    } cases[] = {{EACCES, kPermissionErr}, {EMFILE, kTooManyFilesErr}, {ENFILE, kTooManyFilesErr},
                 {EIO, kIOErr}, {ENOSPC, kIOErr}};
    for (const Case& c : cases) {
        ScopedFileFault fault(FileCall::Open, c.error);
        EXPECT_EQ(FileOpen(PStr(path), kFileReadWriteMode, &file), c.expected) << c.error;
    }
    ASSERT_EQ(FileOpen(PStr(path), kFileReadMode, &file), kNoErr);
    EXPECT_EQ(FileClose(file), kNoErr);
}

TEST_F(FileIo, CreateEmptiesAnExistingFileAndReadAtTheEndIsNoFailure) {
    const std::string path = folder.Write("a.txt", "old content");
    ASSERT_EQ(FileCreate(PStr(path), kUnknownFileCode, kUnknownFileCode, 0), kNoErr);
    EXPECT_EQ(ReadAll(path), "");
    {
        ScopedFileFault fault(FileCall::Open, EACCES);
        EXPECT_EQ(FileCreate(PStr(path), 0, 0, 0), kPermissionErr);
    }
    FileNumber file = -1;
    // The write moves the offset to 5, so the read that follows starts at the end and reports
    // success with a count of 0.
    ASSERT_EQ(FileOpen(PStr(path), kFileReadWriteMode, &file), kNoErr);
    std::int32_t count = 5;
    ASSERT_EQ(FileWrite(file, &count, "hello"), kNoErr);
    EXPECT_EQ(count, 5);
    char buffer[8];
    count = 8;
    EXPECT_EQ(FileRead(file, &count, buffer), kNoErr);  // the offset is at the end
    EXPECT_EQ(count, 0);
    std::int32_t size = 0;
    EXPECT_EQ(FileGetSize(file, &size), kNoErr);
    EXPECT_EQ(size, 5);
    EXPECT_EQ(FileSetEnd(file, 2), kNoErr);
    EXPECT_EQ(ReadAll(path), "he");
    EXPECT_EQ(FileClose(file), kNoErr);
}

TEST_F(FileIo, WritesMoveEveryByteOrFail) {
    const std::string path = folder.Write("w.bin", "");
    FileNumber file = -1;
    ASSERT_EQ(FileOpen(PStr(path), kFileWriteMode, &file), kNoErr);
    const std::string data(1000, 'q');
    {
        // The system moving only part of each write is no failure.
        ScopedFileFault fault(FileCall::Write, kShortTransfer, 0, -1);
        std::int32_t count = 1000;
        EXPECT_EQ(FileWrite(file, &count, data.data()), kNoErr);
        EXPECT_EQ(count, 1000);
    }
    EXPECT_EQ(ReadAll(path), data);
    {
        // A disk that fills after a part is written: -34, and the count says
        // how much got there.
        SetFileFault(FileCall::Write, kShortTransfer);
        ScopedFileFault full(FileCall::Write, ENOSPC);
        std::int32_t count = 1000;
        EXPECT_EQ(FileWrite(file, &count, data.data()), kDiskFullErr);
        EXPECT_EQ(count, 500);
    }
    {
        ScopedFileFault fault(FileCall::Write, EIO);
        cFileTransfer t;
        t.file = file;
        // The transfer record has one non-const buffer for both directions; a write only reads
        // from it.
        t.buffer = const_cast<char*>(data.data());
        t.count = 10;
        EXPECT_EQ(FileWriteAt(&t), kIOErr);
    }
    EXPECT_EQ(FileClose(file), kNoErr);
}

TEST_F(FileIo, PositionedTransfersAreExactAndDoNotMoveTheOffset) {
    const std::string path = folder.Write("p.bin", "0123456789");
    FileNumber file = -1;
    ASSERT_EQ(FileOpen(PStr(path), kFileReadWriteMode, &file), kNoErr);
    char buffer[8] = {};
    cFileTransfer t;
    t.file = file;
    t.buffer = buffer;
    t.count = 4;
    t.positionMode = 3;  // ignored: always from the start
    t.position = 6;
    EXPECT_EQ(FileReadAt(&t), kNoErr);
    EXPECT_EQ(std::string(buffer, 4), "6789");
    t.position = 8;
    // Unlike FileRead, a positioned read that cannot fill its whole count is a failure.
    EXPECT_EQ(FileReadAt(&t), kEndOfDataErr);  // only two bytes are there
    {
        ScopedFileFault fault(FileCall::Read, kShortTransfer, 0, -1);
        t.position = 0;
        EXPECT_EQ(FileReadAt(&t), kNoErr);
        EXPECT_EQ(std::string(buffer, 4), "0123");
    }
    t.buffer = const_cast<char*>("AB");
    t.count = 2;
    t.position = 3;
    EXPECT_EQ(FileWriteAt(&t), kNoErr);
    t.position = -1;
    EXPECT_EQ(FileWriteAt(&t), kIOErr);
    std::int32_t count = 3;
    // Starts at offset 0 although several positioned transfers came before, so it sees 012.
    EXPECT_EQ(FileRead(file, &count, buffer), kNoErr);  // the file offset never moved
    EXPECT_EQ(std::string(buffer, 3), "012");
    EXPECT_EQ(FileClose(file), kNoErr);
    EXPECT_EQ(ReadAll(path), "012AB56789");

    // A file number that is not open gives an I/O error, the same as a negative position.
    cFileTransfer bad;
    bad.file = -1;
    bad.buffer = buffer;
    bad.count = 1;
    EXPECT_EQ(FileReadAt(&bad), kIOErr);
}

TEST_F(FileIo, ExistsDeleteAndSizeByName) {
    cFileInfo info;
    EXPECT_EQ(FileExists(PStr(folder.Path()), &info), kNoErr);  // folders count
    EXPECT_EQ(info.type, kUnknownFileCode);
    EXPECT_EQ(info.creator, kUnknownFileCode);
    const std::string path = folder.Write("d.txt", "12345");
    EXPECT_EQ(FileSizeByName(PStr(path)), 5);
    EXPECT_EQ(FileSizeByName(PStr(folder.File("none"))), 0);
    {
        ScopedFileFault fault(FileCall::Unlink, EACCES);
        // A refused removal gives plain -1, not the permission code that opening gives.
        EXPECT_EQ(FileDelete(PStr(path)), -1);
    }
    EXPECT_EQ(FileDelete(PStr(path)), kNoErr);
    EXPECT_EQ(FileDelete(PStr(path)), kFileNotFoundErr);
    EXPECT_EQ(FileExists(PStr(path), nullptr), kFileNotFoundErr);
}

// The memo remembers both kinds of answer, found and not found. Creating a file must therefore
// drop a remembered absence, and deleting one a remembered presence.
TEST_F(FileIo, AnExistenceMemoAnswersAsTheDiskDidAndForgetsOnChanges) {
    const std::string path = folder.Write("m.htm", "x");
    const std::string missing = folder.File("later.htm");
    cScopedExistenceMemo memo;
    EXPECT_EQ(FileExists(PStr(path), nullptr), kNoErr);
    EXPECT_EQ(FileExists(PStr(missing), nullptr), kFileNotFoundErr);
    {
        // An injected fault is never hidden behind a remembered answer.
        ScopedFileFault fault(FileCall::Stat, EACCES);
        EXPECT_EQ(FileExists(PStr(path), nullptr), kFileNotFoundErr);
    }
    // Files made or removed through the file layer are seen at once.
    ASSERT_EQ(FileCreate(PStr(missing), kUnknownFileCode, kUnknownFileCode, 0), kNoErr);
    EXPECT_EQ(FileExists(PStr(missing), nullptr), kNoErr);
    ASSERT_EQ(FileDelete(PStr(path)), kNoErr);
    EXPECT_EQ(FileExists(PStr(path), nullptr), kFileNotFoundErr);
    EXPECT_EQ(FileDelete(PStr(path)), kFileNotFoundErr);
}

TEST_F(FileIo, NamesAreWindows1252InsideAndUtf8OnDisk) {
    // The byte E9 is one character in Windows-1252 and becomes the two bytes C3 A9 in UTF-8. The
    // hex escape ends at the dot, which is no hex digit.
    const std::string name = folder.Path() + "/caf\xE9.htm";
    ASSERT_EQ(FileCreate(PStr(name), 0, 0, 0), kNoErr);
    struct stat st;
    EXPECT_EQ(stat((folder.Path() + "/caf\xC3\xA9.htm").c_str(), &st), 0);
}

TEST_F(FileIo, ReadWholeFileEndsWithANul) {
    // The explicit length keeps the NUL inside the text. Three bytes are read and one NUL is
    // added, so the block has a size of 4.
    const std::string path = folder.Write("w.txt", std::string("a\0b", 3));
    char* block = nullptr;
    ASSERT_EQ(ReadWholeFile(PStr(path), &block), kNoErr);
    EXPECT_EQ(SizedBlockSize(block), 4u);
    EXPECT_EQ(std::string(block, 4), std::string("a\0b\0", 4));
    FreeSizedBlock(block);
    // The block was just freed, so a failed read has to set the pointer to null rather than leave
    // the old address.
    EXPECT_EQ(ReadWholeFile(PStr(folder.File("none")), &block), kFileNotFoundErr);
    EXPECT_EQ(block, nullptr);
    ScopedAllocationFailure fail(0);
    EXPECT_EQ(ReadWholeFile(PStr(path), &block), kMemFullErr);
}

TEST_F(FileIo, TempFilesAreExclusiveAndPrivate) {
    Str255 path;
    PStringAssignC(path, (folder.File("page.htm")).c_str());
    FileNumber file = -1;
    // With true the file is made in the folder of the given path, and the path is replaced by the
    // name made; the name page.htm itself is not used.
    ASSERT_EQ(CreateTempFile(path, &file, true), kNoErr);
    const std::string made = PStringText(path);
    EXPECT_EQ(made.rfind(folder.Path() + "/any", 0), 0u) << made;
    struct stat st;
    ASSERT_EQ(fstat(file, &st), 0);
    // Readable and writable by the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::int32_t count = 2;
    EXPECT_EQ(FileWrite(file, &count, "ok"), kNoErr);
    EXPECT_EQ(FileClose(file), kNoErr);
    EXPECT_EQ(ReadAll(made), "ok");

    PStringAssignC(path, "x");
    ASSERT_EQ(CreateTempFile(path, &file, false), kNoErr);
    EXPECT_EQ(PStringText(path).find("/any"), PStringText(path).rfind('/'));
    EXPECT_EQ(FileClose(file), kNoErr);
    EXPECT_EQ(FileDelete(path), kNoErr);

    PStringAssignC(path, (folder.File("gone") + "/x.htm").c_str());
    EXPECT_EQ(CreateTempFile(path, &file, true), kFileNotFoundErr);
}

TEST_F(FileIo, ATempNameThatWouldNotFitIsRefusedAndLeavesNothing) {
    // Makes a folder path of exactly 250 characters. The given path ending in /x still fits in
    // 255, but a name starting with /any reaches 254 and leaves room for one more character.
    const std::string deep = folder.File(std::string(250 - folder.Path().size() - 1, 'd'));
    ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
    Str255 path;
    PStringAssignC(path, (deep + "/x").c_str());
    FileNumber file = -1;
    EXPECT_EQ(CreateTempFile(path, &file, true), kParamErr);
    EXPECT_EQ(file, -1);
    // On refusal the caller's path stays as it was.
    EXPECT_EQ(PStringText(path), deep + "/x");
    EXPECT_EQ(rmdir(deep.c_str()), 0);  // empty: no temporary file was left
}

TEST_F(FileIo, FileStreamRunsOnTheFileLayer) {
    const std::string path = folder.Write("s.bin", "");
    FileNumber file = -1;
    ASSERT_EQ(FileOpen(PStr(path), kFileReadWriteMode, &file), kNoErr);
    cFileStream s(file);
    {
        ScopedFileFault fault(FileCall::Write, ENOSPC);
        EXPECT_EQ(s.Write("abc", 3), kDiskFullErr);
        // A failed write must not advance the stream, so the retry below puts abc at the start of
        // the file.
        EXPECT_EQ(s.GetPosition(), 0);
    }
    EXPECT_EQ(s.Write("abc", 3), kNoErr);
    EXPECT_EQ(FileClose(file), kNoErr);
    EXPECT_EQ(ReadAll(path), "abc");
}

}  // namespace
