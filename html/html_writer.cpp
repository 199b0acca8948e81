/*
 * Assembles a page in document order: WriteDocument runs the prologue, the body blocks, the
 * closing tags and a final flush. The prologue leaves BODY open, and NOFRAMES too on a frame page,
 * for WriteDocument to close. TrailingRawBlocks has to run before WriteBody, because its index
 * tells the body walk where to stop and WriteTrailingRawBlocks where to resume after the BODY end
 * tag. The steps share failure_, blockquoteLevel_ and the text_ pointer, which is set only while
 * the engine's text is locked. The constructors choose between a memory buffer, the file itself
 * and a caller's stream.
 */
#include "html/html_writer.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <new>

#include "elements/tag_holders.h"
#include "elements/writable_element.h"
#include "engine/flow_engine.h"
#include "engine/paragraph_tree.h"
#include "engine/run_table.h"
#include "engine/text_style.h"
#include "html/entities.h"
#include "toolbox/ascii.h"
#include "toolbox/error_report.h"
#include "toolbox/memory.h"
#include "toolbox/preferences.h"
#include "toolbox/text_compare.h"
#include "html/html_writer_internal.h"

using namespace html_writer_detail;

namespace {

std::time_t SystemClock() { return std::time(nullptr); }
// Not null at any time, since SetHtmlWriterClock puts SystemClock back for a null argument;
// WritePrologue calls it unchecked.
cWriterClock gClock = SystemClock;

// Pads with zeros on the left up to width and never cuts: 7 with width 2 gives "07", 1998 with
// width 1 gives "1998". std::to_chars ignores the locale, and 16 bytes hold any 32-bit int with
// its sign.
void AppendNumber(std::string& out, int value, int width) {
    char digits[16];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    (void)ec;
    for (int n = static_cast<int>(end - digits); n < width; ++n) out += '0';
    out.append(digits, end);
}

// The bytes are copied without a terminator, so sep is only meaningful together with length;
// lineSep_ offers room for two.
void SeparatorFromPreference(std::uint8_t value, char* sep, std::int32_t* length) {
    const char* bytes = LineEndBytes(value, length);
    std::memcpy(sep, bytes, static_cast<std::size_t>(*length));
}

// A missing name counts as Latin-1 because WritePrologue then declares iso-8859-1 itself; the two
// defaults have to agree.
bool IsLatin1Charset(const char* name) {
    if (!name) return true;
    const std::int32_t n = static_cast<std::int32_t>(std::strlen(name));
    return EqualsIgnoringCase(name, n, "iso-8859-1", 10) ||
           EqualsIgnoringCase(name, n, "us-ascii", 8);
}

} // namespace

void SetHtmlWriterClock(cWriterClock clock) { gClock = clock ? clock : SystemClock; }

// Fills eight bytes of out as a Pascal string, length 7 first and no terminator. Red 0xFF00, green
// 0x8000 and blue 0x12FF give "#FF8012".
void FormatColorHex(const cRgbColor& color, unsigned char* out) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const std::uint8_t channels[3] = {static_cast<std::uint8_t>(color.red >> 8),
                                      static_cast<std::uint8_t>(color.green >> 8),
                                      static_cast<std::uint8_t>(color.blue >> 8)};
    out[0] = 7;
    out[1] = '#';
    for (int i = 0; i < 3; ++i) {
        // The digit pairs land at indexes 2, 4 and 6, after the length byte and the "#".
        out[2 + 2 * i] = static_cast<unsigned char>(kHex[channels[i] >> 4]);
        out[3 + 2 * i] = static_cast<unsigned char>(kHex[channels[i] & 15]);
    }
}

std::string FormatGenDate(const std::tm& when) {
    static constexpr const char* kDays[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                             "Thursday", "Friday", "Saturday"};
    static constexpr const char* kMonths[12] = {"January", "February", "March",     "April",
                                                "May",     "June",     "July",      "August",
                                                "September", "October", "November", "December"};
    // Clamping keeps an out-of-range tm field from indexing past the name tables. tm_wday 4,
    // tm_mon 2, tm_mday 5 and tm_year 98 give "Thursday, March 05, 1998".
    std::string out = kDays[std::clamp(when.tm_wday, 0, 6)];
    out += ", ";
    out += kMonths[std::clamp(when.tm_mon, 0, 11)];
    out += ' ';
    AppendNumber(out, when.tm_mday, 2);
    out += ", ";
    AppendNumber(out, when.tm_year + 1900, 1);
    return out;
}

std::string FormatGenTime(const std::tm& when) {
    std::string out;
    // Hours 0 and 12 both show as 12: 0:05 becomes "12:05 AM" and 13:30 becomes "01:30 PM".
    const int hour12 = when.tm_hour % 12 == 0 ? 12 : when.tm_hour % 12;
    AppendNumber(out, hour12, 2);
    out += ':';
    AppendNumber(out, when.tm_min, 2);
    out += when.tm_hour < 12 ? " AM" : " PM";
    return out;
}

// Construction

cHtmlWriter::cHtmlWriter(cFlowEngine* document, FileNumber file, std::int32_t mode) {
    Init(document, mode, false);
    file_ = file;
    // A file that cannot be emptied would keep the old page's tail after a
    // shorter new one: the write answers the failure before writing a byte.
    Keep(FileSetEnd(file, 0));
    const std::uint32_t length = document ? document->Text().Length() : 0;
    // The 64-bit factor keeps the doubled length from wrapping for a very long text. Without a
    // document there is no length to judge by, so the output goes straight to the file stream.
    if (document && AvailableMemory() > 2ull * length) {
        auto* memory = new cMemoryStream(64);
        // Markup rarely doubles a page's text (a link every few words adds
        // half again); sizing the buffer once spares copying the whole page
        // over again as it grows, and what is reserved and never written is
        // never touched; refused, the buffer just grows with the writes.
        static_cast<void>(memory->Bytes().SetCapacity(
            static_cast<std::int32_t>(std::min<std::uint64_t>(2ull * length + 4096, 0x7FFFFFF0))));
        stream_ = memory;
        // WriteDocument relies on this flag to cast stream_ back to cMemoryStream, so it may be
        // set only beside that allocation.
        memoryStream_ = true;
    } else {
        stream_ = new cFileStream(file);
    }
    ownsStream_ = true;
}

cHtmlWriter::cHtmlWriter(cFlowEngine* document, cStream* stream, bool crOnly, std::int32_t mode) {
    // file_ stays -1 and ownsStream_ false here, so WriteDocument does no closing file write and
    // the destructor leaves the stream alone.
    Init(document, mode, crOnly);
    stream_ = stream;
}

void cHtmlWriter::Init(cFlowEngine* document, std::int32_t mode, bool crOnly) {
    document_ = document;
    mode_ = mode;
    crOnly_ = crOnly ? 1 : 0;
    SeparatorFromPreference(PreferencesOrDefaults().GetLineSep(), lineSep_, &lineSepLength_);
    // Entries below 160 stay null, so bytes 128 to 159 have no entity name in this table.
    for (int c = 160; c < 256; ++c) entityNames_[c] = EntityNameForChar(c);
    simpleText_ = document && mode != kWritePage && IsSimpleNestedText(*document, mode) ? 1 : 0;
}

// Nothing is flushed here: output still in buffer_ is dropped, so a caller that writes single
// elements has to call Flush first.
cHtmlWriter::~cHtmlWriter() {
    if (ownsStream_) delete stream_;
    if (ownsBase_) delete base_;
    FreeCopy(documentPath_);
}

void cHtmlWriter::SetDocumentPath(const unsigned char* path) {
    FreeCopy(documentPath_);
    documentPath_ = path ? NewPStringCopy(path, -1) : nullptr;
    // The base link and the cached URLs were worked out from the old path, and keeping them would
    // give links relative to the wrong place. Clearing the result also lets a failed base be tried
    // again.
    relativeBase_.reset();
    relativeBaseResult_ = kNoErr;
    for (cRelativeUrl& entry : relativeCache_) entry = cRelativeUrl{};
}

ResultCode cHtmlWriter::MakeRelativeLink(const cLinkRef& link, cLinkRef* relative) {
    // The base is built on the first call and reused. A failure of SetFromPath is remembered and
    // answered for every later link until SetDocumentPath is called; a failed allocation is not
    // remembered, so the next call tries again.
    if (!relativeBase_ && relativeBaseResult_ == kNoErr) {
        relativeBase_.reset(new (std::nothrow) cLinkRef);
        if (!relativeBase_) return kMemFullErr;
        relativeBaseResult_ = relativeBase_->SetFromPath(documentPath_, nullptr, 0);
        if (relativeBaseResult_ != kNoErr) relativeBase_.reset();
    }
    if (relativeBaseResult_ != kNoErr) return relativeBaseResult_;
    // documentPath_ is a Pascal string: byte 0 is the length and byte 1 the first character, so
    // this argument tells whether the path starts at the root.
    return relative->MakeRelativeToBase(link, *relativeBase_,
                                        documentPath_[0] > 0 && documentPath_[1] == '/',
                                        mappings_ != 0);
}

ResultCode cHtmlWriter::SetBaseUrl(const cLinkRef* link, bool copy) {
    // The old base goes before the new one is made, so a failed copy leaves the writer with no
    // base at all. That failure is only returned, not kept in failure_.
    if (ownsBase_) delete base_;
    base_ = nullptr;
    ownsBase_ = false;
    if (!link) return kNoErr;
    if (!copy) {
        // The cast only fits the link to a member that serves both cases. The caller's link has to
        // outlive its use here, and with ownsBase_ false it is not deleted.
        base_ = const_cast<cLinkRef*>(link);
        return kNoErr;
    }
    auto* own = new cLinkRef;
    const ResultCode r = own->CopyFrom(link);
    if (r != kNoErr) {
        delete own;
        return r;
    }
    base_ = own;
    ownsBase_ = true;
    return kNoErr;
}

// The page

ResultCode cHtmlWriter::WriteDocument() {
    clientMaps_.clear();
    // Set before the prologue, since the title is already page text. In UTF-8 one character takes
    // several bytes, such as C3 A9 for an accented e, and an entity for each byte would read back
    // as two wrong characters.
    rawHighBytes_ = page_.byteOrderMark || !IsLatin1Charset(page_.charsetName);
    if (WritePrologue() != kNoErr) return failure_;
    if (page_.form) {
        if (WriteElement(page_.form, false) != kNoErr || WriteLineEnd() != kNoErr) return failure_;
    }
    // A frame page gets -1, which keeps all its blocks in the body inside NOFRAMES.
    trailingRawFrom_ = page_.frameSet ? -1 : TrailingRawBlocks();
    if (WriteBody() != kNoErr) return failure_;
    if (formOpen_) {
        if (WriteTag(kTokForm, false, true, true) != kNoErr) return failure_;
        formOpen_ = 0;
    }
    if (WriteClientMaps() != kNoErr) return failure_;
    if (WriteLineEnd() != kNoErr || WriteLineEnd() != kNoErr ||
        WriteTag(kTokBody, false, true, false) != kNoErr || WriteLineEnd() != kNoErr)
        return failure_;
    if (trailingRawFrom_ >= 0 && WriteTrailingRawBlocks() != kNoErr) return failure_;
    if (page_.frameSet && (WriteTag(kTokNoframes, false, true, false) != kNoErr ||
                           WriteLineEnd() != kNoErr))
        return failure_;
    if (WriteTag(kTokHtml, false, false, false) != kNoErr) return failure_;
    // Up to kBufferSize bytes may still wait in buffer_; without this flush the memory stream's
    // count below would miss the page's end.
    if (Flush() != kNoErr) return failure_;
    if (memoryStream_ && file_ >= 0) {
        auto* memory = static_cast<cMemoryStream*>(stream_);
        std::int32_t count = memory->Bytes().Count();
        const ResultCode r = FileWrite(file_, &count, memory->Bytes().Storage());
        if (r != kNoErr) failure_ = r;
    }
    return failure_;
}

ResultCode cHtmlWriter::WritePrologue() {
    const cCorePreferences& prefs = PreferencesOrDefaults();
    // The mark counts as one only at the very start of the file, so nothing may be written before
    // it.
    if (page_.byteOrderMark && Put("\xEF\xBB\xBF", 3) != kNoErr) return failure_;
    if (WriteString("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">", true, false) != kNoErr)
        return failure_;
    if (prefs.GetGenTime()) {
        const std::time_t now = gClock();
        std::tm when{};
        localtime_r(&now, &when);
        Str255 label;
        LoadStringP(label, 26944, 0);
        const std::string line = "<!--" + PStringText(label) + FormatGenDate(when) + " " +
                                 FormatGenTime(when) + " -->";
        if (WriteString(line.c_str(), true, false) != kNoErr) return failure_;
    }
    if (WriteTag(kTokHtml, true, true, false) != kNoErr || WriteLineEnd() != kNoErr ||
        WriteTag(kTokHead, true, true, false) != kNoErr)
        return failure_;
    if (page_.rawHead) {
        // The length comes from the block's own size, not from a terminator, and the bytes go out
        // unescaped because they are already markup.
        const auto size = static_cast<std::int32_t>(SizedBlockSize(page_.rawHead));
        if (WriteBytes(page_.rawHead, size) != kNoErr || WriteLineEnd() != kNoErr)
            return failure_;
    }
    if (prefs.GetGenAppName()) {
        Str255 generator;
        LoadStringP(generator, 26943, 0);
        if (PutByte('\t') != kNoErr || WriteTagOpen(kTokMeta, false) != kNoErr ||
            WriteAttr("NAME", "GENERATOR") != kNoErr ||
            WriteAttr("Content", PStringText(generator).c_str()) != kNoErr ||
            WriteToken(kTokClose, true, false) != kNoErr)
            return failure_;
    }
    if (prefs.GetGenAuthor()) {
        Str255 author;
        prefs.GetAuthor(author);
        if (PutByte('\t') != kNoErr || WriteTagOpen(kTokMeta, false) != kNoErr ||
            WriteAttr("NAME", "Author") != kNoErr ||
            WriteAttr("Content", PStringText(author).c_str()) != kNoErr ||
            WriteToken(kTokClose, true, false) != kNoErr)
            return failure_;
    }
    const std::string content =
        std::string("text/html;CHARSET=") + (page_.charsetName ? page_.charsetName : "iso-8859-1");
    if (PutByte('\t') != kNoErr || WriteTagOpen(kTokMeta, false) != kNoErr ||
        WriteAttr("HTTP-EQUIV", "Content-Type") != kNoErr ||
        WriteAttr("CONTENT", content.c_str()) != kNoErr ||
        WriteToken(kTokClose, true, false) != kNoErr)
        return failure_;
    if (PutByte('\t') != kNoErr || WriteTag(kTokTitle, true, false, false) != kNoErr)
        return failure_;
    // A title of blanks alone reads back as none: it is written as none.
    bool blankTitle = true;
    // The title is a Pascal string, so characters run from 1 to title[0]. An empty title skips the
    // loop, stays blank and is written as "untitled", like a missing one.
    for (std::int32_t i = 1; page_.title && i <= page_.title[0] && blankTitle; ++i)
        blankTitle = page_.title[i] == ' ' || page_.title[i] == '\t' || page_.title[i] == 10 ||
                     page_.title[i] == 13;
    if (page_.title && !blankTitle) {
        if (WriteText(page_.title + 1, page_.title[0], true) != kNoErr) return failure_;
    } else if (WriteString("untitled", false, false) != kNoErr) {
        return failure_;
    }
    if (WriteTag(kTokTitle, false, true, false) != kNoErr) return failure_;
    if (base_ && !base_->IsEmpty()) {
        if (PutByte('\t') != kNoErr || WriteTagOpen(kTokBase, false) != kNoErr ||
            WriteUrlAttr("HREF", base_, false) != kNoErr ||
            WriteExtraAttrs(base_->GetExtraAttrs()) != kNoErr ||
            WriteToken(kTokClose, true, false) != kNoErr)
            return failure_;
    }
    if (WriteTag(kTokHead, false, true, false) != kNoErr || WriteLineEnd() != kNoErr)
        return failure_;
    if (page_.frameSet) {
        if (WriteFrameset(*page_.frameSet) != kNoErr || WriteLineEnd() != kNoErr ||
            WriteTag(kTokNoframes, true, true, false) != kNoErr)
            return failure_;
    }
    // The tag stays open until the closing token below; everything written in between has to be an
    // attribute.
    if (WriteTagOpen(kTokBody, false) != kNoErr) return failure_;
    if (page_.background) {
        // The export comes first, so a failure stops before the attribute is begun and GetUrl is
        // read only after the picture was exported.
        if (ExportPictureAsGif(page_.background) != kNoErr) return failure_;
        if (WriteUrlAttr("BACKGROUND", page_.background->GetUrl(), true) != kNoErr)
            return failure_;
    } else if (!page_.colors && page_.body && page_.body->background.IsGiven()) {
        // No picture was made for the background: its text goes back as read.
        if (WriteAttrN("BACKGROUND", page_.body->background.text,
                       page_.body->background.length) != kNoErr)
            return failure_;
    }
    if (page_.body || page_.colors) {
        // page_.colors replaces the body's colours as a set, with no merging: if it gives only
        // TEXT, a LINK colour in page_.body is not written.
        const cDocColors& colors = page_.colors ? *page_.colors : page_.body->colors;
        const struct {
            const char* name;
            bool given;
            const cRgbColor& color;
        } entries[5] = {{"TEXT", colors.hasText, colors.text},
                        {"BGCOLOR", colors.hasBackground, colors.background},
                        {"LINK", colors.hasLink, colors.link},
                        {"VLINK", colors.hasVisited, colors.visited},
                        {"ALINK", colors.hasActive, colors.active}};
        for (const auto& e : entries) {
            if (!e.given) continue;
            Str255 hex;
            FormatColorHex(e.color, hex);
            // hex[0] is the length 7 and the text starts at hex + 1.
            if (WriteAttrN(e.name, reinterpret_cast<const char*>(hex + 1), hex[0]) != kNoErr)
                return failure_;
        }
        if (page_.body && WriteExtraAttrs(page_.body->ExtraAttrs()) != kNoErr) return failure_;
    }
    if (WriteToken(kTokClose, true, false) != kNoErr) return failure_;
    return WriteLineEnd();
}

ResultCode cHtmlWriter::WriteBody() {
    // A writer without a document writes no body and just answers the current state.
    if (!document_) return failure_;
    cTextBuffer& text = document_->Text();
    text.Lock();
    text_ = text.Bytes();
    textLength_ = text.Length();
    offset_ = 0;
    prevKind_ = -1;
    prevAlign_ = 0;
    lastLeaf_ = LastWrittenLeaf();
    const cBlockList& top = document_->Tree().Top();
    // The results go through Keep instead of an early return, so that Unlock below is reached
    // after a failure too. With trailing raw blocks the count stops in front of them.
    Keep(WriteBlocks(top, nullptr, -1, 0,
                     trailingRawFrom_ >= 0 ? trailingRawFrom_ : top.Count()));
    // Quotes still open after the last block are closed here. From level 2, the inner end tag gets
    // no line end and the outer one does.
    while (failure_ == kNoErr && blockquoteLevel_ > 0) {
        const bool last = blockquoteLevel_ == 1;
        Keep(WriteTag(kTokBlockquote, false, last, true));
        --blockquoteLevel_;
    }
    text.Unlock();
    text_ = nullptr;
    return failure_;
}

// Walks back from the last top block while the blocks are bare raw items at level 0. With five
// blocks of which the last two qualify, it answers 3; with none qualifying it answers -1.
std::int32_t cHtmlWriter::TrailingRawBlocks() const {
    if (!document_ || mode_ != kWritePage) return -1;
    const cBlockList& top = document_->Tree().Top();
    const cTextBuffer& text = document_->Text();
    const std::uint32_t length = text.Length();
    std::int32_t i = top.Count();
    while (i > 0) {
        const cBlockEntry& entry = top.Entry(i - 1);
        const std::uint32_t start = top.EntryStart(i - 1);
        // A block's end may lie beyond the text, so it is cut to the text's length before the
        // block is examined.
        const std::uint32_t end = std::min(entry.end, length);
        if (entry.level != 0 || !BareRawBlock(entry, start, end, length)) break;
        --i;
    }
    // A body of raw items alone keeps them inside.
    return i > 0 && i < top.Count() ? i : -1;
}

ResultCode cHtmlWriter::WriteTrailingRawBlocks() {
    // No null check is needed: trailingRawFrom_ is only 0 or more when TrailingRawBlocks found a
    // document. The text is locked again because WriteBody released it.
    cTextBuffer& text = document_->Text();
    text.Lock();
    text_ = text.Bytes();
    textLength_ = text.Length();
    offset_ = 0;
    const cBlockList& top = document_->Tree().Top();
    Keep(WriteBlocks(top, nullptr, -1, trailingRawFrom_, top.Count() - trailingRawFrom_));
    text.Unlock();
    text_ = nullptr;
    return failure_;
}

// Moves one level per turn, so each level gets its own tag: going from 0 to 2 writes two start
// tags, the first after two line ends and the second after one.
ResultCode cHtmlWriter::StepBlockquote(std::uint8_t target) {
    // No CENTER tag reaches across a BLOCKQUOTE tag.
    if (blockquoteLevel_ != target) prevKind_ = -1;
    while (failure_ == kNoErr && blockquoteLevel_ != target) {
        Keep(WriteLineEnd());
        if (blockquoteLevel_ == 0) Keep(WriteLineEnd());
        const bool closing = blockquoteLevel_ > target;
        // The level drops before an end tag but rises after a start tag, so both tags of a pair
        // are written at the same level; the outermost pair sees 0 both times.
        if (closing) --blockquoteLevel_;
        Keep(WriteTag(kTokBlockquote, !closing, true, true));
        if (!closing) ++blockquoteLevel_;
        // Only closing the outermost quote can reach 0 here, as an opening step has just raised
        // the level to at least 1.
        if (blockquoteLevel_ == 0) Keep(WriteLineEnd());
    }
    return failure_;
}
