// Copy and paste through the engine scrap and the real system clipboard
// (the offscreen platform's clipboard in tests).
#include "engine/scrap_stream.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QBuffer>
#include <QImage>
#include <QMimeData>

#include <cstring>

#include <string>

#include "elements/image_element.h"
#include "elements/scrap_objects.h"
#include "engine/flow_engine.h"
#include "engine/run_object.h"
#include "engine/text_style.h"
#include "platform/clipboard.h"
#include "tests/support/engine_text.h"
#include "toolbox/clipboard.h"
#include "toolbox/link_ref.h"
#include "toolbox/memory.h"

namespace {

using namespace std::string_literals;


// Puts a URL on a stretch of text by applying a change record, the way a style change reaches the
// engine. It returns void so that the ASSERT checks can leave it.
void Link(cFlowEngine& engine, std::uint32_t start, std::uint32_t end, const char* url) {
    cLinkRef link;
    ASSERT_EQ(link.SetURL(url, static_cast<std::int32_t>(std::strlen(url))), kNoErr);
    cUrlChangeRecord record(&link, false);
    ASSERT_EQ(engine.ApplyChange(cTextRange(start, end), record), kNoErr);
}

// Replaces the engine's selection with the scrap's content.
ResultCode Paste(cEngineScrap& scrap, cFlowEngine& engine) {
    cRunsWriter* reader = nullptr;
    ResultCode r = scrap.OpenStream(&reader);
    // An empty scrap can give no error and no reader. The result is then kNoErr with nothing
    // inserted, so callers also compare the text.
    if (r != kNoErr || !reader) return r;
    r = engine.Replace(engine.Selection().Range(), cInsertSpec(reader));
    // The reader belongs to this function and is deleted whether or not the replacement worked.
    delete reader;
    return r;
}

// Reads the system clipboard through Qt rather than through the scrap, so it shows what other
// programs would get. A missing type gives an empty array.
QByteArray Mime(const char* type) {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data ? data->data(QString::fromLatin1(type)) : QByteArray();
}

void Foreign(std::initializer_list<std::pair<std::string, std::string>> formats) {
    platform::Clipboard::SetForeign(formats);
}

const cLinkRef* LinkAt(const cFlowEngine& engine, std::uint32_t offset) {
    const cTextStyle* style = engine.Runs().StyleAt(offset, false);
    // The link belongs to the style, so the pointer is good only while the engine keeps that
    // style.
    return style ? style->GetLink() : nullptr;
}

class ScrapClipboardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        InstallScrapObjectMakers();
        // The clipboard is shared by the whole process. Clearing it keeps one test from importing
        // what another left.
        QGuiApplication::clipboard()->clear();
    }
    // Two separate engines, so text that turns up in the second can only have come through a
    // paste.
    cFlowEngine a{nullptr, 0, nullptr, kBlockNormal};
    cFlowEngine b{nullptr, 0, nullptr, kBlockNormal};
};

TEST_F(ScrapClipboardTest, CopyExportRestartImportPaste) {
    // The mark between the words is one character, so the text is 3 + 1 + 3 long and the range 0
    // to 7 selects it whole.
    PutEngineText(a, "one\x18two");
    a.SetSelection(cTextRange(0, 7));
    {
        cEngineScrap first;
        ASSERT_EQ(first.CopySelection(a), kNoErr);
        ASSERT_EQ(first.ExportToClipboard(), kNoErr);
        EXPECT_EQ(Mime("text/plain"), QByteArray("one\ntwo")); // the paragraph break as a line end
        // Starts as the opposite of the expected answer, so the check proves that the call wrote
        // it.
        bool imported = true;
        ASSERT_EQ(first.ImportFromClipboard(&imported), kNoErr);
        EXPECT_FALSE(imported); // its own copy is not read back
        const std::uint32_t count = platform::Clipboard::ChangeCount();
        ASSERT_EQ(first.ExportToClipboard(), kNoErr); // nothing newer: no change
        EXPECT_EQ(platform::Clipboard::ChangeCount(), count);
    }
    // The first scrap is destroyed by now, so what this one imports must come from the clipboard
    // itself.
    cEngineScrap second; // another running copy
    bool imported = false;
    ASSERT_EQ(second.ImportFromClipboard(&imported), kNoErr);
    EXPECT_TRUE(imported);
    ASSERT_EQ(second.ImportFromClipboard(&imported), kNoErr);
    EXPECT_FALSE(imported); // once per change
    ASSERT_EQ(Paste(second, b), kNoErr);
    // The paragraph break went out as a line feed in the plain text and is read back from the
    // engine as a carriage return.
    EXPECT_EQ(EngineText(b), "one\rtwo");
}

TEST_F(ScrapClipboardTest, FailedExportIsTriedAgain) {
    PutEngineText(a, "kept");
    a.SetSelection(cTextRange(0, 4));
    cEngineScrap scrap;
    ASSERT_EQ(scrap.CopySelection(a), kNoErr);
    SetAllocationFailure(0, -1);
    // The result is kept and checked after allocation works again, so that nothing but the export
    // runs under the failure.
    const ResultCode failed = scrap.ExportToClipboard();
    ClearAllocationFailure();
    EXPECT_NE(failed, kNoErr);
    // A failed export must leave the scrap marked as newer. A scrap that is not newer exports
    // nothing, so losing the mark would turn the second try into a silent no-op.
    EXPECT_TRUE(scrap.IsNewer());
    ASSERT_EQ(scrap.ExportToClipboard(), kNoErr);
    EXPECT_EQ(Mime("text/plain"), QByteArray("kept"));
    EXPECT_FALSE(scrap.IsNewer());
}

TEST_F(ScrapClipboardTest, ForeignTextArrivesAsPlainTextWithoutMarks) {
    // In the first case a CR LF pair, a lone CR and a lone LF each become one CR. In the last, the
    // UTF-8 text becomes single bytes: the accented e is 0xE9, the euro sign 0x80, and a character
    // with no such byte a question mark.
    struct Case {
        std::string utf8;
        std::string expected;
    } cases[] = {
        {"a\r\nb\rc\nd", "a\rb\rc\rd"},
        {"x\x18y\x01z\tw\0v"s, "xyz\twv"}, // no forged marks, no NUL
        {"caf\xc3\xa9 \xe2\x82\xac \xe4\xb8\xad", "caf\xe9 \x80 ?"},
    };
    for (const Case& c : cases) {
        // HTML is offered as well, to show that the plain text is what gets used.
        Foreign({{"text/html", "<b>html</b>"}, {"text/plain", c.utf8}});
        cEngineScrap scrap;
        ASSERT_EQ(scrap.ImportFromClipboard(), kNoErr);
        // A new engine for each case, so the texts do not add up.
        cFlowEngine into(nullptr, 0, nullptr, kBlockNormal);
        ASSERT_EQ(Paste(scrap, into), kNoErr);
        EXPECT_EQ(EngineText(into), c.expected) << c.utf8;
    }
}

TEST_F(ScrapClipboardTest, LinkedWordGoesOutAsItsUrl) {
    PutEngineText(a, "see here");
    Link(a, 4, 8, "http://x.org/");
    // Selects just the linked word. Because the selection is a link, its URL goes out in place of
    // the word.
    a.SetSelection(cTextRange(4, 8));
    cEngineScrap scrap;
    ASSERT_EQ(scrap.CopySelection(a), kNoErr);
    ASSERT_EQ(scrap.ExportToClipboard(), kNoErr);
    EXPECT_EQ(Mime("text/plain"), QByteArray("http://x.org/"));
    // A URI list ends its lines with CR LF.
    EXPECT_EQ(Mime("text/uri-list"), QByteArray("http://x.org/\r\n"));
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat("text/x-moz-url"));
}

TEST_F(ScrapClipboardTest, UrlWithTitleImportsAsLinkedTitle) {
    const std::u16string moz = u"http://y.org/\nThe Title";
    // The format is UTF-16, two bytes a character: 23 characters make 46 bytes. The length is
    // passed because plain letters have a zero byte that would end a C string.
    Foreign({{"text/x-moz-url", std::string(reinterpret_cast<const char*>(moz.data()), moz.size() * 2)}});
    cEngineScrap scrap;
    ASSERT_EQ(scrap.ImportFromClipboard(), kNoErr);
    ASSERT_EQ(Paste(scrap, b), kNoErr);
    // The first line becomes the link and the second the text that carries it.
    EXPECT_EQ(EngineText(b), "The Title");
    const cLinkRef* link = LinkAt(b, 0);
    ASSERT_TRUE(link && link->URL());
    EXPECT_EQ(std::string(link->URL(), static_cast<std::size_t>(link->URLLength())), "http://y.org/");

    // Without a title and without text nothing comes of it.
    Foreign({{"_NETSCAPE_URL", "http://z.org/"}});
    cEngineScrap bare;
    ASSERT_EQ(bare.ImportFromClipboard(), kNoErr);
    EXPECT_TRUE(bare.IsEmpty());
}

TEST_F(ScrapClipboardTest, PictureComesInAsAnImageOnlyWhenItDecodes) {
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(Qt::red);
    auto* data = new QMimeData;
    data->setImageData(image);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // Saving through the buffer fills the byte array with a complete PNG, which the second
        // half of the test cuts short.
        ASSERT_TRUE(image.save(&buffer, "PNG"));
    }
    delete data;
    Foreign({{"image/png", png.toStdString()}});
    {
        cEngineScrap scrap;
        ASSERT_EQ(scrap.ImportFromClipboard(), kNoErr);
        // The cast gives null both when there is no single object and when it is of another kind.
        auto* element = dynamic_cast<cImageElement*>(scrap.GetSingleObject());
        ASSERT_NE(element, nullptr);
        // Exported again it is a picture for other programs.
        ASSERT_EQ(scrap.CopyObject(element->AddRef()), kNoErr);
        ASSERT_EQ(scrap.ExportToClipboard(), kNoErr);
        EXPECT_FALSE(QImage::fromData(Mime("image/png"), "PNG").isNull());
    }
    // A PNG's signature and header chunk take 33 bytes, so 30 stop inside the header. The bitmap
    // has just 6 bytes, and the s suffix keeps its zeros in the string.
    Foreign({{"image/png", png.left(30).toStdString()}, {"image/bmp", "BM\x10\0\0\0"s}});
    cEngineScrap cut;
    ASSERT_EQ(cut.ImportFromClipboard(), kNoErr);
    // Pictures that do not decode are no import error; they leave the scrap empty.
    EXPECT_TRUE(cut.IsEmpty());
}

TEST_F(ScrapClipboardTest, PrivateFlavorsUseTheirOwnNames) {
    Foreign({{"application/x-quillet-dnky", std::string(64, 'x')}});
    cClipboardSession session;
    std::string bytes;
    ASSERT_EQ(session.GetFlavor(kFlavorPrivate, &bytes), kNoErr);
    EXPECT_EQ(bytes.size(), 64u);
    // Nothing was put on the clipboard for this flavour, so the session reports it as not
    // available.
    EXPECT_EQ(session.GetFlavor(MakeFourCC("hfs "), &bytes), kFlavorNotAvailableErr);
    // Random bytes under the private name are no scrap of ours.
    cEngineScrap scrap;
    ASSERT_EQ(scrap.ImportFromClipboard(), kNoErr);
    EXPECT_TRUE(scrap.IsEmpty());
}

TEST_F(ScrapClipboardTest, PlainTextEngineTakesTheTextOfAStyledCopy) {
    PutEngineText(a, "bold link");
    // The link covers the second word, characters 5 to 8, so the copy carries a style that the
    // plain-text engine is then given.
    Link(a, 5, 9, "http://x.org/");
    a.SetSelection(cTextRange(0, 9));
    cEngineScrap scrap;
    ASSERT_EQ(scrap.CopySelection(a), kNoErr);
    cFlowEngine field(nullptr, kEnginePlainText, nullptr, kBlockNormal);
    ASSERT_EQ(Paste(scrap, field), kNoErr);
    // Both words arrive as text. Pasting between engines keeps the linked word itself and does not
    // put its URL in its place.
    EXPECT_EQ(EngineText(field), "bold link");
}

} // namespace
