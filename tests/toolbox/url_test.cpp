/*
 * Checks the URL helpers: recognising schemes, splitting a URL into parts, hashing, turning file
 * paths into URLs and back, and taking the last component. Small helpers flatten results to
 * strings, so that a table row can hold an input beside its expected output. ToUrl and ToPath copy
 * the returned block into a string before freeing it, and ToPath turns a failure into text so that
 * refusals compare like other results.
 */
#include "toolbox/url.h"

#include <string>

#include <gtest/gtest.h>

#include "toolbox/memory.h"
#include "toolbox/pstring.h"

namespace {

// The dash keeps an absent part apart from one that is present but empty.
std::string Part(const cUrlPart& p) { return p.Present() ? std::string(p.text, p.length) : "-"; }

std::string Split(const char* url) {
    // The split is given a writable copy, which has to stay alive until the parts have been read.
    std::string copy = url;
    cUrlParts parts;
    SplitURLParts(copy.data(), &parts);
    return Part(parts.scheme) + " " + Part(parts.host) + " " + Part(parts.rootedPath) + " " +
           Part(parts.relativePath) + " " + Part(parts.fragment);
}

TEST(Url, SchemeCodesArePrefixTests) {
    struct Case {
        const char* url;
        std::int32_t code;
    } cases[] = {{"http://x", 0}, {"HTTPS://x", 0}, {"ftp://x", 1}, {"gophers:x", 2},
                 {"news:x", 3},   {"MailTo:a@b", 4}, {"mail:x", 4}, {"file:///x", 5},
                 {"telnet:x", -1}, {"", -1}};
    // Only the beginning of the text counts, in either letter case: mail:x gets 4 although the
    // full prefix for 4 is mailto:. An unknown scheme and empty text both give -1.
    for (const Case& c : cases) EXPECT_EQ(GetSchemeCode(c.url), c.code) << c.url;
    char prefix[16];
    GetSchemePrefix(5, prefix);
    EXPECT_STREQ(prefix, "file:///");
    GetSchemePrefix(4, prefix);
    EXPECT_STREQ(prefix, "mailto:");
    // A code without a scheme gives an empty string, so the buffer can be read in that case too.
    GetSchemePrefix(9, prefix);
    EXPECT_STREQ(prefix, "");
    EXPECT_TRUE(HasUrlScheme("http://x"));
    // Starting with the letters http is not enough, and a drive letter with its colon is not a
    // scheme.
    EXPECT_FALSE(HasUrlScheme("httpdocs/a.htm"));
    EXPECT_FALSE(HasUrlScheme("C:\\x"));
}

// A rooted path is given without its leading slash, and a drive path counts as relative. A colon
// after a slash makes no scheme, and a second # ends the fragment, so a.htm#one#two gives one.
TEST(Url, SplitURLParts) {
    struct Case {
        const char* url;
        const char* parts;  // scheme host rooted relative fragment, "-" absent
    } cases[] = {
        {"http://www.x.com/a/b.htm#s", "http www.x.com a/b.htm - s"},
        {"URL:http://www.x.com/a/b.htm#s", "http www.x.com a/b.htm - s"},
        {"C:\\dir\\x.htm", "- - - C:\\dir\\x.htm -"},
        {"file:///C|/Web/x.htm", "file - C|/Web/x.htm - -"},
        {"file:/home/u/x.htm", "file - home/u/x.htm - -"},
        {"img/a.gif", "- - - img/a.gif -"},
        {"#top", "- - - - top"},
        {"a.htm#one#two", "- - - a.htm one"},
        {"mailto:a@b.c", "mailto - - a@b.c -"},
        {"http://host", "http host - - -"},
        {"a/b:c", "- - - a/b:c -"},
    };
    for (const Case& c : cases) EXPECT_EQ(Split(c.url), c.parts) << c.url;
}

TEST(Url, HashPJW) {
    EXPECT_EQ(HashPJW("", -1), 0u);
    EXPECT_EQ(HashPJW("a", -1), 97u);
    // A step shifts the hash left by four bits and adds the next byte: 97 * 16 + 98 = 1650.
    EXPECT_EQ(HashPJW("ab", 2), 97u * 16 + 98);
    // Long inputs fold the top four bits back in and never keep them.
    const std::uint32_t h = HashPJW("abcdefghijklmnopqrstuvwxyz", -1);
    EXPECT_EQ(h & 0xF0000000u, 0u);
    EXPECT_NE(HashPJW("Page.htm", -1), HashPJW("page.htm", -1));
}

std::string ToUrl(const char* path, const char* fragment = nullptr) {
    char* block = nullptr;
    EXPECT_EQ(PathToFileURL(path, fragment, -1, &block), kNoErr);
    std::string url = block ? block : "";
    FreeSizedBlock(block);
    return url;
}

std::string ToPath(const char* url, bool rooted, bool windowsStyle = false) {
    char* block = nullptr;
    const ResultCode r = FileURLToPath(url, &block, rooted, windowsStyle);
    if (r != kNoErr) return "error " + std::to_string(r);
    std::string path = block;
    FreeSizedBlock(block);
    return path;
}

TEST(Url, PathsAndFileUrlsRoundTrip) {
    struct Case {
        const char* path;
        const char* url;
    } cases[] = {
        {"C:\\Web\\My Site.htm", "file:///C|/Web/My%20Site.htm"},
        {"/home/u/My Site.htm", "file:///home/u/My%20Site.htm"},
        {"/home/u/a:b\\c.htm", "file:///home/u/a%3Ab%5Cc.htm"},
        {"/home/u/100%.htm", "file:///home/u/100%25.htm"},
        {"C:\\100%\\x.htm", "file:///C|/100%25/x.htm"},
        {"/home/u/caf\xE9 #1?.htm", "file:///home/u/caf%E9%20%231%3F.htm"},
        {"/home/u/site/", "file:///home/u/site/"},
        // Control bytes and DEL: a raw line end would start a second URL in a list.
        {"/home/u/a\nb\rc\td\x01\x1F\x7F.htm", "file:///home/u/a%0Ab%0Dc%09d%01%1F%7F.htm"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToUrl(c.path), c.url) << c.path;
        EXPECT_EQ(ToPath(c.url + 8, true), c.path) << c.url;
    }
    // In a drive path the backslash separates, so a forward slash is escaped as part of a name,
    // just as the backslash is in a slash path.
    EXPECT_EQ(ToUrl("C:\\a/b.htm"), "file:///C|/a%2Fb.htm");
    EXPECT_EQ(ToUrl("/home/u/x.htm", "sec"), "file:///home/u/x.htm#sec");
}

TEST(Url, FileURLToPathRefusesEmptyTextAndEscapedNul) {
    EXPECT_EQ(ToPath("", true), "error -508");
    // Decoded, %00 would end the C string in the middle of the path, so the whole URL is refused.
    EXPECT_EQ(ToPath("home/u/a%00.htm", true), "error -508");
    EXPECT_EQ(ToPath("img/a%2fb.gif", false), "./img/a/b.gif");
    // The Windows style changes the separators of the path but not the ./ put in front of it.
    EXPECT_EQ(ToPath("img/a.gif", false, true), "./img\\a.gif");
    EXPECT_EQ(ToPath("home/100%zz", true), "/home/100%zz");  // not an escape
}

TEST(Url, LastComponent) {
    Str255 out;
    LastUrlComponent("file:///C|/My%20Docs/My%20Site.htm", out);
    EXPECT_EQ(PStringText(out), "My Site.htm");
    LastUrlComponent("fonts.htm", out);
    EXPECT_EQ(PStringText(out), "fonts.htm");
    LastUrlComponent("http://x/", out);
    EXPECT_EQ(PStringText(out), "");
    LastUrlComponent(nullptr, out);
    EXPECT_EQ(out[0], 0);
    const std::string longUrl = "/" + std::string(300, 'z');
    LastUrlComponent(longUrl.c_str(), out);
    // The first byte of a Str255 holds its length, so 300 characters are cut to 255, the most it
    // can count.
    EXPECT_EQ(out[0], 255);
}

}  // namespace
