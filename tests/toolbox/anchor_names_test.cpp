/*
 * Checks how names are taken from anchor tags, first on text in memory and then through the
 * functions that read a file. The memory cases gather the reported names in a vector, while the
 * file cases look at the result code, the count and the block of names. That block belongs to the
 * caller, so the tests free it.
 */
#include "toolbox/anchor_names.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scratch_folder.h"
#include "toolbox/memory.h"

namespace {

std::vector<std::string> Names(const std::string& html) {
    std::vector<std::string> names;
    ScanAnchorNames(html.data(), static_cast<std::int32_t>(html.size()),
                    [&](const char* name, std::int32_t n) {
                        // The name arrives with a length, so it is copied by n and not up to a
                        // NUL.
                        names.emplace_back(name, n);
                        return true;
                    });
    return names;
}

TEST(AnchorNames, ScanReadsTheNameOfEveryATag) {
    using V = std::vector<std::string>;
    // Covers bare, double-quoted and single-quoted values, spaces around the equals sign and a
    // line break after the tag name; p and abbr must not count.
    EXPECT_EQ(Names("<A NAME=top>x</A><p name=no><a href=\"#x\" name = \"two words\">"
                    "<a\nname='q'><abbr name=no><a name=last>"),
              (V{"top", "two words", "q", "last"}));
    EXPECT_EQ(Names("<a name>x</a><a href=x>"), V{});
    // A space after the bracket is accepted, and a quote left open runs to the end of the text.
    EXPECT_EQ(Names("< a name=sp><a name=\"unclosed"), (V{"sp", "unclosed"}));
    EXPECT_EQ(Names("<a name=a1 name=a2>"), (V{"a1", "a2"}));
}

TEST(AnchorNames, FromAFile) {
    ScratchFolder folder;
    std::string html = "<html><body>";
    for (int i = 0; i < 100; ++i) html += "<a name=anchor" + std::to_string(i) + ">";
    const std::string path = folder.Write("p.htm", html);
    char* names = nullptr;
    std::int32_t count = 0;
    ASSERT_EQ(ReadAnchorNames(PStr(path), &names, &count), kNoErr);
    ASSERT_EQ(count, 100);
    const char* p = names;
    for (int i = 0; i < 100; ++i, p += std::strlen(p) + 1)
        ASSERT_EQ(std::string(p), "anchor" + std::to_string(i));
    // The names lie back to back, each with its NUL, so p ends just past the last one: 10 names of
    // 8 bytes and 90 of 9 make 890.
    EXPECT_EQ(SizedBlockSize(names), static_cast<std::uint32_t>(p - names));
    FreeSizedBlock(names);
    EXPECT_TRUE(FileHasAnchorNames(PStr(path)));
    const std::string none = folder.Write("n.htm", "<a href=x>");
    EXPECT_FALSE(FileHasAnchorNames(PStr(none)));
    // A page without names is a success with a null block, unlike the missing file below, which is
    // an error.
    EXPECT_EQ(ReadAnchorNames(PStr(none), &names, &count), kNoErr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(names, nullptr);
    EXPECT_EQ(ReadAnchorNames(PStr(folder.File("x")), &names, &count), kFileNotFoundErr);
}

TEST(AnchorNames, OnlyARegularFileIsRead) {
    // A FIFO would block the open for ever; a folder and a link to a page
    // must behave as what they name.
    ScratchFolder folder;
    const std::string page = folder.Write("page.htm", "<a name=one>");
    ASSERT_EQ(mkfifo(folder.File("pipe.htm").c_str(), 0600), 0);
    ASSERT_EQ(mkdir(folder.File("dir.htm").c_str(), 0700), 0);
    ASSERT_EQ(symlink(page.c_str(), folder.File("in.htm").c_str()), 0);
    struct Case {
        const char* name;
        std::int32_t count;
    };
    for (const Case c : {Case{"pipe.htm", 0}, Case{"dir.htm", 0}, Case{"in.htm", 1}}) {
        SCOPED_TRACE(c.name);
        char* names = nullptr;
        // Starting at -1 shows that the call itself writes the 0 expected for the pipe and the
        // folder.
        std::int32_t count = -1;
        const ResultCode r = ReadAnchorNames(PStr(folder.File(c.name)), &names, &count);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(r == kNoErr, c.count > 0);
        EXPECT_EQ(FileHasAnchorNames(PStr(folder.File(c.name))), c.count > 0);
        FreeSizedBlock(names);
    }
}

}  // namespace
