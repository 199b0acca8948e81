#include "toolbox/anchor_names.h"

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
                        names.emplace_back(name, n);
                        return true;
                    });
    return names;
}

TEST(AnchorNames, ScanReadsTheNameOfEveryATag) {
    using V = std::vector<std::string>;
    EXPECT_EQ(Names("<A NAME=top>x</A><p name=no><a href=\"#x\" name = \"two words\">"
                    "<a\nname='q'><abbr name=no><a name=last>"),
              (V{"top", "two words", "q", "last"}));
    EXPECT_EQ(Names("<a name>x</a><a href=x>"), V{});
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
    EXPECT_EQ(SizedBlockSize(names), static_cast<std::uint32_t>(p - names));
    FreeSizedBlock(names);
    EXPECT_TRUE(FileHasAnchorNames(PStr(path)));
    const std::string none = folder.Write("n.htm", "<a href=x>");
    EXPECT_FALSE(FileHasAnchorNames(PStr(none)));
    EXPECT_EQ(ReadAnchorNames(PStr(none), &names, &count), kNoErr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(names, nullptr);
    EXPECT_EQ(ReadAnchorNames(PStr(folder.File("x")), &names, &count), kFileNotFoundErr);
}

}  // namespace
