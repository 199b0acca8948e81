#include "html/html_writer.h"

#include <algorithm>
#include <charconv>
#include <cstring>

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

namespace {

constexpr const char* kTokens[kTokenCount] = {
    "A",        "<",       ">",        "/",          "TITLE",  "HEAD",    "BODY",     "\r",
    "HTML",     "FONT",    "P",        "PRE",        "ADDRESS", "H1",     "H2",       "H3",
    "H4",       "H5",      "H6",       "FORM",       "INPUT",  "SELECT",  "OPTION",   "TEXTAREA",
    "HR",       "BR",      "IMG",      "SPACER",     "BLOCKQUOTE", "DL",  "DD",       "DT",
    "UL",       "OL",      "LI",       "DIR",        "MENU",   "TABLE",   "TR",       "TD",
    "TH",       "CAPTION", "DIV",      "CENTER",     "EMBED",  "APPLET",  "PARAM",    "FRAMESET",
    "FRAME",    "NOFRAMES", "MAP",     "AREA",       "META",   "BASE"};

// Indexed by style bit minus 12.
constexpr const char* kStyleTags[19] = {"KBD",  "SAMP",  "VAR",    "B",   "I",   "U",    "STRIKE",
                                        "TT",   "EM",    "STRONG", "CITE", "CODE", "SUP", "SUB",
                                        "BIG",  "SMALL", "BLINK",  "A",   "SCRIPT"};
constexpr int kScriptStyleIndex = 18;
constexpr int kBoldStyleIndex = 3;
constexpr std::uint32_t kStyleTagMask = 0x7FFFF000u; // bits 12 to 30

constexpr const char* kAlignNames[5] = {"LEFT", "RIGHT", "CENTER", "JUSTIFY", "CENTER"};
constexpr const char* kImageAlignNames[5] = {"BOTTOM", "MIDDLE", "TOP", "LEFT", "RIGHT"};

const char* ListTypeName(std::uint8_t type) {
    static constexpr const char* kNames[8] = {"1", "a", "A", "i", "I", "DISC", "CIRCLE", "SQUARE"};
    return type >= 2 && type <= 9 ? kNames[type - 2] : nullptr;
}

constexpr FourCC kKindRule = MakeFourCC("rule");
constexpr FourCC kKindTable = MakeFourCC("tabl");
constexpr FourCC kKindImage = MakeFourCC("imag");
constexpr FourCC kKindSpacer = MakeFourCC("spac");
constexpr FourCC kKindForm = MakeFourCC("fmrk");
constexpr FourCC kKindAnchor = MakeFourCC("ancr");
constexpr FourCC kKindRawHtml = MakeFourCC("html");
constexpr FourCC kKindApplet = MakeFourCC("java");
constexpr FourCC kKindScriptRef = MakeFourCC("jsrn");
constexpr FourCC kKindInlineScript = MakeFourCC("hjsr");

// Captions and header cells are centred unless told otherwise.
std::uint8_t DefaultAlignFor(std::int32_t mode) {
    return mode == kWriteCaption || mode == kWriteHeaderCell ? kParaAlignCenter : kParaAlignLeft;
}

// The tag token of a block kind, or -1: the one table of which tag writes
// which kind.
int TagForKind(std::int32_t kind) {
    if (kind >= kBlockHeading1 && kind <= kBlockHeading6) return kTokH1 + kind - kBlockHeading1;
    switch (kind) {
    case kBlockNormal:
    case kBlockRawTag:
        return kTokP;
    case kBlockPreformatted:
        return kTokPre;
    case kBlockAddress:
        return kTokAddress;
    case kBlockNumberedList:
        return kTokOl;
    case kBlockBulletList:
        return kTokUl;
    case kBlockDefinitionList:
        return kTokDl;
    case kBlockListItem:
        return kTokLi;
    case kBlockTerm:
        return kTokDt;
    case kBlockDefinition:
        return kTokDd;
    default:
        return -1;
    }
}

bool LinksEqual(const cLinkRef* a, const cLinkRef* b) {
    if (a == b) return true;
    if (!a || !b) return false;
    return a->Equals(*b);
}

bool AttrListsEqual(const cAttrList* a, const cAttrList* b) {
    if (a == b) return true;
    if (!a || !b) return false;
    return a->Equals(b);
}

std::time_t SystemClock() { return std::time(nullptr); }
cWriterClock gClock = SystemClock;

void AppendNumber(std::string& out, int value, int width) {
    char digits[16];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    (void)ec;
    for (int n = static_cast<int>(end - digits); n < width; ++n) out += '0';
    out.append(digits, end);
}

void SeparatorFromPreference(std::uint8_t value, char* sep, std::int32_t* length) {
    const char* bytes = LineEndBytes(value, length);
    std::memcpy(sep, bytes, static_cast<std::size_t>(*length));
}

bool IsLatin1Charset(const char* name) {
    if (!name) return true;
    const std::int32_t n = static_cast<std::int32_t>(std::strlen(name));
    return EqualsIgnoringCase(name, n, "iso-8859-1", 10) ||
           EqualsIgnoringCase(name, n, "us-ascii", 8);
}


} // namespace

void SetHtmlWriterClock(cWriterClock clock) { gClock = clock ? clock : SystemClock; }

void FormatColorHex(const cRgbColor& color, unsigned char* out) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const std::uint8_t channels[3] = {static_cast<std::uint8_t>(color.red >> 8),
                                      static_cast<std::uint8_t>(color.green >> 8),
                                      static_cast<std::uint8_t>(color.blue >> 8)};
    out[0] = 7;
    out[1] = '#';
    for (int i = 0; i < 3; ++i) {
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
    if (document && AvailableMemory() > 2ull * length) {
        stream_ = new cMemoryStream(64);
        memoryStream_ = true;
    } else {
        stream_ = new cFileStream(file);
    }
    ownsStream_ = true;
}

cHtmlWriter::cHtmlWriter(cFlowEngine* document, cStream* stream, bool crOnly, std::int32_t mode) {
    Init(document, mode, crOnly);
    stream_ = stream;
}

void cHtmlWriter::Init(cFlowEngine* document, std::int32_t mode, bool crOnly) {
    document_ = document;
    mode_ = mode;
    crOnly_ = crOnly ? 1 : 0;
    SeparatorFromPreference(PreferencesOrDefaults().GetLineSep(), lineSep_, &lineSepLength_);
    for (int c = 160; c < 256; ++c) entityNames_[c] = EntityNameForChar(c);
    simpleText_ = 0;
    if (document && mode != kWritePage) {
        const std::uint8_t wantedAlign = mode == kWriteDataCell ? kParaAlignLeft : kParaAlignCenter;
        const cBlockList& top = document->Tree().Top();
        if (document->Text().Length() == 0) {
            simpleText_ = 1;
        } else if (top.Count() == 1) {
            const cBlockEntry& e = top.Entry(0);
            simpleText_ = !e.children && e.kind == kBlockNormal && e.alignment == wantedAlign;
        }
    }
}

cHtmlWriter::~cHtmlWriter() {
    if (ownsStream_) delete stream_;
    if (ownsBase_) delete base_;
    FreeCopy(documentPath_);
}

void cHtmlWriter::SetDocumentPath(const unsigned char* path) {
    FreeCopy(documentPath_);
    documentPath_ = path ? NewPStringCopy(path, -1) : nullptr;
}

ResultCode cHtmlWriter::SetBaseUrl(const cLinkRef* link, bool copy) {
    if (ownsBase_) delete base_;
    base_ = nullptr;
    ownsBase_ = false;
    if (!link) return kNoErr;
    if (!copy) {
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

// Output

ResultCode cHtmlWriter::Flush() {
    if (failure_ != kNoErr) return failure_;
    if (buffered_ == 0) return kNoErr;
    failure_ = stream_->Write(buffer_, buffered_);
    buffered_ = 0;
    return failure_;
}

ResultCode cHtmlWriter::Put(const void* bytes, std::int32_t count) {
    if (failure_ != kNoErr) return failure_;
    if (count <= 0) return kNoErr;
    if (buffered_ + count > kBufferSize) {
        if (Flush() != kNoErr) return failure_;
        if (count >= kBufferSize) {
            failure_ = stream_->Write(bytes, count);
            return failure_;
        }
    }
    std::memcpy(buffer_ + buffered_, bytes, static_cast<std::size_t>(count));
    buffered_ += count;
    return kNoErr;
}

ResultCode cHtmlWriter::WriteLineEnd() {
    column_ = 0;
    if (crOnly_) return PutByte(13);
    return Put(lineSep_, lineSepLength_);
}

ResultCode cHtmlWriter::WriteIndent() {
    const std::int32_t tabs = depth_ > 0 ? depth_ : blockquoteLevel_;
    for (std::int32_t i = 0; i < tabs; ++i)
        if (PutByte('\t') != kNoErr) return failure_;
    return kNoErr;
}

ResultCode cHtmlWriter::WriteChar(unsigned char byte) {
    ++column_;
    return PutByte(byte);
}

ResultCode cHtmlWriter::WriteBytes(const void* bytes, std::int32_t count) {
    if (count > 0) column_ += count;
    return Put(bytes, count);
}

ResultCode cHtmlWriter::WriteString(const char* text, bool lineEnd, bool indent) {
    if (indent && WriteIndent() != kNoErr) return failure_;
    if (WriteBytes(text, static_cast<std::int32_t>(std::strlen(text))) != kNoErr) return failure_;
    if (lineEnd) return WriteLineEnd();
    return failure_;
}

ResultCode cHtmlWriter::WriteToken(int n, bool lineEnd, bool indent) {
    if (n < 0 || n >= kTokenCount) return kParamErr;
    return WriteString(kTokens[n], lineEnd, indent);
}

void cHtmlWriter::BeginTag() { tagNameCount_ = 0; }

ResultCode cHtmlWriter::WriteTagOpen(int n, bool indent) {
    BeginTag();
    if (WriteToken(kTokOpen, false, indent) != kNoErr) return failure_;
    return WriteToken(n, false, false);
}

ResultCode cHtmlWriter::WriteTag(int n, bool opening, bool lineEnd, bool indent) {
    BeginTag();
    if (WriteToken(kTokOpen, false, indent) != kNoErr) return failure_;
    if (!opening && WriteToken(kTokSlash, false, false) != kNoErr) return failure_;
    if (WriteToken(n, false, false) != kNoErr) return failure_;
    return WriteToken(kTokClose, lineEnd, false);
}

ResultCode cHtmlWriter::WriteStyleTag(int index, bool opening) {
    if (index < 0 || index >= 19) return kParamErr;
    if (mode_ == kWriteHeaderCell && index == kBoldStyleIndex) return failure_;
    inScript_ = opening && index == kScriptStyleIndex;
    BeginTag();
    if (WriteChar('<') != kNoErr) return failure_;
    if (!opening && WriteChar('/') != kNoErr) return failure_;
    if (WriteString(kStyleTags[index], false, false) != kNoErr) return failure_;
    if (opening && index == kScriptStyleIndex && currentRun_ &&
        WriteExtraAttrs(currentRun_->ExtraAttrs()) != kNoErr)
        return failure_;
    return WriteChar('>');
}

// Escaping

bool cHtmlWriter::AmpersandStaysPlain(const unsigned char* following, std::int32_t available,
                                      bool endClosed) const {
    if (!following || available <= 0) return endClosed;
    const auto* text = reinterpret_cast<const char*>(following);
    if (DecodeEntity(text, static_cast<std::size_t>(available), nullptr) != 0) return false;
    // What would follow the scanned name in the output must end it for
    // certain: a byte the writer drops, or the end of what we can see, might
    // let the next output bytes extend it into a reference.
    const bool numeric = following[0] == '#';
    std::int32_t i = numeric ? 1 : 0;
    while (i < available && (numeric ? IsAsciiDigit(following[i]) : IsAsciiAlnum(following[i])))
        ++i;
    if (i >= available) return endClosed;
    return following[i] != 10 && following[i] != 1;
}

ResultCode cHtmlWriter::WriteEntity(unsigned char byte) {
    const char* name = entityNames_[byte];
    if (WriteChar('&') != kNoErr) return failure_;
    if (name) {
        if (WriteString(name, false, false) != kNoErr) return failure_;
    } else {
        char digits[8];
        auto [end, ec] = std::to_chars(digits, digits + sizeof digits, static_cast<int>(byte));
        (void)ec;
        if (WriteChar('#') != kNoErr || WriteBytes(digits, static_cast<std::int32_t>(end - digits)))
            return failure_;
    }
    return WriteChar(';');
}

ResultCode cHtmlWriter::WriteEscapedChar(unsigned char byte, const unsigned char* following,
                                         std::int32_t available, bool endClosed) {
    switch (byte) {
    case '"':
        return WriteBytes("&quot;", 6);
    case '&':
        if (AmpersandStaysPlain(following, available, endClosed)) return WriteChar('&');
        return WriteBytes("&amp;", 5);
    case '<':
        return WriteBytes("&lt;", 4);
    case '>':
        return WriteBytes("&gt;", 4);
    default:
        if (byte >= 160 && !rawHighBytes_) return WriteEntity(byte);
        return WriteChar(byte);
    }
}

ResultCode cHtmlWriter::WriteText(const unsigned char* bytes, std::int32_t count, bool escape) {
    if (!escape) return WriteBytes(bytes, count);
    // Such text is followed by a tag, which no reference can run into.
    for (std::int32_t i = 0; i < count && failure_ == kNoErr; ++i) {
        if (bytes[i] == '&') {
            const bool plain = AmpersandStaysPlain(bytes + i + 1, count - i - 1, true);
            Keep(plain ? WriteChar('&') : WriteBytes("&amp;", 5));
        } else {
            Keep(WriteEscapedChar(bytes[i]));
        }
    }
    return failure_;
}

// Attributes

void cHtmlWriter::NoteAttrName(const char* name) {
    if (noteNames_ && tagNameCount_ < kMaxTagNames) tagNames_[tagNameCount_++] = name;
}

ResultCode cHtmlWriter::WriteQuotedValue(const char* value, std::int32_t count) {
    const auto* begin = value;
    const auto* end = value + count;
    const bool hasDouble = std::find(begin, end, '"') != end;
    if (!hasDouble) {
        if (WriteChar('"') != kNoErr || WriteBytes(value, count) != kNoErr) return failure_;
        return WriteChar('"');
    }
    const bool hasSingle = std::find(begin, end, '\'') != end;
    if (!hasSingle) {
        if (WriteChar('\'') != kNoErr || WriteBytes(value, count) != kNoErr) return failure_;
        return WriteChar('\'');
    }
    // Both quotes: unquoted reads back the same when nothing in it ends an
    // unquoted value and it does not start like a quoted one.
    bool bare = count > 0 && value[0] != '"' && value[0] != '\'';
    for (std::int32_t i = 0; bare && i < count; ++i) {
        const auto c = static_cast<unsigned char>(value[i]);
        if (c == '>' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == 0)
            bare = false;
    }
    if (bare) return WriteBytes(value, count);
    if (WriteChar('"') != kNoErr) return failure_;
    for (std::int32_t i = 0; i < count; ++i) {
        if (value[i] == '"') {
            if (WriteBytes("&quot;", 6) != kNoErr) return failure_;
        } else if (WriteChar(static_cast<unsigned char>(value[i])) != kNoErr) {
            return failure_;
        }
    }
    return WriteChar('"');
}

ResultCode cHtmlWriter::WriteAttrN(const char* name, const char* value, std::int32_t count) {
    if (column_ >= 110) {
        if (WriteLineEnd() != kNoErr || WriteIndent() != kNoErr) return failure_;
    } else if (WriteChar(' ') != kNoErr) {
        return failure_;
    }
    NoteAttrName(name);
    if (WriteString(name, false, false) != kNoErr) return failure_;
    if (!value) return failure_;
    if (WriteChar('=') != kNoErr) return failure_;
    return WriteQuotedValue(value, count);
}

ResultCode cHtmlWriter::WriteAttr(const char* name, const char* value) {
    return WriteAttrN(name, value, value ? static_cast<std::int32_t>(std::strlen(value)) : 0);
}

ResultCode cHtmlWriter::WriteNumAttr(const char* name, std::int32_t number, bool percent) {
    char digits[16];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits - 1, number);
    (void)ec;
    if (percent) *end++ = '%';
    return WriteAttrN(name, digits, static_cast<std::int32_t>(end - digits));
}

ResultCode cHtmlWriter::WriteExtraAttrs(const cAttrList* list) {
    if (!list) return failure_;
    for (std::int32_t i = 0; i < list->Count(); ++i) {
        const char* name = nullptr;
        const char* value = nullptr;
        if (!list->Get(i, &name, &value) || !name || !name[0]) continue;
        const std::int32_t nameLength =
            static_cast<std::int32_t>(std::min<std::size_t>(std::strlen(name), 255));
        bool seen = false;
        for (int k = 0; k < tagNameCount_ && !seen; ++k)
            seen = EqualsIgnoringCase(name, nameLength, tagNames_[k],
                                      static_cast<std::int32_t>(std::strlen(tagNames_[k])));
        if (seen) continue;
        const std::string cut(name, static_cast<std::size_t>(nameLength));
        noteNames_ = false;
        Keep(WriteAttr(cut.c_str(), value));
        noteNames_ = true;
        if (failure_ != kNoErr) return failure_;
    }
    return failure_;
}

ResultCode cHtmlWriter::WriteUrlAttr(const char* name, const cLinkRef* link, bool requireUrl) {
    if (!link) return failure_;
    if (requireUrl && !link->URL()) return failure_;
    const char* url = link->URL();
    cLinkRef relative;
    if (documentPath_ && url) {
        const ResultCode r = relative.MakeRelative(*link, documentPath_, mappings_ != 0);
        if (r != kNoErr) {
            if (failure_ == kNoErr) failure_ = r;
            return failure_;
        }
        url = relative.URL();
    }
    if (url && WriteAttr(name, url) != kNoErr) return failure_;
    switch (link->GetTargetCode()) {
    case kTargetBlank:
        return WriteAttr("target", "_blank");
    case kTargetSelf:
        return WriteAttr("target", "_self");
    case kTargetTop:
        return WriteAttr("target", "_top");
    case kTargetParent:
        return WriteAttr("target", "_parent");
    case kTargetNamed:
        if (const unsigned char* frame = link->GetTargetName())
            return WriteAttrN("target", reinterpret_cast<const char*>(frame + 1), frame[0]);
        return failure_;
    default:
        return failure_;
    }
}

// The page

ResultCode cHtmlWriter::WriteDocument() {
    clientMaps_.clear();
    rawHighBytes_ = page_.byteOrderMark || !IsLatin1Charset(page_.charsetName);
    if (WritePrologue() != kNoErr) return failure_;
    if (page_.form) {
        if (WriteElement(page_.form, false) != kNoErr || WriteLineEnd() != kNoErr) return failure_;
    }
    if (WriteBody() != kNoErr) return failure_;
    if (formOpen_) {
        if (WriteTag(kTokForm, false, true, true) != kNoErr) return failure_;
        formOpen_ = 0;
    }
    if (WriteClientMaps() != kNoErr) return failure_;
    if (WriteLineEnd() != kNoErr || WriteLineEnd() != kNoErr ||
        WriteTag(kTokBody, false, true, false) != kNoErr || WriteLineEnd() != kNoErr)
        return failure_;
    if (page_.frameSet && (WriteTag(kTokNoframes, false, true, false) != kNoErr ||
                           WriteLineEnd() != kNoErr))
        return failure_;
    if (WriteTag(kTokHtml, false, false, false) != kNoErr) return failure_;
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
    if (page_.title) {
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
    if (WriteTagOpen(kTokBody, false) != kNoErr) return failure_;
    if (page_.background) {
        if (ExportPictureAsGif(page_.background) != kNoErr) return failure_;
        if (WriteUrlAttr("BACKGROUND", page_.background->GetUrl(), true) != kNoErr)
            return failure_;
    } else if (page_.body && page_.body->background.IsGiven()) {
        // No picture was made for the background: its text goes back as read.
        if (WriteAttrN("BACKGROUND", page_.body->background.text,
                       page_.body->background.length) != kNoErr)
            return failure_;
    }
    if (page_.body) {
        const cDocColors& colors = page_.body->colors;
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
            if (WriteAttrN(e.name, reinterpret_cast<const char*>(hex + 1), hex[0]) != kNoErr)
                return failure_;
        }
        if (WriteExtraAttrs(page_.body->ExtraAttrs()) != kNoErr) return failure_;
    }
    if (WriteToken(kTokClose, true, false) != kNoErr) return failure_;
    return WriteLineEnd();
}

ResultCode cHtmlWriter::WriteBody() {
    if (!document_) return failure_;
    cTextBuffer& text = document_->Text();
    text.Lock();
    text_ = text.Bytes();
    textLength_ = text.Length();
    offset_ = 0;
    prevKind_ = -1;
    prevAlign_ = 0;
    lastLeaf_ = LastWrittenLeaf();
    Keep(WriteBlocks(document_->Tree().Top()));
    while (failure_ == kNoErr && blockquoteLevel_ > 0) {
        const bool last = blockquoteLevel_ == 1;
        Keep(WriteTag(kTokBlockquote, false, last, true));
        --blockquoteLevel_;
    }
    text.Unlock();
    text_ = nullptr;
    return failure_;
}

ResultCode cHtmlWriter::StepBlockquote(std::uint8_t target) {
    // No CENTER tag reaches across a BLOCKQUOTE tag.
    if (blockquoteLevel_ != target) prevKind_ = -1;
    while (failure_ == kNoErr && blockquoteLevel_ != target) {
        Keep(WriteLineEnd());
        if (blockquoteLevel_ == 0) Keep(WriteLineEnd());
        const bool closing = blockquoteLevel_ > target;
        if (closing) --blockquoteLevel_;
        Keep(WriteTag(kTokBlockquote, !closing, true, true));
        if (!closing) ++blockquoteLevel_;
        if (blockquoteLevel_ == 0) Keep(WriteLineEnd());
    }
    return failure_;
}

const cRunObject* cHtmlWriter::RunObjectAt(std::uint32_t offset, std::uint32_t* runEnd) const {
    const cRunTable& runs = document_->Runs();
    const std::int32_t count = runs.Count();
    // The run last found or the one after it, before searching them all.
    for (std::int32_t k = runHint_; k >= 0 && k < count && k <= runHint_ + 1; ++k) {
        if (runs.EntryStart(k) <= offset && offset < runs.EntryEnd(k)) {
            runHint_ = k;
            *runEnd = runs.EntryEnd(k);
            return runs.ObjectAt(k);
        }
    }
    std::uint32_t remaining = 0;
    const cRunObject* object = runs.RunAt(offset, false, &remaining);
    *runEnd = offset + remaining;
    if (count > 0) runHint_ = runs.IndexOf(offset, false);
    return object;
}

bool cHtmlWriter::BlockHoldsContainerElement(std::uint32_t start, std::uint32_t end) const {
    if (document_->Runs().InlineElementCount() + document_->Runs().FloatingElementCount() == 0)
        return false;
    std::uint32_t at = start;
    while (at < end) {
        std::uint32_t runEnd = 0;
        const cRunObject* object = RunObjectAt(at, &runEnd);
        if (!object || runEnd <= at) break;
        if (object->IsElement()) {
            const FourCC kind = object->GetKind();
            if (kind == kKindTable || kind == kKindApplet || kind == kKindRule ||
                (object->GetFlags() & kRunFormField))
                return true;
        }
        at = runEnd;
    }
    return false;
}

// A rule, a vertical spacer outside PRE and a FORM marker outside PRE stand
// on a line of their own (or after the end tag of the FORM before), and the
// reader drops the blank before them.
bool cHtmlWriter::BlankBeforeOwnLine(std::uint32_t at, bool inPre) const {
    if (at + 1 >= blockEnd_ || text_[at + 1] != kElementByte) return false;
    std::uint32_t runEnd = 0;
    const cRunObject* object = RunObjectAt(at + 1, &runEnd);
    if (!object || !object->IsElement()) return false;
    const FourCC kind = object->GetKind();
    if (kind == kKindRule) return true;
    if (inPre) return false;
    // Before the first FORM the reader keeps it (it notes where the form
    // begins first).
    if (kind == kKindForm) return formOpen_ != 0;
    if (kind != kKindSpacer) return false;
    const auto* source = dynamic_cast<const cWritableElement*>(object);
    cSpacerAttrs holder(nullptr, false);
    if (source) source->GetAttrs(&holder);
    return holder.orientation == 0;
}

bool cHtmlWriter::HoldsOnlyMarks(std::uint32_t start, std::uint32_t end) const {
    for (std::uint32_t at = start; at < end; ++at)
        if (!IsTextMark(text_[at])) return false;
    return true;
}

// An empty block (nothing in it but marks) reads back as a block of its own
// only when the block after it, at its level, opens with a start tag of its
// own, which ends the empty one. Anywhere else (before a list, a quote, text
// without a tag, or at the end) the reader would make it into something
// else, so it is not written: what is written is what comes back.
bool cHtmlWriter::EntryIsWritten(const cBlockList& list, std::int32_t i, std::uint32_t base,
                                 const cBlockEntry* owner) const {
    const cBlockEntry& entry = list.Entry(i);
    const std::uint32_t start = base + list.EntryStart(i);
    if (entry.children) {
        for (std::int32_t k = 0; k < entry.children->Count(); ++k)
            if (EntryIsWritten(*entry.children, k, start, &entry)) return true;
        return false;
    }
    const std::uint32_t end = std::min(base + entry.end, textLength_);
    if (!HoldsOnlyMarks(start, std::max(start, end))) return true;
    if (TagForKind(entry.kind) < 0 || i + 1 >= list.Count()) return false;
    const cBlockEntry& next = list.Entry(i + 1);
    const std::int32_t kind = next.kind;
    if (next.children || kind == kBlockRawTag) return false;
    // A list item is ended by a deeper level's BLOCKQUOTE tag too.
    const bool item = entry.kind == kBlockListItem || entry.kind == kBlockDefinition;
    if (next.level != entry.level && !(item && next.level > entry.level)) return false;
    if (next.level == entry.level && TagForKind(kind) < 0) return false;
    // A heading, PRE or ADDRESS after a term ends the definition list.
    if (entry.kind == kBlockTerm && kind >= kBlockHeading1 && kind <= kBlockAddress) return false;
    // One written before its list is followed by the list's tag.
    if (owner && !HeldBy(*owner, entry, start) &&
        HeldBy(*owner, next, base + list.EntryStart(i + 1)))
        return false;
    return EntryIsWritten(list, i + 1, base, owner);
}

// A block without a tag is read back as part of the block before it; after
// another block of its list it is written as the paragraph it is read back
// as, and at the start of a definition list as the term.
std::int32_t cHtmlWriter::WrittenKind(const cBlockList& list, std::int32_t i,
                                      std::int32_t listKind, bool afterLeaf) const {
    const cBlockEntry& entry = list.Entry(i);
    if (entry.kind != kBlockContinuation || simpleText_) return entry.kind;
    if (afterLeaf) return kBlockNormal;
    if (listKind == kBlockDefinitionList) return kBlockTerm;
    return entry.kind;
}

const cBlockEntry* cHtmlWriter::LastWrittenLeaf() const {
    const cBlockList* list = &document_->Tree().Top();
    std::uint32_t base = 0;
    const cBlockEntry* last = nullptr;
    while (list) {
        std::int32_t i = list->Count() - 1;
        while (i >= 0 && !EntryIsWritten(*list, i, base, last)) --i;
        if (i < 0) break;
        const cBlockEntry& entry = list->Entry(i);
        last = &entry;
        base += list->EntryStart(i);
        list = entry.children;
    }
    return last;
}

// The blocks at the start of a list that its tag could not hold when read
// back (a quote level, or what only an item holds) are written before it.
std::int32_t cHtmlWriter::LeadingBlocksOutside(const cBlockEntry& entry,
                                               std::uint32_t start) const {
    const cBlockList& children = *entry.children;
    std::int32_t i = 0;
    for (; i < children.Count(); ++i) {
        if (!EntryIsWritten(children, i, start, &entry)) continue;
        if (HeldBy(entry, children.Entry(i), start + children.EntryStart(i))) break;
    }
    return i;
}

bool cHtmlWriter::HeldBy(const cBlockEntry& list, const cBlockEntry& child,
                         std::uint32_t start) const {
    if (child.level != list.level) return false;
    if (child.children) return LeadingBlocksOutside(child, start) == 0;
    const std::int32_t kind = child.kind;
    if (kind == kBlockAddress) return false;
    return list.kind != kBlockDefinitionList || kind == kBlockNormal ||
           kind >= kBlockContinuation;
}

// How far from `from` the list's tag holds its blocks when read back: a
// term is followed only by what could begin the list.
std::int32_t cHtmlWriter::HeldBlocksEnd(const cBlockEntry& entry, std::uint32_t start,
                                        std::int32_t from) const {
    const cBlockList& children = *entry.children;
    bool first = true;
    bool afterLeaf = false;
    bool afterTerm = false;
    std::int32_t i = from;
    for (; i < children.Count(); ++i) {
        if (!EntryIsWritten(children, i, start, &entry)) continue;
        const cBlockEntry& child = children.Entry(i);
        if (!first && afterTerm && !HeldBy(entry, child, start + children.EntryStart(i))) break;
        afterTerm = WrittenKind(children, i, entry.kind, !first && afterLeaf) == kBlockTerm;
        afterLeaf = !child.children;
        first = false;
    }
    return i;
}

// A list is written in pieces: the blocks its tag would not hold stand
// outside it, the others between its start and end tags.
ResultCode cHtmlWriter::WriteList(const cBlockEntry& entry, std::uint32_t start,
                                  std::int32_t listKind) {
    const cBlockList& children = *entry.children;
    const int tag = TagForKind(entry.kind);
    std::int32_t at = 0;
    while (at < children.Count() && failure_ == kNoErr) {
        std::int32_t held = at;
        while (held < children.Count() &&
               (!EntryIsWritten(children, held, start, &entry) ||
                !HeldBy(entry, children.Entry(held), start + children.EntryStart(held))))
            ++held;
        if (held > at) {
            offset_ = start;
            Keep(WriteBlocks(children, &entry, listKind, at, held - at));
        }
        if (held >= children.Count() || failure_ != kNoErr) break;
        const std::int32_t heldEnd = HeldBlocksEnd(entry, start, held);
        if (StepBlockquote(entry.level) != kNoErr) return failure_;
        column_ = 0;
        if (depth_ == 0) Keep(WriteLineEnd());
        Keep(WriteTagOpen(tag, true));
        const char* type =
            (tag == kTokUl || tag == kTokOl) ? ListTypeName(entry.listType) : nullptr;
        if (type) Keep(WriteAttr("Type", type));
        Keep(WriteExtraAttrs(entry.attrs));
        Keep(WriteToken(kTokClose, true, false));
        prevKind_ = -1;
        prevAlign_ = 0;
        ++depth_;
        offset_ = start;
        Keep(WriteBlocks(children, &entry, entry.kind, held, heldEnd - held));
        // Quote levels opened inside the list close inside it.
        if (StepBlockquote(entry.level) != kNoErr) return failure_;
        --depth_;
        Keep(WriteTag(tag, false, depth_ == 0, true));
        Keep(WriteLineEnd());
        at = heldEnd;
    }
    return failure_;
}

ResultCode cHtmlWriter::WriteBlocks(const cBlockList& list, const cBlockEntry* owner,
                                    std::int32_t listKind, std::int32_t first,
                                    std::int32_t count) {
    const std::uint32_t base = offset_;
    const std::int32_t stop = count < 0 ? list.Count() : std::min(list.Count(), first + count);
    bool started = false;   // a block of this list was written
    bool afterLeaf = false; // the last one written holds no list
    for (std::int32_t i = first; i < stop && failure_ == kNoErr; ++i) {
        const cBlockEntry& entry = list.Entry(i);
        const std::uint32_t start = base + list.EntryStart(i);
        const std::uint32_t end = std::min(base + entry.end, textLength_);
        offset_ = start;
        if (!EntryIsWritten(list, i, base, owner)) {
            offset_ = end;
            continue;
        }
        blockKind_ = WrittenKind(list, i, listKind, started && afterLeaf);
        started = true;
        afterLeaf = !entry.children;
        // A paragraph that P or PRE follows is read back ended by a
        // paragraph break (unless a CENTER tag stands between them). The
        // next block may be the first of a list written outside it.
        endAsBreak_ = false;
        const cBlockList* nextList = &list;
        const cBlockEntry* nextOwner = owner;
        std::uint32_t nextBase = base;
        std::int32_t nextListKind = listKind;
        for (std::int32_t k = i + 1; k < nextList->Count() && !entry.children; ++k) {
            if (!EntryIsWritten(*nextList, k, nextBase, nextOwner)) continue;
            const cBlockEntry& next = nextList->Entry(k);
            const std::uint32_t nextStart = nextBase + nextList->EntryStart(k);
            if (next.children) {
                if (LeadingBlocksOutside(next, nextStart) == 0) break;
                nextOwner = &next;
                nextList = next.children;
                nextBase = nextStart;
                k = -1;
                continue;
            }
            const std::int32_t nextKind = WrittenKind(*nextList, k, nextListKind, true);
            // An empty one is written as P alone, without its centring.
            const std::uint32_t nextEnd =
                std::max(nextStart, std::min(nextBase + next.end, textLength_));
            const bool nextCentred = next.alignment == kParaAlignCenterTag && !HoldsOnlyMarks(nextStart, nextEnd);
            endAsBreak_ = next.level == entry.level &&
                          (nextKind == kBlockPreformatted ||
                           (nextKind == kBlockNormal && !nextCentred));
            break;
        }
        // A list steps to its level itself, after the blocks written
        // before it (the reader joins quotes that end and begin again).
        if (entry.children) {
            Keep(WriteList(entry, start, listKind));
            offset_ = end;
            continue;
        }
        if (StepBlockquote(entry.level) != kNoErr) return failure_;
        column_ = 0;
        if (blockKind_ == 0 && HoldsOnlyMarks(start, end)) {
            Keep(WriteTag(kTokP, true, true, true));
            // The block after it opens with its own tag, never merged into
            // a centred one before.
            prevKind_ = -1;
            offset_ = end;
            continue;
        }
        if (entry.kind == kBlockRawTag && end - start == 2) {
            std::uint32_t runEnd = 0;
            const cRunObject* object = RunObjectAt(start, &runEnd);
            if (object && object->IsElement() && object->GetKind() == kKindRawHtml) {
                currentRun_ = object;
                Keep(WriteElement(object, false));
                Keep(WriteLineEnd());
                offset_ = end;
                continue;
            }
        }
        Keep(WriteLeafBlock(entry, start, end));
        offset_ = end;
    }
    return failure_;
}

ResultCode cHtmlWriter::WriteAlignContainer(std::uint8_t alignment, bool opening) {
    switch (alignment) {
    case kParaAlignLeft:
    case kParaAlignRight:
        if (!opening) return WriteTag(kTokDiv, false, true, false);
        if (WriteTagOpen(kTokDiv, true) != kNoErr ||
            WriteAttr("ALIGN", alignment == kParaAlignLeft ? "LEFT" : "RIGHT") != kNoErr)
            return failure_;
        return WriteToken(kTokClose, true, false);
    case kParaAlignCenter:
    case kParaAlignCenterTag:
        return WriteTag(kTokCenter, opening, true, opening);
    case kParaAlignJustify:
        return opening ? failure_ : WriteLineEnd();
    default:
        return failure_;
    }
}

ResultCode cHtmlWriter::WriteBlockStartTag(const cBlockEntry& entry, int tag,
                                           bool alignByContainer) {
    const std::uint8_t defaultAlign = DefaultAlignFor(mode_);
    if (WriteTagOpen(tag, true) != kNoErr) return failure_;
    const bool alignable = tag == kTokP || tag == kTokPre || tag == kTokAddress ||
                           (tag >= kTokH1 && tag <= kTokH1 + 5);
    if (alignable && !alignByContainer && entry.alignment != defaultAlign &&
        entry.alignment != kParaAlignJustify && entry.alignment <= kParaAlignCenterTag) {
        if (WriteAttr("ALIGN", kAlignNames[entry.alignment]) != kNoErr) return failure_;
    }
    if (WriteExtraAttrs(entry.attrs) != kNoErr) return failure_;
    return WriteToken(kTokClose, false, false);
}

ResultCode cHtmlWriter::WriteLeafBlock(const cBlockEntry& entry, std::uint32_t start,
                                       std::uint32_t end) {
    const std::uint8_t defaultAlign = DefaultAlignFor(mode_);
    const std::int32_t kind = blockKind_;
    const int tag = TagForKind(kind);
    const bool isItem = tag == kTokLi || tag == kTokDd;
    const bool alignByContainer =
        entry.alignment != defaultAlign && BlockHoldsContainerElement(start, end);
    // After a P end tag a CENTER tag stands outside any paragraph, and its
    // block would be read back as one centred by its ALIGN.
    // A block after a CENTER end tag is written without a start tag of its
    // own; after one centred by its ALIGN it needs one.
    const bool merged = prevKind_ == 0 && !prevClosed_ && tag == kTokP &&
                        (entry.alignment == kParaAlignCenterTag || (prevAlign_ == kParaAlignCenterTag && prevCentre_));
    prevClosed_ = false;
    prevCentre_ = merged && entry.alignment == kParaAlignCenterTag;
    // Between CENTER tags the reader keeps the line break that ends it.
    if (prevCentre_) endAsBreak_ = false;
    bool containerOpen = false;
    block_ = &entry;
    blockEnd_ = end;
    blockAlignByContainer_ = alignByContainer;
    if (merged) {
        if (entry.alignment == kParaAlignCenterTag) Keep(WriteTag(kTokCenter, true, true, true));
    } else if (tag < 0 || simpleText_) {
        if (!simpleText_) Keep(WriteIndent());
    } else {
        if ((isItem || alignByContainer) && entry.alignment != defaultAlign) {
            Keep(WriteAlignContainer(entry.alignment, true));
            containerOpen = true;
        }
        Keep(WriteBlockStartTag(entry, tag, alignByContainer));
        // The reader drops the line end right after the PRE tag; a line
        // that begins the text needs one more.
        if (tag == kTokPre && !HoldsOnlyMarks(start, end) && text_[start] == kMarkLineBreak)
            Keep(WriteLineEnd());
    }
    if (failure_ != kNoErr) return failure_;
    // An empty block keeps only its tags: the marks in it would be read back
    // as part of its end.
    if (!HoldsOnlyMarks(start, end) && WriteBlockRuns(start, end, tag == kTokPre) != kNoErr)
        return failure_;

    if (merged && entry.alignment == kParaAlignCenterTag) {
        Keep(WriteTag(kTokCenter, false, true, false));
    } else if (merged) {
        Keep(WriteLineEnd());
    } else if (tag < 0 || simpleText_) {
        if (!simpleText_) Keep(WriteLineEnd());
    } else if (isItem) {
        if (containerOpen)
            Keep(WriteAlignContainer(entry.alignment, false));
        else
            Keep(WriteLineEnd());
        containerOpen = false;
    } else {
        const bool lastBlock = &entry == lastLeaf_;
        const bool endsInBreak =
            (end > start && text_[end - 1] == kMarkParagraph) || endAsBreak_;
        if ((kind == kBlockNormal && !endsInBreak) || (lastBlock && tag != kTokPre)) {
            Keep(WriteLineEnd());
        } else {
            Keep(WriteTag(tag, false, true, false));
            prevClosed_ = true;
        }
    }
    if (containerOpen) Keep(WriteAlignContainer(entry.alignment, false));
    prevKind_ = kind;
    prevAlign_ = entry.alignment;
    block_ = nullptr;
    return failure_;
}

bool cHtmlWriter::PieceWritesNothing(std::uint32_t at, std::uint32_t pieceEnd,
                                     std::uint32_t blockEnd) const {
    if (pieceEnd != at + 1 || pieceEnd != blockEnd) return false;
    const unsigned char c = text_[at];
    if (c == kMarkParagraph) return true;
    if (c != kMarkLineBreak) return false;
    return !FinalBreakWritten(at);
}

// The reader takes a line break at the end of a block for its end, unless
// another comes before it or the block is PRE: then it is written. The last
// item of the text is closed by a paragraph break that swallows one, and is
// then dropped: there every line break is written.
bool cHtmlWriter::FinalBreakWritten(std::uint32_t at) const {
    if (!block_) return false;
    return blockKind_ == kBlockPreformatted || (at > 0 && text_[at - 1] == kMarkLineBreak) ||
           LastItemOfText();
}

bool cHtmlWriter::LastItemOfText() const {
    return block_ == lastLeaf_ &&
           (blockKind_ == kBlockListItem || blockKind_ == kBlockDefinition);
}

ResultCode cHtmlWriter::WriteBlockRuns(std::uint32_t start, std::uint32_t end, bool inPre) {
    std::uint32_t at = start;
    while (at < end && failure_ == kNoErr) {
        std::uint32_t runEnd = 0;
        const cRunObject* object = RunObjectAt(at, &runEnd);
        if (!object || runEnd <= at) break;
        const std::uint32_t pieceEnd = std::min(runEnd, end);
        currentRun_ = object;
        runEnd_ = runEnd;
        // Whatever cannot sit inside a link closes it, and with it the
        // styles and FONT opened inside, so that the tags nest.
        if (!(object->GetFlags() & kRunHasLink) && writtenLink_) Keep(CloseFontAndLink());
        if (object->IsStyle() && PieceWritesNothing(at, pieceEnd, end)) {
            // Only the mark that ends the block: tags opened for it would
            // stay empty, and are not read back.
        } else if (object->IsStyle()) {
            const auto* style = static_cast<const cTextStyle*>(object);
            wantedLink_ = style->GetLink();
            wanted_.bits = style->Bits();
            wanted_.size = style->Size();
            wanted_.color = wantedLink_ ? kUnsetColor : style->Color();
            wanted_.extras = style->IsScriptText() ? nullptr : style->ExtraAttrs();
            if (WriteStyleTransition() != kNoErr) break;
            Keep(WriteTextRun(at, pieceEnd - at, inPre));
        } else {
            const FourCC kind = object->GetKind();
            // A raw tag carrying a link (an IMG kept raw) is written inside
            // it, as an image is.
            if (kind != kKindImage && kind != kKindAnchor && !(object->GetFlags() & kRunHasLink))
                Keep(CloseFontAndLink());
            Keep(WriteElement(object, inPre));
        }
        at = pieceEnd;
    }
    Keep(CloseFontAndLink());
    currentRun_ = nullptr;
    return failure_;
}

ResultCode cHtmlWriter::WriteStyleTransition() {
    const bool linkChanged = !LinksEqual(wantedLink_, writtenLink_);
    const bool fontChanged = wanted_.size != written_.size || !(wanted_.color == written_.color) ||
                             !AttrListsEqual(wanted_.extras, written_.extras) || linkChanged;
    const std::uint32_t wantedBits = wanted_.bits & kStyleTagMask;
    const std::uint32_t writtenBits = written_.bits & kStyleTagMask;
    std::uint32_t toOpen = wantedBits & ~writtenBits;
    const std::uint32_t toClose = writtenBits & ~wantedBits;
    std::vector<int> reopen; // style indices, in the order to open
    if (fontChanged) {
        while (!styleStack_.empty()) {
            if (WriteStyleTag(styleStack_.back(), false) != kNoErr) return failure_;
            styleStack_.pop_back();
        }
        for (int bit = 30; bit >= 12; --bit)
            if (wantedBits & (1u << bit)) reopen.push_back(bit - 12);
        toOpen = 0;
    } else if (toClose) {
        std::size_t deepest = styleStack_.size();
        for (std::size_t i = 0; i < styleStack_.size(); ++i) {
            if (toClose & (1u << (styleStack_[i] + 12))) {
                deepest = i;
                break;
            }
        }
        std::vector<int> above;
        while (styleStack_.size() > deepest) {
            const int index = styleStack_.back();
            if (WriteStyleTag(index, false) != kNoErr) return failure_;
            styleStack_.pop_back();
            if (!(toClose & (1u << (index + 12)))) above.push_back(index);
        }
        reopen.assign(above.rbegin(), above.rend());
    }
    const cStyleState old = written_;
    const cLinkRef* oldLink = writtenLink_;
    written_ = wanted_;
    writtenLink_ = wantedLink_;
    if (fontChanged && old.HasFont() && WriteTag(kTokFont, false, false, false) != kNoErr)
        return failure_;
    if (linkChanged && oldLink && WriteTag(kTokA, false, false, false) != kNoErr)
        return failure_;
    if (linkChanged && wantedLink_) {
        if (WriteTagOpen(kTokA, false) != kNoErr ||
            WriteUrlAttr("HREF", wantedLink_, true) != kNoErr ||
            WriteExtraAttrs(wantedLink_->GetExtraAttrs()) != kNoErr ||
            WriteToken(kTokClose, false, false) != kNoErr)
            return failure_;
    }
    if (fontChanged && wanted_.HasFont()) {
        if (WriteTagOpen(kTokFont, false) != kNoErr) return failure_;
        if (wanted_.size != 0 && WriteNumAttr("SIZE", wanted_.size, false) != kNoErr)
            return failure_;
        if (!wanted_.color.IsUnset()) {
            Str255 hex;
            FormatColorHex(wanted_.color, hex);
            if (WriteAttrN("COLOR", reinterpret_cast<const char*>(hex + 1), hex[0]) != kNoErr)
                return failure_;
        }
        if (WriteExtraAttrs(wanted_.extras) != kNoErr ||
            WriteToken(kTokClose, false, false) != kNoErr)
            return failure_;
    }
    for (int index : reopen) {
        if (WriteStyleTag(index, true) != kNoErr) return failure_;
        styleStack_.push_back(index);
    }
    for (int bit = 12; bit <= 30; ++bit) {
        if (!(toOpen & (1u << bit))) continue;
        if (WriteStyleTag(bit - 12, true) != kNoErr) return failure_;
        styleStack_.push_back(bit - 12);
    }
    return failure_;
}

ResultCode cHtmlWriter::CloseFontAndLink() {
    while (!styleStack_.empty() && failure_ == kNoErr) {
        Keep(WriteStyleTag(styleStack_.back(), false));
        styleStack_.pop_back();
    }
    if (written_.HasFont()) Keep(WriteTag(kTokFont, false, false, false));
    if (writtenLink_) Keep(WriteTag(kTokA, false, false, false));
    written_ = cStyleState{};
    wanted_ = cStyleState{};
    writtenLink_ = nullptr;
    wantedLink_ = nullptr;
    inScript_ = 0;
    return failure_;
}

namespace {

// How text bytes go out: 0 as they are, 1 never in a plain piece (marks and
// control bytes, "&", "<", ">", '"'), 2 the blank (a line may end there),
// 3 the bytes from 160 up (references unless the page keeps them raw).
constexpr auto kWriteClass = [] {
    struct Table {
        std::uint8_t at[256];
        constexpr std::uint8_t operator[](unsigned char c) const { return at[c]; }
    } t{};
    for (int c = 0; c < 256; ++c)
        t.at[c] = c < 32 ? 1 : c >= 160 ? 3 : 0;
    t.at[static_cast<unsigned char>('&')] = 1;
    t.at[static_cast<unsigned char>('<')] = 1;
    t.at[static_cast<unsigned char>('>')] = 1;
    t.at[static_cast<unsigned char>('"')] = 1;
    t.at[static_cast<unsigned char>(' ')] = 2;
    return t;
}();

} // namespace

ResultCode cHtmlWriter::WriteTextRun(std::uint32_t offset, std::uint32_t length, bool inPre) {
    const unsigned char* bytes = text_ + offset;
    if (inScript_) return WriteBytes(bytes, static_cast<std::int32_t>(length));

    for (std::uint32_t i = 0; i < length && failure_ == kNoErr; ++i) {
        // Ordinary bytes go out in one piece.
        std::uint32_t j = i;
        while (j < length) {
            const unsigned char c = bytes[j];
            const std::uint8_t kind = kWriteClass[c];
            if (kind == 0) {
                ++j;
                continue;
            }
            if (kind == 1 || (kind == 3 && !rawHighBytes_)) break;
            if (kind == 2) {
                if (!inPre && column_ + static_cast<std::int32_t>(j - i) >= 110) break;
                if (offset + j + 1 < blockEnd_ && text_[offset + j + 1] == kElementByte) break;
            }
            ++j;
        }
        if (j > i) {
            Keep(WriteBytes(bytes + i, static_cast<std::int32_t>(j - i)));
            i = j - 1;
            continue;
        }
        const std::uint32_t at = offset + i;
        const unsigned char b = bytes[i];
        const bool lastOfBlock = at + 1 == blockEnd_;
        switch (b) {
        case kMarkLineBreak: {
            if (lastOfBlock && !FinalBreakWritten(at)) break;
            if (inPre) {
                Keep(WriteLineEnd());
                break;
            }
            Keep(WriteTag(kTokBr, true, true, false));
            Keep(WriteIndent());
            // A paragraph break read after a line break takes its place:
            // one more is written for it.
            const bool swallowed = (at + 2 == blockEnd_ && text_[at + 1] == kMarkParagraph) ||
                                   (lastOfBlock && LastItemOfText());
            if (swallowed) {
                Keep(WriteTag(kTokBr, true, true, false));
                Keep(WriteIndent());
            }
            break;
        }
        case kMarkBreakClearLeft:
        case kMarkBreakClearRight:
        case kMarkBreakClearAll: {
            static constexpr const char* kClear[3] = {"\"left\"", "\"right\"", "\"all\""};
            Keep(WriteTagOpen(kTokBr, false));
            Keep(WriteString(" clear = ", false, false));
            Keep(WriteString(kClear[b - kMarkBreakClearLeft], false, false));
            Keep(WriteToken(kTokClose, true, false));
            Keep(WriteIndent());
            break;
        }
        case kMarkParagraph:
            if (!lastOfBlock)
                Keep(WriteBlockTransition(at, at + 1 == runEnd_, at > 0 ? text_[at - 1] : 0));
            break;
        case kMarkBareLineEnd:
            Keep(WriteLineEnd());
            break;
        case 10:
        case 1:
            break;
        default:
            if (b < 32) {
                Keep(WriteChar(b));
            } else if (b == ' ' && BlankBeforeOwnLine(at, inPre)) {
                // Dropped by the reader with the line end written after it.
            } else if (b == ' ' && column_ >= 110 && !inPre) {
                Keep(WriteLineEnd());
                Keep(WriteIndent());
            } else {
                const std::uint32_t pieceEnd = std::min(runEnd_, blockEnd_);
                const std::int32_t rest = static_cast<std::int32_t>(pieceEnd - at - 1);
                // A block ends with a line end or a tag, which no reference
                // can run into (in simple text the next block may follow).
                const bool closed =
                    pieceEnd == blockEnd_ || PieceWritesNothing(pieceEnd, pieceEnd + 1, blockEnd_);
                Keep(WriteEscapedChar(b, bytes + i + 1, rest, closed && !simpleText_));
            }
            break;
        }
    }
    return failure_;
}

ResultCode cHtmlWriter::WriteBlockTransition(std::uint32_t offset, bool lastInRun,
                                             unsigned char previous) {
    if (!block_) return failure_;
    const std::int32_t kind = blockKind_;
    int closeTag = -1;
    int openTag = -1;
    if (kind == kBlockContinuation || kind == kBlockListItem || kind == kBlockDefinition) {
        // A further paragraph inside an item: only the new one is tagged.
        openTag = kTokP;
    } else if ((kind >= kBlockNormal && kind <= kBlockAddress) || kind == kBlockRawTag ||
               kind == kBlockTerm) {
        closeTag = openTag = TagForKind(kind);
    } else {
        return failure_;
    }
    (void)offset;
    if (simpleText_) {
        Keep(WriteTag(kTokBr, true, true, false));
        return WriteTag(kTokBr, true, true, false);
    }
    const bool inPre = kind == kBlockPreformatted;
    if (previous == kMarkParagraph && (kind <= kBlockPreformatted || kind == kBlockRawTag)) {
        if (inPre) return WriteLineEnd();
        return WriteTag(kTokBr, true, true, true);
    }
    if (kind == kBlockAddress) {
        Keep(WriteTag(kTokBr, true, true, false));
        return WriteTag(kTokBr, true, true, false);
    }
    const cStyleState keep = wanted_;
    const cLinkRef* keepLink = wantedLink_;
    Keep(CloseFontAndLink());
    if (closeTag >= 0) Keep(WriteTag(closeTag, false, false, false));
    Keep(WriteLineEnd());
    Keep(WriteLineEnd());
    Keep(WriteBlockStartTag(*block_, openTag, blockAlignByContainer_));
    if (inPre && offset + 1 < blockEnd_ && text_[offset + 1] == kMarkLineBreak) Keep(WriteLineEnd());
    if (!lastInRun && failure_ == kNoErr) {
        wanted_ = keep;
        wantedLink_ = keepLink;
        Keep(WriteStyleTransition());
    }
    return failure_;
}
