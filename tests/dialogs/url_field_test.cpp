// Links between a cLinkRef and an edit field, with and without a base page.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <string>

#include "dialogs/url_field.h"
#include "toolbox/link_ref.h"
#include "toolbox/pstring.h"

namespace {

// An in-memory field for the tests. SetText raises sets even when the text is unchanged, so a
// redundant write shows up in the count, and the tests fill text directly to leave both counters
// at zero.
class FakeField final : public cTextField {
public:
    std::string Text() const override { return text; }
    void SetText(const std::string& t) override {
        text = t;
        ++sets;
    }
    bool HasFocus() const override { return focused; }
    void PutCaretAtEnd() override { ++carets; }
    std::string text;
    bool focused = false;
    int sets = 0, carets = 0;
};

// Both files are created empty because only their presence on disk matters: with this base page
// the read test expects pic.gif to become a full URL, while missing.gif stays as typed.
// QTemporaryDir deletes the folder with the object, so a Folder must outlive the calls that use
// its page.
struct Folder {
    Folder() {
        for (const char* name : {"page.htm", "pic.gif"}) {
            QFile f(dir.filePath(name));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        }
        PStringAssignC(page, (dir.path().toStdString() + "/page.htm").c_str());
    }
    std::string Root() const { return "file://" + dir.path().toStdString(); }
    QTemporaryDir dir;
    Str255 page;
};

std::string Url(const cLinkRef& link) {
    // The length comes from URLLength, not from a terminator, and a null URL gets a visible marker
    // so that it can't pass for an empty one.
    return link.URL() ? std::string(link.URL(), static_cast<std::size_t>(link.URLLength())) : "(none)";
}

void SetUrl(cLinkRef& link, const std::string& url) {
    // A failed ASSERT leaves only this helper, and the calling test goes on with the link as it
    // is.
    ASSERT_EQ(link.SetURL(url.data(), static_cast<std::int32_t>(url.size())), kNoErr);
}

}  // namespace

TEST(URLField, ReadsTheFieldIntoTheLink) {
    Folder folder;
    // A zero length byte makes an empty Pascal string, the way this test says there is no base
    // page; the write test passes a null pointer instead.
    const unsigned char empty[1] = {0};
    const struct {
        const char* text;
        bool withBase;
        std::string url;
    } cases[] = {
        {"", true, "(none)"},
        {"pic.gif", true, folder.Root() + "/pic.gif"},
        {"pic.gif", false, "pic.gif"},
        {"missing.gif", true, "missing.gif"},
        {"http://host/a.htm", true, "http://host/a.htm"},
    };
    for (const auto& c : cases) {
        FakeField field;
        field.text = c.text;
        cLinkRef link;
        // The link starts with an old URL, so the row with empty text passes only if the read
        // clears it.
        SetUrl(link, "old.htm");
        ReadURLField(field, c.withBase ? folder.page : empty, link);
        EXPECT_EQ(Url(link), c.url) << c.text;
        EXPECT_EQ(field.sets, 0);
    }
}

TEST(URLField, WritesOnlyWhatDiffers) {
    Folder folder;
    const struct {
        const char* before;
        std::string url;  // empty: no link
        bool withBase;
        const char* after;
        int sets;
    } cases[] = {
        {"pic.gif", folder.Root() + "/pic.gif", true, "pic.gif", 0},
        {"", folder.Root() + "/pic.gif", true, "pic.gif", 1},
        {"x", "http://host/a.htm", false, "http://host/a.htm", 1},
        {"http://host/a.htm", "http://host/a.htm", false, "http://host/a.htm", 0},
        {"x", "", true, "", 1},
        {"", "", false, "", 0},
    };
    for (const auto& c : cases) {
        FakeField field;
        field.text = c.before;
        field.focused = true;
        cLinkRef link;
        if (!c.url.empty()) SetUrl(link, c.url);
        // A row without a URL passes a null link: "x" is then emptied with one write, while a
        // field that is already empty gets none.
        WriteURLField(field, c.url.empty() ? nullptr : &link, c.withBase ? folder.page : nullptr);
        EXPECT_EQ(field.text, c.after) << c.url;
        EXPECT_EQ(field.sets, c.sets) << c.url;
        EXPECT_EQ(field.carets, c.sets) << c.url;  // the caret moves only with a change
    }

    // A base page that does not exist: no relative form, the field stays.
    FakeField field;
    field.text = "kept";
    cLinkRef link;
    SetUrl(link, folder.Root() + "/pic.gif");
    Str255 gone;
    PStringAssignC(gone, (folder.dir.path().toStdString() + "/gone/new.htm").c_str());
    WriteURLField(field, &link, gone);
    EXPECT_EQ(field.text, "kept");
    EXPECT_EQ(field.sets, 0);
}
