/*
 * Exercises the stream classes through their shared Read, Write, CopyTo and position calls, first
 * over memory and then over a file descriptor. Reads and writes move one common position, so the
 * tests seek with SetPosition before reading back or overwriting. Contents looks at the whole
 * buffer without using that position, and ChunkRecorder notes write sizes so that the chunking of
 * a copy can be seen. The fixture gives its tests a fresh temporary file, whose descriptor they
 * may also use behind the stream's back.
 */
#include "toolbox/stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "toolbox/memory.h"

namespace {

std::string Contents(cMemoryStream& s) {
    return std::string(static_cast<const char*>(s.Bytes().Storage()), s.Bytes().Count());
}

// Records the size of every write it receives.
class ChunkRecorder : public cMemoryStream {
public:
    // The size is noted before the base class stores the bytes, so a write that then fails is
    // recorded too.
    ResultCode WriteBytes(const void* bytes, std::int32_t length) override {
        chunks.push_back(length);
        return cMemoryStream::WriteBytes(bytes, length);
    }
    std::vector<std::int32_t> chunks;
};

TEST(Stream, ShortReadsDeliverWhatIsThereAndAnswerEndOfData) {
    cMemoryStream s;
    ASSERT_EQ(s.Write("abcd", 4), kNoErr);
    s.SetPosition(0);
    char buffer[10] = {};
    std::int32_t got = -1;
    // Ten bytes are asked for and four are there. They are delivered despite the error, so a
    // caller must look at got as well as the result.
    EXPECT_EQ(s.Read(buffer, 10, &got), kEndOfDataErr);
    EXPECT_EQ(got, 4);
    EXPECT_EQ(std::string(buffer, 4), "abcd");
    EXPECT_EQ(s.GetPosition(), 4);
    EXPECT_EQ(s.Read(buffer, 1, &got), kEndOfDataErr);
    EXPECT_EQ(got, 0);
    EXPECT_EQ(s.GetPosition(), 4);
}

TEST(Stream, WritingInTheMiddleOverwritesAndExtendsOnlyPastTheEnd) {
    cMemoryStream s;
    EXPECT_EQ(s.Write("0123456789", 10), kNoErr);
    s.SetPosition(7);
    // Six bytes at 7 replace the last three and add three more: 10 bytes become 13.
    EXPECT_EQ(s.Write("abcdef", 6), kNoErr);
    EXPECT_EQ(Contents(s), "0123456abcdef");
    s.SetPosition(2);
    EXPECT_EQ(s.Write("XY", 2), kNoErr);
    EXPECT_EQ(Contents(s), "01XY456abcdef");
    EXPECT_EQ(s.GetPosition(), 4);
    s.SetPosition(15);  // past the end: the gap is zeroed
    EXPECT_EQ(s.Write("!", 1), kNoErr);
    // The gap takes offsets 13 and 14 and the mark 15. The explicit length of 16 is needed because
    // a plain C string would end at the first NUL.
    EXPECT_EQ(Contents(s), std::string("01XY456abcdef\0\0!", 16));
}

TEST(Stream, CopyGoesInChunksOf10240) {
    cMemoryStream source;
    std::vector<char> data(25000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
    EXPECT_EQ(source.Write(data.data(), 25000), kNoErr);
    source.SetPosition(0);
    // The base copy (through a non-memory source) reads chunk by chunk.
    class Plain : public cStream {
    public:
        explicit Plain(cMemoryStream& m) : m_(m) {}
        FourCC GetKind() const override { return MakeFourCC("test"); }
        ResultCode GetSize(std::int32_t* size) override { return m_.GetSize(size); }
        ResultCode WriteBytes(const void* b, std::int32_t n) override { return m_.WriteBytes(b, n); }
        ResultCode ReadBytes(void* b, std::int32_t n) override {
            // Plain moves the position_ it inherits from cStream, while m_ has one of its own.
            // Without this seek the read would start wherever m_ was left.
            m_.SetPosition(position_);
            return m_.ReadBytes(b, n);
        }

    private:
        cMemoryStream& m_;
    } plain(source);
    ChunkRecorder target;
    EXPECT_EQ(plain.CopyTo(target, 25000), kNoErr);
    EXPECT_EQ(target.chunks, (std::vector<std::int32_t>{10240, 10240, 4520}));
    EXPECT_EQ(Contents(target), std::string(data.begin(), data.end()));
    EXPECT_EQ(plain.GetPosition(), 25000);

    ChunkRecorder shortTarget;
    plain.SetPosition(20000);
    // Only 25000 - 20000 = 5000 bytes remain. They are still written before the shortage is
    // answered.
    EXPECT_EQ(plain.CopyTo(shortTarget, 10000), kEndOfDataErr);
    EXPECT_EQ(shortTarget.chunks, (std::vector<std::int32_t>{5000}));
}

TEST(Stream, MemoryCopyIsClampedAndDoesNotMove) {
    cMemoryStream source, target;
    EXPECT_EQ(source.Write("hello world", 11), kNoErr);
    source.SetPosition(6);
    EXPECT_EQ(source.CopyTo(target, 5), kNoErr);
    EXPECT_EQ(Contents(target), "world");
    EXPECT_EQ(source.GetPosition(), 6);
    cMemoryStream target2;
    // The first copy left the position at 6, so this one starts at the same word, with 50 cut to
    // the 5 bytes left.
    EXPECT_EQ(source.CopyTo(target2, 50), kEndOfDataErr);
    EXPECT_EQ(Contents(target2), "world");
}

TEST(Stream, MemoryStreamGrowthFailure) {
    cMemoryStream s(64);
    std::vector<char> big(1000, 'x');
    ScopedAllocationFailure fail(0, -1);
    EXPECT_EQ(s.Write(big.data(), 1000), kMemFullErr);
    // A failed write must not advance the position.
    EXPECT_EQ(s.GetPosition(), 0);
    cMemoryStream t;
    s.Clear();
    EXPECT_EQ(s.CopyTo(t, 0), kNoErr);
}

class FileStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/quillet-stream-XXXXXX";
        // mkstemp writes the name it chose over the X's, so the name must be a writable array and
        // path can be set only afterwards.
        fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        path = name;
    }
    void TearDown() override {
        close(fd);
        unlink(path.c_str());
    }
    int fd = -1;
    std::string path;
};

TEST_F(FileStreamTest, ReadsWritesAndRefreshesItsSizeAfterWrites) {
    cFileStream s(fd);
    std::int32_t size = -1;
    EXPECT_EQ(s.GetSize(&size), kNoErr);
    EXPECT_EQ(size, 0);
    ASSERT_EQ(s.Write("abcdef", 6), kNoErr);
    EXPECT_EQ(s.GetSize(&size), kNoErr);
    EXPECT_EQ(size, 6);
    // The size is cached until the next write through the stream.
    ASSERT_EQ(pwrite(fd, "zz", 2, 6), 2);
    EXPECT_EQ(s.GetSize(&size), kNoErr);
    EXPECT_EQ(size, 6);
    // This goes to offset 6, over the first z that pwrite put there. The second z stays, which
    // makes the refreshed size 8.
    EXPECT_EQ(s.Write("g", 1), kNoErr);
    EXPECT_EQ(s.GetSize(&size), kNoErr);
    EXPECT_EQ(size, 8);
    s.SetPosition(2);
    char buffer[8] = {};
    std::int32_t got = 0;
    EXPECT_EQ(s.Read(buffer, 8, &got), kEndOfDataErr);
    EXPECT_EQ(std::string(buffer, got), "cdefgz");
}

TEST(FileStream, ErrorsOnABadFile) {
    cFileStream s(-1);
    std::int32_t size;
    EXPECT_EQ(s.GetSize(&size), kIOErr);
    EXPECT_EQ(s.Write("x", 1), kIOErr);
    EXPECT_EQ(s.GetPosition(), 0);
}

}  // namespace
