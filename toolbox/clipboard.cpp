/*
 * Translates between flavors and clipboard formats, converts flavor data between its program and
 * outside forms, and runs clipboard sessions on top of the platform clipboard. Writing goes
 * through PrepareFlavorBlock before the platform gets the block, and reading goes through
 * MeasureFlavorBlock after the platform returns it. A table of registered names and one flag for
 * an open clipboard are shared by the whole program; the flag lets nested sessions leave closing
 * to the one that opened it.
 */
#include "toolbox/clipboard.h"

#include <cstring>

#include "platform/clipboard.h"
#include "toolbox/memory.h"

namespace {

constexpr std::uint32_t kFirstRegistered = 0xC000;
constexpr int kMaxRegistered = 64;

struct Registered {
    char name[32];
};
// A name's index plus 0xC000 is its format number, so entries must not be moved or removed once
// handed out.
Registered gRegistered[kMaxRegistered];
int gRegisteredCount = 0;

std::uint32_t gFormatValues = 0;
std::uint32_t gFormatApplet = 0;
std::uint32_t gFormatUrl = 0;
std::uint32_t gFormatBookmark = 0;

bool gClipboardOpen = false;

// The high byte comes first, so the type's characters read in their written order; FlavorFromChars
// is the inverse and needs at least four characters.
std::string FlavorChars(FourCC flavor) {
    std::string s(4, ' ');
    for (int i = 0; i < 4; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>((flavor >> (24 - 8 * i)) & 0xFF);
    return s;
}

FourCC FlavorFromChars(std::string_view text) {
    FourCC f = 0;
    for (int i = 0; i < 4; ++i) f = (f << 8) | static_cast<unsigned char>(text[static_cast<std::size_t>(i)]);
    return f;
}

// Low byte first whatever the machine's byte order: 20 is written as the bytes 20, 0, 0, 0.
void PutU32(std::string* out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Does no bounds check; the caller must make sure that four bytes exist from the given offset.
std::uint32_t GetU32(std::string_view block, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(block[at + static_cast<std::size_t>(i)]);
    return v;
}

} // namespace

std::uint32_t RegisterClipboardFormat(std::string_view name) {
    // The name must leave room for its NUL, so 31 characters is the longest; 0 means refused, as
    // it does when the table is full.
    if (name.empty() || name.size() >= sizeof(Registered::name)) return 0;
    for (int i = 0; i < gRegisteredCount; ++i)
        if (name == gRegistered[i].name) return kFirstRegistered + static_cast<std::uint32_t>(i);
    if (gRegisteredCount == kMaxRegistered) return 0;
    std::memcpy(gRegistered[gRegisteredCount].name, name.data(), name.size());
    gRegistered[gRegisteredCount].name[name.size()] = 0;
    return kFirstRegistered + static_cast<std::uint32_t>(gRegisteredCount++);
}

std::string ClipboardFormatName(std::uint32_t format) {
    if (format < kFirstRegistered || format >= kFirstRegistered + static_cast<std::uint32_t>(gRegisteredCount))
        return {};
    return gRegistered[format - kFirstRegistered].name;
}

// Asking again is harmless, since a known name keeps its number. Starting from an empty table,
// these four get 0xC000 to 0xC003.
void RegisterFlavorFormats() {
    gFormatValues = RegisterClipboardFormat("Csv");
    gFormatApplet = RegisterClipboardFormat("TolPxApplet");
    gFormatUrl = RegisterClipboardFormat("UniformResourceLocator");
    gFormatBookmark = RegisterClipboardFormat("Netscape Bookmark");
}

std::uint32_t FlavorTypeToClipboardFormat(FourCC flavor) {
    // A zero URL format serves as the sign that the names are not registered yet.
    if (gFormatUrl == 0) RegisterFlavorFormats();
    switch (flavor) {
    case kFlavorTextKind: return kFormatText;
    case kFlavorFile: return kFormatFiles;
    case kFlavorPictureKind: return kFormatBitmap;
    case kFlavorValuesKind: return gFormatValues;
    case kFlavorApplet: return gFormatApplet;
    case kFlavorUrl: return gFormatUrl;
    // Other flavors get a name that starts with their four characters, such as "dnky-Quillet",
    // from which ClipboardFormatToFlavorType reads the type back.
    default: return RegisterClipboardFormat(FlavorChars(flavor) + "-Quillet");
    }
}

FourCC ClipboardFormatToFlavorType(std::uint32_t format) {
    if (gFormatUrl == 0) RegisterFlavorFormats();
    if (format == kFormatText) return kFlavorTextKind;
    if (format == kFormatFiles) return kFlavorFile;
    if (format == kFormatBitmap) return kFlavorPictureKind;
    if (format == gFormatValues) return kFlavorValuesKind;
    if (format == gFormatApplet) return kFlavorApplet;
    // Bookmarks are accepted as URLs when reading, but a URL flavor maps only to the first of the
    // two formats.
    if (format == gFormatUrl || format == gFormatBookmark) return kFlavorUrl;
    const std::string name = ClipboardFormatName(format);
    if (name.size() < 4) return 0;
    return FlavorFromChars(name);
}

bool IsTextLikeFlavor(FourCC flavor) {
    return flavor == kFlavorTextKind || flavor == kFlavorValuesKind || flavor == kFlavorUrl;
}

ResultCode PrepareFlavorBlock(FourCC flavor, std::string_view programForm, std::string* block) {
    block->clear();
    if (!AllocationAllowed()) return kMemFullErr;
    // The limit leaves room below the signed 32-bit maximum for the bytes added around the data.
    if (programForm.size() > 0x7FFFFFF0u) return kFlavorNotAvailableErr;
    if (IsTextLikeFlavor(flavor)) {
        block->assign(programForm);
        // Text that already ends in a NUL gets no second one; empty text becomes a single NUL.
        if (block->empty() || block->back() != '\0') block->push_back('\0');
        return kNoErr;
    }
    if (flavor == kFlavorFile) {
        if (programForm.size() < 1) return kParamErr;
        // The record starts with the path's length byte. A length of 3 takes the next three bytes
        // and gives a block of 20 + 3 + 2 = 25 bytes.
        const std::size_t n = static_cast<unsigned char>(programForm[0]);
        if (n + 1 > programForm.size() || n > 255) return kParamErr;
        // Five 32-bit fields make up the 20-byte header: the first is the offset of the path list,
        // and the last, at 16, is zero for single-byte paths.
        PutU32(block, kFilesBlockHeader);
        PutU32(block, 0);
        PutU32(block, 0);
        PutU32(block, 0);
        PutU32(block, 0);
        block->append(programForm.substr(1, n));
        // One NUL ends the path and the other ends the list.
        block->append(2, '\0');
        return kNoErr;
    }
    block->assign(programForm);
    return kNoErr;
}

ResultCode MeasureFlavorBlock(FourCC flavor, std::string_view block, std::string* programForm) {
    programForm->clear();
    if (!AllocationAllowed()) return kMemFullErr;
    if (block.size() > 0x7FFFFFF0u) return kFlavorNotAvailableErr;
    if (IsTextLikeFlavor(flavor)) {
        const std::size_t end = block.find('\0');
        // Without a NUL the search gives npos, and substr then takes the whole block.
        programForm->assign(block.substr(0, end));
        return kNoErr;
    }
    if (flavor == kFlavorApplet) {
        if (block.size() < 8) return kFlavorNotAvailableErr;
        // The stated size counts from the start of the block, including these first 8 bytes; a
        // size of 100 in a 128-byte block drops the last 28.
        const std::uint32_t size = GetU32(block, 4);
        if (size < 8 || size > block.size()) return kFlavorNotAvailableErr;
        programForm->assign(block.substr(0, size));
        return kNoErr;
    }
    if (flavor == kFlavorFile) {
        // Also guarantees that the header reads at 0 and 16 stay inside the block.
        if (block.size() < kFilesBlockHeader + 2u) return kFlavorNotAvailableErr;
        const std::uint32_t offset = GetU32(block, 0);
        // An offset equal to the block size passes here, but leaves an empty list that the search
        // for a NUL refuses.
        if (offset > block.size()) return kFlavorNotAvailableErr;
        if (GetU32(block, 16) != 0) return kFlavorNotAvailableErr; // wide paths are not ours
        const std::string_view list = block.substr(offset);
        const std::size_t end = list.find('\0');
        if (end == std::string_view::npos || end == 0) return kFlavorNotAvailableErr;
        // A path cut to fit the record would name another file.
        if (end > 255) return kFlavorNotAvailableErr;
        programForm->assign(static_cast<std::size_t>(kFileRecordSize), '\0');
        (*programForm)[0] = static_cast<char>(end);
        // Replaces as many bytes as it inserts, so the record keeps its 268 bytes. The longest
        // path, 255, fills bytes 1 to 255 and ends just before the field at 256.
        programForm->replace(1, end, list.substr(0, end));
        programForm->replace(256, 8, "????????");
        return kNoErr;
    }
    programForm->assign(block);
    return kNoErr;
}

// cClipboardSession

cClipboardSession::~cClipboardSession() {
    // A nested session never set opened_, so it leaves the clipboard open for the outer one, which
    // must outlive it.
    if (!opened_) return;
    platform::Clipboard::Close();
    gClipboardOpen = false;
}

bool cClipboardSession::Open() {
    if (gClipboardOpen) return true;
    platform::Clipboard::Open();
    gClipboardOpen = true;
    opened_ = true;
    return false;
}

ResultCode cClipboardSession::Empty() {
    static_cast<void>(Open()); // whether it was open before does not matter here
    platform::Clipboard::Empty();
    return kNoErr;
}

ResultCode cClipboardSession::PutFlavor(std::int32_t size, FourCC flavor, const void* bytes) {
    if (size < 0 || (size > 0 && !bytes)) return kParamErr;
    static_cast<void>(Open()); // nesting is what Open answers; either way it is open now
    std::string block;
    const ResultCode r = PrepareFlavorBlock(
        flavor, std::string_view(static_cast<const char*>(bytes), static_cast<std::size_t>(size)),
        &block);
    // Memory and parameter failures are both reported as an unavailable flavor, so callers cannot
    // tell them apart.
    if (r == kMemFullErr || r == kParamErr) return kFlavorNotAvailableErr;
    if (r != kNoErr) return r;
    return platform::Clipboard::Put(flavor, block) ? kNoErr : kFlavorNotAvailableErr;
}

ResultCode cClipboardSession::GetFlavor(FourCC flavor, std::string* bytes) {
    bytes->clear();
    static_cast<void>(Open()); // as in PutFlavor
    std::string block;
    if (!platform::Clipboard::Get(flavor, &block)) return kFlavorNotAvailableErr;
    return MeasureFlavorBlock(flavor, block, bytes);
}

// Fetches and converts the data in full, as the size wanted is that of the program form: "abc"
// stored with its NUL counts 3.
bool cClipboardSession::GetFlavorSize(FourCC flavor, std::int32_t* size) {
    std::string bytes;
    *size = 0;
    if (GetFlavor(flavor, &bytes) != kNoErr) return false;
    *size = static_cast<std::int32_t>(bytes.size());
    return true;
}

bool cClipboardSession::HasFlavor(FourCC flavor) {
    static_cast<void>(Open()); // as in PutFlavor
    // Asks only for presence; GetFlavor can still fail afterwards if the block turns out
    // malformed.
    return platform::Clipboard::Has(flavor);
}

std::uint32_t cClipboardSession::GetChangeCount() {
    static_cast<void>(Open()); // as in PutFlavor
    return platform::Clipboard::ChangeCount();
}

bool ClipboardHasFlavor(FourCC flavor) {
    // Opens the clipboard just for this question, or joins a session that is already running.
    cClipboardSession session;
    return session.HasFlavor(flavor);
}
