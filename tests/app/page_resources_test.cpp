// The names a downloaded page's files get, and the links of a downloaded
// page taken back to the server they came from.
#include "app/page_resources.h"

#include "tests/support/test_files.h"
#include "toolbox/link_ref.h"
#include "toolbox/preferences.h"
#include "toolbox/pstring.h"

#include <memory>

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Hands back a link even when SetURL fails, because the check is a non-fatal EXPECT. Callers can
// therefore dereference the result without testing it.
std::unique_ptr<cLinkRef> LinkTo(const std::string& url) {
    auto link = std::make_unique<cLinkRef>();
    EXPECT_EQ(link->SetURL(url.data(), static_cast<std::int32_t>(url.size())), kNoErr);
    return link;
}

// A gif, jpg or jpeg extension stays in the case it came in; other names end in .gif, even a .png.
// In x.cgi?id=3 the query goes together with the extension. show?img=a:b|c has no extension, so
// its query stays in the name, with ?, : and | each turned into an underscore.
TEST(PageResourceNames, ImagesKeepPictureExtensionsAndSafeCharacters) {
    const struct {
        const char* url;
        const char* name;
    } cases[] = {
        {"http://h/a/logo.gif", "logo.gif"},
        {"http://h/a/photo.JPG", "photo.JPG"},
        {"http://h/a/photo.jpeg", "photo.jpeg"},
        {"http://h/a/pic.png", "pic.gif"},
        {"http://h/a/noext", "noext.gif"},
        {"http://h/x.cgi?id=3", "x.gif"},
        {"http://h/show?img=a:b|c", "show_img=a_b_c.gif"},
        {"http://h/my%20logo.gif", "my logo.gif"},
        {"http://h/.hidden.gif", "_hidden.gif"},
        {"http://h/dir/", "untitled.gif"},
    };
    for (const auto& c : cases) EXPECT_EQ(LocalImageName(*LinkTo(c.url)), c.name) << c.url;
}

// Names are remembered per full URL, so asking again for dir/logo.gif gives its first name and
// uses up no number. logo.png collides too, since it becomes logo.gif before the comparison, and
// gets the next number, 3.
TEST(PageResourceNames, TwoUrlsOfOnePageNeverShareAFile) {
    // A Pascal string: the length byte 5, then the five characters of /tmp/.
    const unsigned char folder[] = "\x05/tmp/";
    cImageFetchQueue queue(*LinkTo("http://h/dir/page.htm"), folder, nullptr);
    EXPECT_EQ(queue.ClaimLocalName("http://h/dir/logo.gif"), "logo.gif");
    EXPECT_EQ(queue.ClaimLocalName("http://h/other/logo.gif"), "logo_2.gif");
    EXPECT_EQ(queue.ClaimLocalName("http://h/dir/logo.gif"), "logo.gif");
    EXPECT_EQ(queue.ClaimLocalName("http://h/third/logo.png"), "logo_3.gif");
}

TEST(PageResourceNames, ADownloadedPageIsProposedUnderAnHtmlName) {
    cDefaultPreferences preferences;
    InstallPreferences(&preferences);
    // The fragment is dropped and .cgi gives way to .htm, but .gif is kept although a page was
    // asked for. An address without a scheme is accepted as well.
    const struct {
        const char* url;
        const char* name;
    } cases[] = {
        {"http://h/dir/page.htm", "page.htm"},
        {"http://h/dir/", "untitled.htm"},
        {"http://h/dir/page.htm#part", "page.htm"},
        {"http://h/script.cgi", "script.htm"},
        {"http://h/picture.gif", "picture.gif"},
        {"h/readme", "readme.htm"},
    };
    for (const auto& c : cases) {
        std::string name;
        EXPECT_EQ(ProposeDownloadName(*LinkTo(c.url), name), kNoErr) << c.url;
        EXPECT_EQ(name, c.name) << c.url;
    }
    std::string name;
    EXPECT_EQ(ProposeDownloadName(*LinkTo("xyz://h/a.htm"), name), kUrlNotLocalErr);
    // The installed object is a local of this test, so it is taken out before it goes out of scope
    // and leaves a dangling pointer.
    InstallPreferences(nullptr);
}

TEST(PageResourceLinks, LinksOfTheLocalCopyLeadBackToTheServer) {
    QTemporaryDir folder;
    const std::string pagePath = QDir(folder.path()).filePath("page.htm").toStdString();
    WriteTestFile(QString::fromStdString(pagePath), "<HTML></HTML>");
    Str255 path;
    CToPStr(pagePath.c_str(), path, 256);
    // Resolves a relative address against the path of the local page, giving the file URL that a
    // link in the saved copy would hold.
    auto fileUrl = [&](const std::string& relative) {
        auto link = LinkTo(relative);
        EXPECT_EQ(link->MakeFileURL(path), kNoErr);
        return std::string(link->URL());
    };
    const auto base = LinkTo("http://h/dir/page.htm");
    const struct {
        std::string url;
        const char* remote;  // null: the link stays
    } cases[] = {
        {fileUrl("next.htm"), "http://h/dir/next.htm"},
        {fileUrl("../up.htm#a"), "http://h/up.htm#a"},
        {fileUrl("img/logo.gif"), "http://h/dir/img/logo.gif"},
        {"#top", nullptr},
        {fileUrl("page.htm#top"), nullptr},
        {"http://other/x.htm", nullptr},
        {"mailto:a@b", nullptr},
    };
    for (const auto& c : cases) {
        auto link = LinkTo(c.url);
        // The link is rewritten in place, and the result tells whether it was. An unchanged link
        // must keep its URL to the letter.
        const bool changed = MakeRemoteLink(*link, path, *base);
        EXPECT_EQ(changed, c.remote != nullptr) << c.url;
        EXPECT_EQ(std::string(link->URL()), c.remote ? c.remote : c.url) << c.url;
    }
}

}  // namespace
