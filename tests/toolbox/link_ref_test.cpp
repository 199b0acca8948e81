/*
 * Checks links from end to end: their URL, target and extra attributes as stored values, then
 * splitting and resolving URLs as text, then turning them into paths and back with real files. The
 * text tests need no disk and mostly run from tables. The file tests use a fixture that makes a
 * scratch folder the working folder, because making relative links, finding local paths and
 * applying site mappings depend on which files exist. Failure tests pin down which calls keep the
 * old value and which leave the link empty.
 */
#include "toolbox/link_ref.h"

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "scratch_folder.h"
#include "toolbox/file_types.h"
#include "toolbox/memory.h"
#include "toolbox/paths.h"
#include "toolbox/preferences.h"
#include "toolbox/site_mappings.h"
#include "toolbox/url.h"

namespace {

std::string Url(const cLinkRef& link) { return link.URL() ? link.URL() : "(none)"; }

// A fatal assertion leaves only this helper, so a test carries on after a failed SetURL, with the
// failure recorded.
void SetUrl(cLinkRef& link, const std::string& url) {
    ASSERT_EQ(link.SetURL(url.data(), static_cast<std::int32_t>(url.size())), kNoErr);
}

TEST(LinkRef, EqualityAndHashAreByteForByte) {
    cLinkRef a, b;
    SetUrl(a, "Page.htm");
    SetUrl(b, "page.htm");
    EXPECT_FALSE(a.Equals(b));
    EXPECT_NE(a.Hash(), b.Hash());
    SetUrl(b, "Page.htm");
    EXPECT_TRUE(a.Equals(b));
    EXPECT_EQ(a.Hash(), b.Hash());

    EXPECT_EQ(a.SetTarget(kTargetNamed, "main", 4), kNoErr);
    // Length -1 marks a Pascal string: the first byte, 4, counts the characters after it. The
    // result must equal the name given above as plain bytes with length 4.
    EXPECT_EQ(b.SetTarget(kTargetNamed, "\004main", -1), kNoErr);
    EXPECT_TRUE(a.Equals(b));
    EXPECT_EQ(a.Hash(), b.Hash());
    EXPECT_EQ(b.SetTarget(kTargetNamed, "Main", 4), kNoErr);
    EXPECT_FALSE(a.Equals(b));
    // Changing to a target without a name must also drop the stored name, or the old "Main" would
    // still count in comparisons and hashes.
    EXPECT_EQ(b.SetTarget(kTargetTop, nullptr, 0), kNoErr);
    EXPECT_FALSE(a.Equals(b));
    EXPECT_EQ(b.GetTargetName(), nullptr);
    // The hash is a sum of parts. The URLs are equal, so going from the named target to the top
    // one takes out the hash of "main" and adds 3.
    EXPECT_EQ(b.Hash(), a.Hash() - HashPJW("main", 4) + 3);

    auto* extras = new cAttrList();
    EXPECT_EQ(extras->Add("onclick", "go()", -1, -1), kNoErr);
    EXPECT_EQ(b.SetTarget(kTargetNamed, "main", 4), kNoErr);
    // The link owns the list from here on; the test must not delete it.
    b.SetExtraAttrs(extras);
    EXPECT_FALSE(a.Equals(b));  // a list against none
    cLinkRef c;
    ASSERT_EQ(c.CopyFrom(&b), kNoErr);
    EXPECT_TRUE(c.Equals(b));
    // Both links free their own list, so sharing one pointer would free it twice.
    EXPECT_NE(c.GetExtraAttrs(), b.GetExtraAttrs());  // deep
}

TEST(LinkRef, TargetsUrlsAndEmptiness) {
    cLinkRef link;
    EXPECT_TRUE(link.IsEmpty());
    EXPECT_EQ(link.SetTarget(kTargetNamed, "", 0), kNoErr);  // an empty name is no target
    EXPECT_EQ(link.GetTargetCode(), kNoTarget);
    EXPECT_EQ(link.SetTarget(kTargetBlank, nullptr, 0), kNoErr);
    // A target alone makes a link non-empty, even with no URL.
    EXPECT_FALSE(link.IsEmpty());
    SetUrl(link, "a.htm");
    std::int32_t length = 0;
    char* copy = link.GetURL(&length);
    EXPECT_EQ(length, 5);
    // The reported length, 5, leaves out the terminating zero, which the block does hold: 5 + 1 =
    // 6. The copy belongs to the caller.
    EXPECT_EQ(SizedBlockSize(copy), 6u);
    FreeSizedBlock(copy);
    // Setting a fragment replaces the whole URL: "a.htm" is gone and "#sec" remains.
    ASSERT_EQ(link.SetFragment("sec", 3), kNoErr);
    EXPECT_EQ(Url(link), "#sec");
    EXPECT_EQ(link.SetURL(nullptr, 0), kNoErr);
    EXPECT_EQ(link.URL(), nullptr);
    // The blank target set earlier has survived all the URL changes, so clearing the URL was not
    // enough to make the link empty.
    link.Clear();
    EXPECT_TRUE(link.IsEmpty());
}

TEST(LinkRef, FailedCopiesLeaveNothingHalfBuilt) {
    cLinkRef source;
    SetUrl(source, "http://x/a.htm");
    EXPECT_EQ(source.SetTarget(kTargetNamed, "frame", 5), kNoErr);
    // Lets 0, 1, then 2 allocations through before one fails, to break the copy at each stage. The
    // outcome is all or nothing: a full copy, or an empty link that has lost its "old" URL too.
    for (int skip = 0; skip < 3; ++skip) {
        cLinkRef copy;
        SetUrl(copy, "old");
        // Created after SetUrl, so that the set-up does not use up the skipped allocations.
        ScopedAllocationFailure fail(skip);
        const ResultCode r = copy.CopyFrom(&source);
        if (r != kNoErr) {
            EXPECT_EQ(r, kMemFullErr);
            EXPECT_TRUE(copy.IsEmpty()) << skip;
        } else {
            EXPECT_TRUE(copy.Equals(source));
        }
    }
    cLinkRef link;
    SetUrl(link, "keep");
    {
        // Unlike CopyFrom, SetURL must get its new block before it gives up the old one, so a
        // failure keeps the URL.
        ScopedAllocationFailure fail(0);
        EXPECT_EQ(link.SetURL("new", 3), kMemFullErr);
    }
    EXPECT_EQ(Url(link), "keep");
}

// Supplies a fixed named target and a list that can be taken once. The name is passed as bytes
// with a length, not as a Pascal string.
class FakeHolder : public cLinkAttrSource {
public:
    bool GetLinkTarget(std::int32_t* code, const unsigned char** name,
                       std::int32_t* length) const override {
        *code = kTargetNamed;
        *name = reinterpret_cast<const unsigned char*>("right");
        *length = 5;
        return true;
    }
    cAttrList* DetachExtraAttrs() override {
        cAttrList* list = extras;
        // Cleared before returning, so that the list has one owner: whoever called.
        extras = nullptr;
        return list;
    }
    cAttrList* extras = nullptr;
};

TEST(LinkRef, SetFromAttrsTakesOverTheHoldersAttributes) {
    FakeHolder holder;
    holder.extras = new cAttrList();
    EXPECT_EQ(holder.extras->Add("rel", "next", -1, -1), kNoErr);
    cLinkRef link;
    ASSERT_EQ(link.SetFromAttrs("b.htm", 5, &holder), kNoErr);
    EXPECT_EQ(Url(link), "b.htm");
    EXPECT_EQ(link.GetTargetCode(), kTargetNamed);
    EXPECT_EQ(PStringText(link.GetTargetName()), "right");
    ASSERT_NE(link.GetExtraAttrs(), nullptr);
    // The list moved to the link rather than being copied, so the holder no longer has it to free.
    EXPECT_EQ(holder.extras, nullptr);
}

TEST(LinkRef, SplitURL) {
    // A URL without a scheme splits as http does, with code 0, and a missing path becomes "/". A
    // scheme that is not supported gives an error and code -1, yet host and path are still filled
    // in.
    struct Case {
        const char* url;
        ResultCode result;
        std::int32_t code;
        const char* host;
        const char* path;
        const char* fragment;
    } cases[] = {
        {"www.x.com/a/b.htm#s", kNoErr, 0, "www.x.com", "/a/b.htm", "s"},
        {"http://www.x.com/a/b.htm#s", kNoErr, 0, "www.x.com", "/a/b.htm", "s"},
        {"ftp://host", kNoErr, 1, "host", "/", ""},
        {"file:///C|/Web/x.htm", kNoErr, 5, "", "/C|/Web/x.htm", ""},
        {"telnet://host/x", kUrlNotLocalErr, -1, "host", "/x", ""},
    };
    for (const Case& c : cases) {
        cLinkRef link;
        SetUrl(link, c.url);
        Str255 host, path, fragment;
        // None of the cases expects 99, so a code that was never written shows up.
        std::int32_t code = 99;
        EXPECT_EQ(link.SplitURL(host, path, fragment, &code), c.result) << c.url;
        EXPECT_EQ(code, c.code) << c.url;
        EXPECT_EQ(PStringText(host), c.host) << c.url;
        EXPECT_EQ(PStringText(path), c.path) << c.url;
        EXPECT_EQ(PStringText(fragment), c.fragment) << c.url;
    }
}

TEST(LinkRef, MakeAbsolute) {
    // The base loses its last component before the link is joined on: "../c.htm" against
    // "/a/d/b.htm" starts from "/a/d/", goes up to "/a/" and gives "/a/c.htm". Surplus ".." steps
    // stop at the host's root, so three of them from "/a/" still give "/x.htm". Links with their
    // own scheme, bare fragments and links against a telnet base come back unchanged, with no
    // error.
    struct Case {
        const char* url;
        const char* base;
        const char* out;
    } cases[] = {
        {"../../../x.htm", "http://host/a/b.htm", "http://host/x.htm"},
        {"c.htm", "http://host/a/b.htm", "http://host/a/c.htm"},
        {"./c.htm", "http://host/a/b.htm", "http://host/a/c.htm"},
        {"../c.htm", "http://host/a/d/b.htm", "http://host/a/c.htm"},
        {"/r/c.htm", "http://host/a/b.htm", "http://host/r/c.htm"},
        {"c.htm#part", "https://host/a/b.htm", "https://host/a/c.htm#part"},
        {"img/a.gif", "file:///C|/Web/Docs/index.htm", "file:///C|/Web/Docs/img/a.gif"},
        {"../a.gif", "file:///home/u/site/index.htm", "file:///home/u/a.gif"},
        {"http://host/x.htm", "http://host/a/b.htm", "http://host/x.htm"},
        {"https://host/x.htm", "http://host/a/b.htm", "https://host/x.htm"},
        {"http://other/x.htm", "http://host/a/b.htm", "http://other/x.htm"},
        {"mailto:a@b.c", "http://host/a/b.htm", "mailto:a@b.c"},
        {"#top", "http://host/a/b.htm", "#top"},
        {"c.htm", "telnet://host/a", "c.htm"},
    };
    for (const Case& c : cases) {
        cLinkRef link, base;
        SetUrl(link, c.url);
        SetUrl(base, c.base);
        EXPECT_EQ(link.MakeAbsolute(base), kNoErr);
        EXPECT_EQ(Url(link), c.out) << c.url << " against " << c.base;
    }
}

// The working folder moves into a scratch folder so that a Windows-style
// path such as C:\Web\Docs\index.htm names a file (one file whose name holds
// the backslashes) and the program's own examples can run as they stand.
class LinkFiles : public ::testing::Test {
protected:
    void SetUp() override {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        saved_ = cwd;
        ASSERT_EQ(chdir(folder.Path().c_str()), 0);
    }
    // Runs before the fixture's members are destroyed, so the process has left the scratch folder
    // by the time its destructor runs.
    void TearDown() override { ASSERT_EQ(chdir(saved_.c_str()), 0); }

    // Runs one link through both ways of making it relative and returns the common result. An
    // error becomes text, so callers can compare either outcome as a string.
    std::string Relative(const std::string& url, const std::string& base, bool mappings = false) {
        cLinkRef source, link;
        SetUrl(source, url);
        const ResultCode r = link.MakeRelative(source, PStr(base), mappings);
        if (r != kNoErr) return "error " + std::to_string(r);
        // Made against a base link built once, as the writer does, the
        // result is the same.
        cLinkRef baseLink, again;
        EXPECT_EQ(baseLink.SetFromPath(PStr(base), nullptr, 0), kNoErr);
        // Whether the base is a POSIX path is worked out from the original path and passed beside
        // the link; it decides whether case matters in the comparison.
        EXPECT_EQ(again.MakeRelativeToBase(source, baseLink, IsPosixPath(base.c_str()), mappings),
                  kNoErr);
        EXPECT_EQ(Url(again), Url(link)) << url << " against " << base;
        return Url(link);
    }

    ScratchFolder folder;
    std::string saved_;
};

TEST_F(LinkFiles, MakeRelativeOfWindowsStylePaths) {
    // The base must exist, or MakeRelative fails as in the last check of this test.
    folder.Write("C:\\Web\\Docs\\index.htm", "x");
    const std::string base = "C:\\Web\\Docs\\index.htm";
    // From /Web/Docs/, "/Web/Img/a.gif" is one folder up and down into Img. Letter case is ignored
    // for these paths. A link into the base document itself shrinks to its fragment, but
    // index.html is another document than index.htm and keeps its name. Another drive shares no
    // folder, so the path stays rooted.
    struct Case {
        const char* url;
        const char* out;
    } cases[] = {
        {"file:///C|/Web/Img/a.gif", "../Img/a.gif"},
        {"file:///C|/Web/Docs/b.htm", "b.htm"},
        {"file:///c|/web/docs/b.htm", "b.htm"},
        {"file:///C|/Web/Docs/index.htm#top", "#top"},
        {"file:///D|/x.htm", "/D|/x.htm"},
        {"http://host/x.htm", "http://host/x.htm"},
        {"file:///C|/Web/Docs/index.html#sec", "index.html#sec"},
    };
    for (const Case& c : cases) EXPECT_EQ(Relative(c.url, base), c.out) << c.url;
    // No file with this base name was written, so the result is the file-not-found code, not a
    // relative link.
    EXPECT_EQ(Relative("file:///C|/x.htm", "C:\\Web\\new.htm"), "error -43");
}

TEST_F(LinkFiles, MakeRelativeOfPosixPaths) {
    const std::string base = folder.Write("page.html", "x");
    const std::string root = "file://" + folder.Path();
    // In the last case the folder's name merely begins with the base folder's name. Comparing
    // characters instead of whole components would take it for the same folder; the right answer
    // goes up one level first.
    struct Case {
        std::string url;
        const char* out;
    } cases[] = {
        {root + "/img/a.gif", "img/a.gif"},
        {root + "/page.html#sec", "#sec"},
        // Another document whose name the base's begins with.
        {root + "/page.htm#sec", "page.htm#sec"},
        {root + "/Page.html", "Page.html"},
        {root + "x/b.htm", "../quillet-filesx/b.htm"},
    };
    for (const Case& c : cases) {
        std::string want = c.out;
        // The name in the table is a placeholder, as the scratch folder's name is not known
        // beforehand. Taking off 5 characters removes "/tmp/", so the folder has to lie directly
        // under /tmp.
        if (want.find("quillet-filesx") != std::string::npos)
            want = "../" + folder.Path().substr(5) + "x/b.htm";
        EXPECT_EQ(Relative(c.url, base), want) << c.url;
    }
    // Names differing only in case are other files on a POSIX disk.
    const std::string upper = root.substr(0, 8) + "TMP" + root.substr(11) + "/a.htm";
    EXPECT_EQ(Relative(upper, base), upper.substr(7));
}

TEST_F(LinkFiles, GetLocalPath) {
    const std::string page = folder.Write("index.htm", "x");
    folder.Write("a b.htm", "x");
    ASSERT_EQ(mkdir(folder.File("img").c_str(), 0700), 0);
    folder.Write("img/a.gif", "x");
    const std::string root = "file://" + folder.Path();
    // The result and the notLocal flag are separate answers. "#sec" succeeds with the page's own
    // path yet sets the flag, while a URL with an escaped zero byte fails without setting it. A
    // missing file still yields the path that was looked for. The last name has 4 + 250 + 4 = 258
    // characters, more than the 255 a Str255 can hold, and must be refused rather than cut short.
    struct Case {
        std::string url;
        ResultCode result;
        std::string path;
        bool notLocal;
    } cases[] = {
        {root + "/a%20b.htm", kNoErr, folder.File("a b.htm"), false},
        {"img/a.gif", kNoErr, folder.File("img/a.gif"), false},
        {"img/none.gif", kFileNotFoundErr, folder.File("img/none.gif"), false},
        {"#sec", kNoErr, page, true},
        {"http://host/a.htm", kUrlNotLocalErr, "", true},
        {"file://host/a.htm", kUrlNotLocalErr, "", true},
        {"a.htm%00.gif", kUrlNotLocalErr, "", false},
        {"img/" + std::string(250, 'x') + ".gif", kParamErr, "", false},
    };
    for (const Case& c : cases) {
        cLinkRef link;
        SetUrl(link, c.url);
        Str255 path;
        bool notLocal = false;
        EXPECT_EQ(link.GetLocalPath(path, PStr(page), nullptr, &notLocal, false), c.result)
            << c.url;
        EXPECT_EQ(PStringText(path), c.path) << c.url;
        EXPECT_EQ(notLocal, c.notLocal) << c.url;
    }
    cLinkRef link;
    SetUrl(link, "img/a.gif#frag");
    Str255 path;
    char* fragment = nullptr;
    EXPECT_EQ(link.GetLocalPath(path, PStr(page), &fragment, nullptr, false), kNoErr);
    ASSERT_NE(fragment, nullptr);
    EXPECT_STREQ(fragment, "frag");
    // The fragment comes back without its "#" in a sized block that the caller must free.
    FreeSizedBlock(fragment);

    ASSERT_EQ(link.MakeFileURL(PStr(page)), kNoErr);
    EXPECT_EQ(Url(link), root + "/img/a.gif#frag");
    // The type is still found when a fragment follows the extension.
    EXPECT_EQ(link.GetFileType(), kGifFileType);
    SetUrl(link, "img/none.gif");
    // A missing file is not an error here: the URL simply stays as it was, so callers can't take
    // kNoErr to mean that they now have a file URL.
    EXPECT_EQ(link.MakeFileURL(PStr(page)), kNoErr);
    EXPECT_EQ(Url(link), "img/none.gif");
    SetUrl(link, "#x");
    // A bare fragment needs no document to compare with; a full URL counts as a fragment only
    // against the path of its own page.
    EXPECT_TRUE(link.IsFragmentOf(nullptr));
    SetUrl(link, root + "/index.htm#x");
    EXPECT_TRUE(link.IsFragmentOf(PStr(page)));
    EXPECT_FALSE(link.IsFragmentOf(nullptr));
    EXPECT_EQ(link.GetFileType(), kTextFileType);
    SetUrl(link, "http://host/a.gif");
    // A remote URL has no file type, whatever its extension.
    EXPECT_EQ(link.GetFileType(), 0u);
}

TEST_F(LinkFiles, SetFromPathNeedsAnExistingFile) {
    cLinkRef link;
    SetUrl(link, "keep");
    // The file is looked up before the link is changed, so the old URL survives the failure.
    EXPECT_EQ(link.SetFromPath(PStr(folder.File("none.htm")), nullptr, 0), kFileNotFoundErr);
    EXPECT_EQ(Url(link), "keep");
    const std::string page = folder.Write("My Page.htm", "x");
    ASSERT_EQ(link.SetFromPath(PStr(page), "top", 3), kNoErr);
    EXPECT_EQ(Url(link), "file://" + folder.Path() + "/My%20Page.htm#top");
    Str255 last;
    link.GetLastComponent(last);
    // The last component is unescaped, so %20 is a space again, and it keeps the fragment.
    EXPECT_EQ(PStringText(last), "My Page.htm#top");
}

TEST_F(LinkFiles, SiteMappings) {
    ASSERT_EQ(mkdir(folder.File("site").c_str(), 0700), 0);
    const std::string page = folder.Write("site/index.htm", "x");
    cScopedPreferences preferences;
    cAttrList entered;
    EXPECT_EQ(entered.Add("http://www.x.com/", (folder.File("site")).c_str(), -1, -1), kNoErr);
    EXPECT_EQ(entered.Add("", "/ignored/", 0, -1), kNoErr);  // an empty side would map everything
    EXPECT_EQ(entered.Add("http://y.org", "C:\\Sites\\Y", -1, -1), kNoErr);
    // MapLocalToRemote and GetLocalPath are not handed a list: they read it from the preferences,
    // so it must be in place before they are called.
    preferences.siteMappings = std::make_unique<cAttrList>();
    ASSERT_EQ(ApplySiteMappings(entered, preferences.siteMappings.get()), kNoErr);
    ASSERT_EQ(preferences.siteMappings->Count(), 2);
    const char* remote = nullptr;
    const char* local = nullptr;
    preferences.siteMappings->Get(0, &remote, &local);
    EXPECT_STREQ(remote, "http://www.x.com/");
    // An existing folder is stored as a file URL, and both sides get a closing slash. That way the
    // rest of a URL can be moved from one side to the other as it stands.
    EXPECT_EQ(std::string(local), "file://" + folder.File("site") + "/");
    preferences.siteMappings->Get(1, &remote, &local);
    EXPECT_STREQ(remote, "http://y.org/");
    EXPECT_STREQ(local, "C:\\Sites\\Y/");  // no such folder: kept as entered

    cLinkRef source, link;
    SetUrl(source, "file://" + folder.File("site") + "/sub/a.htm");
    EXPECT_TRUE(MapLocalToRemote(link, source));
    EXPECT_EQ(Url(link), "http://www.x.com/sub/a.htm");
    // With mappings on, the remote address wins even though a relative link would be possible.
    EXPECT_EQ(Relative(source.URL(), page, true), "http://www.x.com/sub/a.htm");
    EXPECT_EQ(Relative(source.URL(), page, false), "sub/a.htm");
    SetUrl(source, "file://" + folder.File("SITE") + "/a.htm");
    // The POSIX path is compared with case, so "SITE" is a different folder from "site".
    EXPECT_FALSE(MapLocalToRemote(link, source));

    SetUrl(link, "HTTP://www.x.com/index.htm");
    Str255 path;
    // The last argument turns mappings on, here in the direction from remote to local. The scheme
    // matches despite its capitals, and no base path is needed.
    EXPECT_EQ(link.GetLocalPath(path, nullptr, nullptr, nullptr, true), kNoErr);
    EXPECT_EQ(PStringText(path), page);
    EXPECT_EQ(link.GetLocalPath(path, nullptr, nullptr, nullptr, false), kUrlNotLocalErr);
}

}  // namespace
