// A link to a local page at one of its anchors, typed into the Link to bar,
// is saved with its anchor whatever file it names; the URL a drop carries
// for a local file keeps its anchor too (the file flavour has only the path).
#include <gtest/gtest.h>

#include <QMimeData>
#include <QUrl>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/html_doc.h"
#include "app/link_bar.h"
#include "platform/mime_flavors.h"
#include "toolbox/clipboard.h"
#include "toolbox/link_ref.h"
#include "views/page_view.h"

#include "tests/support/html_app_fixture.h"

namespace {

class FileLinks : public HtmlAppFixture {};

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(FileLinks, ALinkBarFileUrlIsSavedWithItsAnchor) {
    Write("other.htm", "<HTML><BODY><A NAME=\"x\">there</A></BODY></HTML>");
    fs::create_directory(home_ / "sub");
    Write("sub/deep.htm", "<HTML><BODY><A NAME=\"x\">there</A></BODY></HTML>");
    const std::string path = Write("page.htm", "<HTML><BODY><P>word</P></BODY></HTML>");
    Str255 spec;
    PHtmlDoc* page = app_->NewPage(Spec(path, spec), true);
    ASSERT_NE(page, nullptr);
    PPageView* view = page->PageView();
    cLinkEdit* field = GetLinkBarField();
    ASSERT_NE(field, nullptr);
    const struct {
        std::string typed;  // after "file://" and the home folder
        std::string saved;
    } cases[] = {
        {"/other.htm#x", "<A HREF=\"other.htm#x\">word</A>"},
        {"/sub/deep.htm#x", "<A HREF=\"sub/deep.htm#x\">word</A>"},
        {"/page.htm#x", "<A HREF=\"#x\">word</A>"},  // the page itself
        {"/missing.htm#x", "<A HREF=\"missing.htm#x\">word</A>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        view->SelectRange(cTextRange(0, 4));
        field->SetText("file://" + home_.string() + c.typed);
        view->ApplyLinkBar(true);
        ASSERT_TRUE(page->DoFileSave());
        EXPECT_NE(Bytes(path).find(c.saved), std::string::npos) << Bytes(path);
    }
}

TEST_F(FileLinks, ALocalFileUrlKeepsItsAnchor) {
    const std::string page = Write("my page.htm", "<P>x</P>");
    const std::string other = Write("b.htm", "<P>y</P>");
    QUrl anchored = QUrl::fromLocalFile(QString::fromStdString(page));
    anchored.setFragment(QStringLiteral("x"));
    const std::string home = "file://" + home_.string();
    const struct {
        QList<QUrl> urls;
        std::string url;  // empty: no URL flavour
    } cases[] = {
        {{anchored}, home + "/my%20page.htm#x"},
        {{QUrl("http://example.test/a.htm#y")}, "http://example.test/a.htm#y"},
        // The first of several is the dragged one.
        {{QUrl::fromLocalFile(QString::fromStdString(other)), QUrl("http://example.test/c.htm")}, home + "/b.htm"},
        {{QUrl::fromLocalFile(QString::fromStdString((home_ / "gone.htm").string()))}, ""},
    };
    for (const auto& c : cases) {
        QMimeData data;
        data.setUrls(c.urls);
        std::string block;
        EXPECT_EQ(platform::MimeGetFlavor(&data, kFlavorUrl, &block), !c.url.empty()) << c.url;
        if (!c.url.empty()) EXPECT_EQ(block, c.url + std::string(1, '\0'));
    }
}

} // namespace
