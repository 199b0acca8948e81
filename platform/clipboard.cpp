/*
 * Converts between the program's four-byte flavors and MIME data, and runs the system clipboard on
 * top of that. Reading goes from the clipboard's current content through MimeGetFlavor, which
 * picks a converter by flavor; writing goes through MimePutFlavor into a pending QMimeData.
 * Callers write in the order Open, Empty, Put, Close: Put fails before Empty, and Close hands over
 * the pending content only if Empty was called. The pending data, the change count and the
 * activation listener are globals shared by the whole process.
 */
#include "platform/clipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QStringDecoder>
#include <QUrl>

#include <memory>

#include "platform/image_codec.h"
#include "platform/mime_flavors.h"
#include "platform/text_codec.h"

namespace platform {
namespace {

// Packs the first character into the highest byte, so "TEXT" becomes 0x54455854; PrivateMime
// unpacks in the same order.
constexpr std::uint32_t Four(const char* s) {
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(s[0])) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(s[1])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(s[2])) << 8) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[3]));
}
constexpr std::uint32_t kText = Four("TEXT");
constexpr std::uint32_t kUrl = Four("URLD");
constexpr std::uint32_t kFile = Four("hfs ");
constexpr std::uint32_t kPicture = Four("PICT");
constexpr std::uint32_t kValues = Four("VALU");

const char* const kUtf8Text = "text/plain;charset=utf-8";
const char* const kPlainText = "text/plain";
const char* const kUriList = "text/uri-list";
const char* const kMozUrl = "text/x-moz-url";
const char* const kNetscapeUrl = "_NETSCAPE_URL";
const char* const kTabValues = "text/tab-separated-values";

std::unique_ptr<QMimeData> gPending;
bool gEmptied = false;
std::uint32_t gChangeCount = 0;
bool gConnected = false;
std::function<void(bool)> gActivationListener;

QClipboard* SystemClipboard() {
    if (!QGuiApplication::instance()) return nullptr;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard && !gConnected) {
        // Connects once, at the first call made with an application running, so changes before
        // that are not counted.
        gConnected = true;
        QObject::connect(clipboard, &QClipboard::dataChanged, [] { ++gChangeCount; });
    }
    return clipboard;
}

// Letters and digits stand as they are and other bytes become % and two hex digits, so different
// flavors get different names: the bytes "AB 1" end the name as AB%201.
QString PrivateMime(std::uint32_t flavor) {
    QString name = QStringLiteral("application/x-quillet-");
    for (int i = 0; i < 4; ++i) {
        const unsigned char c = static_cast<unsigned char>((flavor >> (24 - 8 * i)) & 0xFF);
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            name += QChar(c);
        } else {
            static const char kHex[] = "0123456789ABCDEF";
            name += QChar('%');
            name += QChar(kHex[c >> 4]);
            name += QChar(kHex[c & 15]);
        }
    }
    return name;
}

std::string UpToNul(const std::string& block) {
    return block.substr(0, block.find('\0'));
}

// Program text out: 13 ends a line.
QByteArray TextOut(const std::string& block) {
    std::string text = UpToNul(block);
    for (char& c : text)
        if (c == 13) c = '\n';
    return QByteArray::fromStdString(Utf8FromCp1252(text));
}

// Outside text in: each line end one 13, nothing else below 32 but TAB (a
// stray mark would break the engine), no NUL; a final NUL ends the block.
std::string TextIn(const QByteArray& utf8) {
    const std::string text = Cp1252FromUtf8(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    std::string out;
    out.reserve(text.size() + 1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\r') {
            out.push_back(13);
            // CR LF is one line end: a, CR, LF, b comes out as a, 13, b and the closing NUL.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            out.push_back(13);
        } else if (c >= 32 || c == '\t') {
            out.push_back(static_cast<char>(c));
        }
    }
    out.push_back('\0');
    return out;
}

// Reads four bytes, lowest first; the caller makes sure that they lie within the block.
std::uint32_t U32(const std::string& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    return v;
}

// A 20-byte header whose first number is the path's offset, 20, then the path and two NULs: one
// ends the path, the other the list. That makes 22 bytes the least MimePutFlavor accepts.
std::string FilesBlock(const std::string& path) {
    std::string block(20, '\0');
    block[0] = 20;
    block += path;
    block.append(2, '\0');
    return block;
}

bool PictureOut(const std::string& dib, QMimeData* data) {
    PixelImage image;
    if (DecodeDib(dib.data(), dib.size(), nullptr, &image) != ImageStatus::kOk) return false;
    // The QImage borrows the pixels without copying them, so the decoded image has to stay alive
    // until the save is done.
    QImage q(reinterpret_cast<const uchar*>(image.pixels.get()), image.width, image.height,
             image.width * 4, QImage::Format_ARGB32);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!q.save(&buffer, "PNG")) return false;
    data->setData(QStringLiteral("image/png"), png);
    return true;
}

bool PictureIn(const QMimeData* data, std::string* block) {
    PixelImage image;
    // BMP wins over PNG when both are offered; a BMP that fails to decode ends the attempt without
    // trying the PNG.
    if (data->hasFormat(QStringLiteral("image/bmp"))) {
        const QByteArray bmp = data->data(QStringLiteral("image/bmp"));
        if (DecodeBmp(bmp.constData(), static_cast<std::size_t>(bmp.size()), nullptr, &image) !=
            ImageStatus::kOk)
            return false;
    } else if (data->hasFormat(QStringLiteral("image/png"))) {
        QByteArray png = data->data(QStringLiteral("image/png"));
        QBuffer buffer(&png);
        QImageReader reader(&buffer, "PNG");
        // The size comes from the header, so an oversized picture is turned down before its pixels
        // are decoded.
        const QSize size = reader.size();
        // Believed only within the sizes the program can place.
        if (!size.isValid() || size.width() > kMaxImageSide || size.height() > kMaxImageSide)
            return false;
        QImage q;
        if (!reader.read(&q)) return false;
        q = q.convertToFormat(QImage::Format_ARGB32);
        if (!image.Allocate(q.width(), q.height(), nullptr)) return false;
        for (int y = 0; y < q.height(); ++y)
            std::memcpy(image.pixels.get() + static_cast<std::size_t>(y) * static_cast<std::size_t>(q.width()),
                        q.constScanLine(y), static_cast<std::size_t>(q.width()) * 4);
    } else {
        return false;
    }
    std::vector<unsigned char> dib;
    if (EncodeDib(image, nullptr, &dib) != ImageStatus::kOk) return false;
    block->assign(reinterpret_cast<const char*>(dib.data()), dib.size());
    return true;
}

// A non-file URL and its title, from what other programs offer.
bool UrlIn(const QMimeData* data, std::string* block) {
    QString url;
    QString title;
    // The sources are tried from richest to plainest: the first two can carry a title after a line
    // feed, a URL list cannot.
    if (data->hasFormat(QString::fromLatin1(kMozUrl))) {
        const QByteArray raw = data->data(QString::fromLatin1(kMozUrl));
        const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(raw.constData()), raw.size() / 2);
        const qsizetype nl = text.indexOf(QChar('\n'));
        url = nl < 0 ? text : text.left(nl);
        title = nl < 0 ? QString() : text.mid(nl + 1);
    } else if (data->hasFormat(QString::fromLatin1(kNetscapeUrl))) {
        const QString text = QString::fromUtf8(data->data(QString::fromLatin1(kNetscapeUrl)));
        const qsizetype nl = text.indexOf(QChar('\n'));
        url = nl < 0 ? text : text.left(nl);
        title = nl < 0 ? QString() : text.mid(nl + 1);
    } else if (data->hasUrls()) {
        // A local file's URL is a URL too: only it carries the anchor of a
        // link to a page ("file:///dir/page.htm#x"); the file flavour has
        // the path alone. As a dropped file, one that does not exist links
        // nothing.
        const QList<QUrl> urls = data->urls();
        if (!urls.isEmpty()) {
            const QUrl& u = urls.front();
            if (!u.isLocalFile()) url = u.toString();
            else if (QFileInfo::exists(u.toLocalFile())) url = u.toString(QUrl::EncodeSpaces);
        }
    }
    // Strips a CR left before the line feed, among other white space; an empty result, as for a
    // missing local file, fails.
    url = url.trimmed();
    if (url.isEmpty()) return false;
    std::string bytes = TextIn(url.toUtf8());
    bytes.pop_back();
    // 13 divides URL from title in the block, so a line end inside the URL would shift the split.
    for (char c : bytes)
        if (c == 13) return false;
    if (!title.isEmpty()) {
        std::string t = TextIn(title.toUtf8());
        t.pop_back();
        bytes += '\r';
        bytes += t;
    }
    bytes.push_back('\0');
    *block = bytes;
    return true;
}

bool FileIn(const QMimeData* data, std::string* block) {
    if (!data->hasUrls()) return false;
    // The first local file decides: later ones are ignored, and a path that turns out empty or
    // holds a NUL fails the call.
    for (const QUrl& u : data->urls()) {
        if (!u.isLocalFile()) continue;
        const std::string path = Cp1252FromUtf8(u.toLocalFile().toStdString());
        if (path.empty() || path.find('\0') != std::string::npos) return false;
        *block = FilesBlock(path);
        return true;
    }
    return false;
}

// The returned data belongs to the clipboard; it is not to be deleted or kept past the next
// change.
const QMimeData* Current() {
    QClipboard* clipboard = SystemClipboard();
    return clipboard ? clipboard->mimeData() : nullptr;
}

} // namespace

// A flavor without a case of its own is copied byte for byte under its private type. A false
// return leaves the block as it was.
bool MimeGetFlavor(const QMimeData* data, std::uint32_t flavor, std::string* block) {
    if (!data) return false;
    switch (flavor) {
    case kText:
        if (!data->hasText()) return false;
        *block = TextIn(data->text().toUtf8());
        return true;
    case kValues:
        if (!data->hasFormat(QString::fromLatin1(kTabValues))) return false;
        *block = TextIn(data->data(QString::fromLatin1(kTabValues)));
        return true;
    case kUrl: return UrlIn(data, block);
    case kFile: return FileIn(data, block);
    case kPicture: return PictureIn(data, block);
    default: {
        const QString mime = PrivateMime(flavor);
        if (!data->hasFormat(mime)) return false;
        const QByteArray raw = data->data(mime);
        block->assign(raw.constData(), static_cast<std::size_t>(raw.size()));
        return true;
    }
    }
}

void Clipboard::Open() {
    gEmptied = false;
    gPending.reset();
}

void Clipboard::Close() {
    QClipboard* clipboard = SystemClipboard();
    // The clipboard takes ownership, hence release. After Empty without a Put it gets empty
    // content; without Empty it keeps what it had.
    if (gEmptied && clipboard) clipboard->setMimeData(gPending.release());
    gPending.reset();
    gEmptied = false;
}

void Clipboard::Empty() {
    gPending = std::make_unique<QMimeData>();
    gEmptied = true;
}

bool Clipboard::Put(std::uint32_t flavor, const std::string& block) {
    if (!gEmptied || !gPending) return false;
    return MimePutFlavor(gPending.get(), flavor, block);
}

bool MimePutFlavor(QMimeData* data, std::uint32_t flavor, const std::string& block) {
    switch (flavor) {
    case kText: {
        const QByteArray utf8 = TextOut(block);
        // The same bytes go under both names, for programs that ask with the charset and those
        // that ask without.
        data->setData(QString::fromLatin1(kUtf8Text), utf8);
        data->setData(QString::fromLatin1(kPlainText), utf8);
        return true;
    }
    case kUrl: {
        std::string text = UpToNul(block);
        // With U, 13, T in the block, text/uri-list gets U and a line end, while text/x-moz-url
        // gets U, a line feed and T.
        const std::size_t cr = text.find('\r');
        std::string url = cr == std::string::npos ? text : text.substr(0, cr);
        std::string title = cr == std::string::npos ? std::string() : text.substr(cr + 1);
        const QString u = QString::fromStdString(Utf8FromCp1252(url));
        QByteArray list = u.toUtf8();
        list += "\r\n";
        data->setData(QString::fromLatin1(kUriList), list);
        QString moz = u + QChar('\n') + QString::fromStdString(Utf8FromCp1252(title));
        data->setData(QString::fromLatin1(kMozUrl),
                      QByteArray(reinterpret_cast<const char*>(moz.utf16()), moz.size() * 2));
        return true;
    }
    case kFile: {
        if (block.size() < 22) return false;
        const std::uint32_t offset = U32(block, 0);
        // substr throws for a start beyond the end; a start exactly at the end gives an empty
        // path, refused below.
        if (offset > block.size()) return false;
        const std::string path = UpToNul(block.substr(offset));
        if (path.empty()) return false;
        // Stored as text/uri-list, which kUrl writes too: put both and the later one stands.
        data->setUrls({QUrl::fromLocalFile(QString::fromStdString(Utf8FromCp1252(path)))});
        return true;
    }
    case kPicture: return PictureOut(block, data);
    case kValues: return false; // a table writes no tab text
    default:
        data->setData(PrivateMime(flavor), QByteArray(block.data(), static_cast<qsizetype>(block.size())));
        return true;
    }
}

// Runs the whole conversion, so true means that Get would succeed now; for a picture that includes
// decoding.
bool Clipboard::Has(std::uint32_t flavor) {
    std::string block;
    return MimeGetFlavor(Current(), flavor, &block);
}

bool Clipboard::Get(std::uint32_t flavor, std::string* block) {
    // Cleared first, so a failed read leaves an empty block.
    block->clear();
    return MimeGetFlavor(Current(), flavor, block);
}

std::uint32_t Clipboard::ChangeCount() {
    // Called for its side effect: the counter moves only once the change signal is connected.
    static_cast<void>(SystemClipboard());
    return gChangeCount;
}

void Clipboard::SetForeign(const std::vector<std::pair<std::string, std::string>>& formats) {
    QClipboard* clipboard = SystemClipboard();
    if (!clipboard) return;
    auto* data = new QMimeData;
    for (const auto& [mime, bytes] : formats)
        data->setData(QString::fromStdString(mime), QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    clipboard->setMimeData(data);
}

std::vector<std::pair<std::string, std::string>> Clipboard::Formats() {
    std::vector<std::pair<std::string, std::string>> out;
    const QMimeData* data = Current();
    if (!data) return out;
    for (const QString& mime : data->formats()) {
        const QByteArray raw = data->data(mime);
        out.emplace_back(mime.toStdString(), std::string(raw.constData(), static_cast<std::size_t>(raw.size())));
    }
    return out;
}

void SetActivationListener(std::function<void(bool)> listener) {
    // Stored before any check, and read by the handler at each state change: a later call swaps
    // the listener without a second connection, and an empty one silences it.
    gActivationListener = std::move(listener);
    auto* app = qobject_cast<QGuiApplication*>(QGuiApplication::instance());
    // Without an application the listener waits unconnected until a later call finds one.
    if (!app) return;
    static bool connected = false;
    if (connected) return;
    connected = true;
    QObject::connect(app, &QGuiApplication::applicationStateChanged, [](Qt::ApplicationState state) {
        if (!gActivationListener) return;
        if (state == Qt::ApplicationActive) gActivationListener(true);
        else if (state == Qt::ApplicationInactive) gActivationListener(false);
    });
}

}  // namespace platform

namespace platform {

// Lists the types MimePutFlavor writes for a flavor, so the two must change together. kValues has
// none, as it is not written.
QStringList MimeTypesOfFlavor(std::uint32_t flavor) {
    switch (flavor) {
    case kText: return {QString::fromLatin1(kUtf8Text), QString::fromLatin1(kPlainText)};
    case kUrl: return {QString::fromLatin1(kUriList), QString::fromLatin1(kMozUrl)};
    case kFile: return {QString::fromLatin1(kUriList)};
    case kPicture: return {QStringLiteral("image/png")};
    case kValues: return {};
    default: return {PrivateMime(flavor)};
    }
}

}  // namespace platform
