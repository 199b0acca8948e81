/*
 * Checks the path helpers as text operations: collapsing "..", comparing, taking out file names,
 * joining a name to a base, and converting between length-prefixed strings and path blocks. Rules
 * differ by path style, so Windows and POSIX forms sit side by side in the tables. A path block
 * comes from PStrToPathBlock, even when that reports a missing file, and goes back through
 * FreeSizedBlock. Only the block conversion test writes a real file.
 */
#include "toolbox/paths.h"

#include <string>

#include <gtest/gtest.h>

#include "scratch_folder.h"
#include "toolbox/memory.h"

namespace {

// Takes its argument by value because the call edits the text in place. The edit shortens the text
// but not the string's stored size, so returning c_str() rebuilds the result up to the first null.
std::string Normalized(std::string path) {
    RemoveDotDotSegments(path.data());
    return path.c_str();
}

TEST(Paths, RemoveDotDotSegmentsWorksOnWholeComponents) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"a/b/../c", "a/c"},
        {"ab/cd/../e", "ab/e"},
        {"x/../y", "x/../y"},  // a first component is never removed
        {"../y", "../y"},
        {"a\\b\\..\\c", "a\\c"},
        {"C:\\Web\\Docs\\..\\x.htm", "C:\\Web\\x.htm"},
        {"/home/u/../v/x.htm", "/home/v/x.htm"},
        {"/x/../y", "/y"},
        {"a/b/c/../../d", "a/d"},
        {"../a/b/../c", "../a/c"},  // a leading ".." does not block the rest
        {"aa/bb/c../d", "aa/bb/c../d"},
        {"a/b/.../c", "a/b/.../c"},
        {"a/b/..", "a/b/.."},        // only ".." followed by a separator
        {"a/../../b", "a/../../b"},  // ".." never cancels ".."
        {"a/b/./../c", "a/b/./../c"},
        {"/home/u/a\\..\\b", "/home/u/a\\..\\b"},  // "\" is a name byte in POSIX
    };
    for (const Case& c : cases) EXPECT_EQ(Normalized(c.in), c.out) << c.in;
}

TEST(Paths, PathsEqualIgnoresCaseOnlyForWindowsStylePaths) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"C:\\A\\b\\..\\C.HTM", "c:\\a\\c.htm", true},
        {"C:\\Web\\Caf\xC9.htm", "c:\\web\\caf\xE9.htm", true},
        {"/home/u/A.htm", "/home/u/a.htm", false},
        {"/home/u/x/../a.htm", "/home/u/a.htm", true},
        {"C:\\a.htm", "C:\\a.html", false},
    };
    // The Windows rows also fold 0xC9 to 0xE9, so case folding reaches past ASCII, and ".." is
    // resolved before the comparison in both styles.
    for (const Case& c : cases)
        EXPECT_EQ(PathsEqual(PStr(c.a), PStr(c.b)), c.equal) << c.a << " " << c.b;
}

TEST(Paths, ExtractFileName) {
    EXPECT_EQ(ExtractFileName("C:\\Web\\x.htm", nullptr, 0), 6);
    char buffer[8];
    EXPECT_EQ(ExtractFileName("C:x.htm", buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "x.htm");
    // The colon ends a drive in "C:x.htm" but is an ordinary name byte here, because the path
    // starts with a slash.
    EXPECT_EQ(ExtractFileName("/home/u/a:b.htm", buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "a:b.htm");
    // Size 5 leaves room for four bytes and the null, so "longname.htm" becomes "long", and the
    // cut is still reported as 0.
    EXPECT_EQ(ExtractFileName("/home/u/longname.htm", buffer, 5), 0);
    EXPECT_STREQ(buffer, "long");
}

TEST(Paths, MakePathAbsoluteJoinsTheBaseFolder) {
    struct Case {
        const char* path;
        const char* base;
        const char* out;
    } cases[] = {
        {"./img/a.gif", "/home/u/site/index.htm", "/home/u/site/img/a.gif"},
        {".\\img\\a.gif", "C:\\Web\\Docs\\index.htm", "C:\\Web\\Docs\\img\\a.gif"},
        {"\\a.gif", "C:\\Web\\index.htm", "C:\\Web\\a.gif"},
        {"a.gif", "index.htm", "a.gif"},
    };
    for (const Case& c : cases) {
        char* block = nullptr;
        // These names match no file, so file-not-found is the expected result, and the block is
        // filled all the same.
        ASSERT_EQ(PStrToPathBlock(PStr(c.path), &block), kFileNotFoundErr);
        ASSERT_EQ(MakePathAbsolute(&block, PStr(c.base)), kNoErr);
        EXPECT_STREQ(block, c.out);
        FreeSizedBlock(block);
    }
    char* block = nullptr;
    // A relative name that names no file still gives its block.
    static_cast<void>(PStrToPathBlock(PStr("a"), &block));
    {
        // The first allocation inside this scope fails. The join must then leave the old block in
        // place, still readable and still the caller's to free.
        ScopedAllocationFailure fail(0);
        EXPECT_EQ(MakePathAbsolute(&block, PStr("/x/y")), kMemFullErr);
    }
    EXPECT_STREQ(block, "a");
    FreeSizedBlock(block);
}

TEST(Paths, CanonicalPathsAreLexicalAndNeverCut) {
    Str255 path;
    PStringAssignC(path, "/home/./u//x/../a.htm");
    EXPECT_EQ(MakeCanonicalPath(path), kNoErr);
    EXPECT_EQ(PStringText(path), "/home/u/a.htm");
    PStringAssignC(path, "rel.htm");
    EXPECT_EQ(MakeCanonicalPath(path), kNoErr);
    EXPECT_EQ(PStringText(path), WorkingFolder() + "rel.htm");
    // Relative to a deep working folder the full path would pass 255 bytes.
    const std::string longName(250, 'n');
    // WorkingFolder() ends in a separator, so a folder of 6 bytes gives 6 + 250 = 256, one more
    // than a Str255 holds. The refusal must leave the input unchanged.
    PStringAssignC(path, longName.c_str());
    if (WorkingFolder().size() > 5) {
        EXPECT_EQ(MakeCanonicalPath(path), kParamErr);
        EXPECT_EQ(PStringText(path), longName);
    }
}

TEST(Paths, PathBlocksRefuseWhatDoesNotFit) {
    ScratchFolder folder;
    const std::string file = folder.Write("a.htm", "x");
    char* block = nullptr;
    EXPECT_EQ(PStrToPathBlock(PStr(file), &block), kNoErr);
    Str255 back;
    EXPECT_EQ(PathBlockToPStr(block, back), kNoErr);
    EXPECT_EQ(PStringText(back), file);
    FreeSizedBlock(block);
    // At 301 bytes this cannot fit, and the output becomes empty rather than a cut path that could
    // name another file.
    const std::string tooLong = "/" + std::string(300, 'x');
    EXPECT_EQ(PathBlockToPStr(tooLong.c_str(), back), kParamErr);
    EXPECT_EQ(back[0], 0);
    EXPECT_EQ(PathBlockToPStr("/no/such/file", back), kFileNotFoundErr);
    EXPECT_EQ(PStringText(back), "/no/such/file");
}

TEST(Paths, DriveLetters) {
    // Leading blanks are skipped, and "|" counts as the colon, as in old file URLs.
    EXPECT_TRUE(StartsWithDriveLetter("  C:\\x"));
    EXPECT_TRUE(StartsWithDriveLetter("d|/x"));
    EXPECT_FALSE(StartsWithDriveLetter("/home"));
    EXPECT_FALSE(StartsWithDriveLetter("1:"));
    EXPECT_FALSE(StartsWithDriveLetter("http://x"));
}

}  // namespace
