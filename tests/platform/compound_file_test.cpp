/*
 * Writes single-stream compound files with CompoundFile and checks them twice, once by reading
 * them back through the same class and once through the external gsf tool. Without that second
 * opinion, a matching mistake in the writer and the reader would go unnoticed. Each test works in
 * its own ScratchFolder, whose listing shows whether a write left anything beside the target. The
 * later tests cover replacing, failed writes and refused reads, where the old file has to survive
 * and the output buffer has to come back empty.
 */
#include "platform/compound_file.h"

#include <dirent.h>
#include <sys/stat.h>

#include <sstream>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/as_nobody.h"
#include "tests/toolbox/scratch_folder.h"

namespace {

using platform::CompoundFile;
using Status = CompoundFile::ReadStatus;

// What an independent reader (the libgsf command-line tool) makes of a file.
std::string RunTool(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    // Appending by count rather than as a C string keeps zero bytes, which the generated streams
    // contain.
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

// The entries of a `gsf list` below the root, blanks collapsed.
std::vector<std::string> Entries(const std::string& listing) {
    std::vector<std::string> entries;
    std::istringstream in(listing);
    std::string line;
    std::getline(in, line);  // the file's name
    while (std::getline(in, line)) {
        // Splitting into words removes the column padding: "f    9  S" becomes "f 9 S".
        std::istringstream words(line);
        std::string word, entry;
        while (words >> word) entry += (entry.empty() ? "" : " ") + word;
        if (!entry.empty() && entry != "d 0 *root*") entries.push_back(entry);
    }
    return entries;
}

// Hidden names such as ".tmp" are kept, so a leftover temporary shows up; "." and ".." are
// skipped, as is anything else starting with two dots. The order is whatever readdir gives.
std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d))
            if (e->d_name[0] != '.' || (e->d_name[1] && e->d_name[1] != '.')) names.push_back(e->d_name);
        ::closedir(d);
    }
    return names;
}

// Repeatable filler: with seed 7 the first bytes are 7>>3=0, 138>>3=17 and 269>>3=33.
std::vector<unsigned char> Bytes(std::size_t size, unsigned seed) {
    std::vector<unsigned char> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>((i * 131 + seed) >> 3);
    return bytes;
}

// Sizes on both sides of the storage's small-stream limit and its sectors.
class CompoundFileSizes : public ::testing::TestWithParam<std::size_t> {};

TEST_P(CompoundFileSizes, WrittenStreamReadsBackAndIsTheFilesOnlyStream) {
    ScratchFolder dir;
    const std::string path = dir.File("w.hws");
    const std::vector<unsigned char> bytes = Bytes(GetParam(), 7);
    std::string error;
    ASSERT_TRUE(CompoundFile::WriteStream(path, "WrkSpcSettings.dat", bytes.data(), bytes.size(), &error)) << error;

    // Starts non-empty so that a read which appends, or leaves the buffer alone for a stream of
    // size 0, fails the comparison.
    std::vector<unsigned char> back{1, 2, 3};
    ASSERT_EQ(CompoundFile::ReadStream(path, "WrkSpcSettings.dat", back, 1 << 20), Status::kOk);
    EXPECT_EQ(back, bytes);

    // At size 0 the gsf cat check would also pass on no output at all, so this listing is what
    // proves that the tool ran and found the stream.
    EXPECT_EQ(Entries(RunTool("gsf list '" + path + "'")),
              std::vector<std::string>{"f " + std::to_string(bytes.size()) + " WrkSpcSettings.dat"});
    const std::string cat = RunTool("gsf cat '" + path + "' WrkSpcSettings.dat");
    EXPECT_EQ(cat, std::string(bytes.begin(), bytes.end()));

    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"w.hws"});
}

// The format keeps streams shorter than 4096 bytes in its mini stream, so 4095 and 4096 take
// different storage paths.
INSTANTIATE_TEST_SUITE_P(Sizes, CompoundFileSizes, ::testing::Values(0, 9, 4095, 4096, 70000));

TEST(CompoundFile, WritingAgainReplacesTheStream) {
    ScratchFolder dir;
    const std::string path = dir.File("w.hws");
    // The second stream is shorter and falls below the 4096-byte cutoff, so a stale tail or the
    // old storage path would show.
    const auto first = Bytes(5000, 1), second = Bytes(40, 2);
    ASSERT_TRUE(CompoundFile::WriteStream(path, "S", first.data(), first.size()));
    ASSERT_TRUE(CompoundFile::WriteStream(path, "S", second.data(), second.size()));
    std::vector<unsigned char> back;
    ASSERT_EQ(CompoundFile::ReadStream(path, "S", back, 1 << 20), Status::kOk);
    EXPECT_EQ(back, second);
}

TEST(CompoundFile, FailedWriteKeepsThePreviousFile) {
    ScratchFolder dir;
    const std::string path = dir.File("w.hws");
    const auto old = Bytes(100, 3), fresh = Bytes(200, 4);
    ASSERT_TRUE(CompoundFile::WriteStream(path, "S", old.data(), old.size()));
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);  // readable by the unprivileged reader below
    const std::string before = ReadAll(path);
    // Without write permission on the folder no entry can be created, renamed or removed in it,
    // though w.hws itself stays readable.
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0555), 0);
    {
        // Root ignores permission bits, so the write has to run as another user. The block ends
        // that before the mode is restored.
        AsNobody nobody;
        std::string error;
        EXPECT_FALSE(CompoundFile::WriteStream(path, "S", fresh.data(), fresh.size(), &error));
        EXPECT_FALSE(error.empty());
    }
    ::chmod(dir.Path().c_str(), 0700);
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"w.hws"});

    std::string error;
    EXPECT_FALSE(CompoundFile::WriteStream(dir.File("none/w.hws"), "S", fresh.data(), fresh.size(), &error));
    EXPECT_FALSE(error.empty());
}

TEST(CompoundFile, ReadRefusesWhatIsNotThatStream) {
    ScratchFolder dir;
    const auto bytes = Bytes(300, 5);
    const std::string other = dir.File("other.hws");
    ASSERT_TRUE(CompoundFile::WriteStream(other, "Other", bytes.data(), bytes.size()));
    ::mkdir(dir.File("folder").c_str(), 0700);
    struct Case {
        std::string path;
        std::size_t maxSize;
        Status status;
    } cases[] = {
        {dir.File("missing.hws"), 1 << 20, Status::kMissing},
        {dir.Write("text.hws", "[BarState]\nLayout=1\n"), 1 << 20, Status::kNotCompound},
        {dir.Write("empty.hws", ""), 1 << 20, Status::kNotCompound},
        {dir.Write("cut.hws", ReadAll(other).substr(0, 600)), 1 << 20, Status::kNotCompound},
        {dir.File("folder"), 1 << 20, Status::kUnreadable},
        {other, 1 << 20, Status::kNoStream},
    };
    for (const Case& c : cases) {
        // The stale byte shows that a refused read empties the buffer.
        std::vector<unsigned char> out{9};
        EXPECT_EQ(CompoundFile::ReadStream(c.path, "WrkSpcSettings.dat", out, c.maxSize), c.status) << c.path;
        EXPECT_TRUE(out.empty()) << c.path;
    }
    // The limit is inclusive: the 300-byte stream is refused at 299 and accepted at 300.
    std::vector<unsigned char> out;
    EXPECT_EQ(CompoundFile::ReadStream(other, "Other", out, 299), Status::kTooLarge);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(CompoundFile::ReadStream(other, "Other", out, 300), Status::kOk);
}

}  // namespace
