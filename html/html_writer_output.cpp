// Byte output of cHtmlWriter: the buffer, tokens and tags, escaping, and
// attributes.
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

// Output

ResultCode cHtmlWriter::Flush() {
    // An earlier error is returned unchanged: failure_ is tested here and in Put before anything
    // is written, so a caller may make several calls and look at the result late.
    if (failure_ != kNoErr) return failure_;
    // A writer with a sink_ holds no bytes of its own, since Put hands them straight on, so there
    // is nothing to flush.
    if (sink_) return kNoErr;
    if (!buffer_) {
        // The buffer is made on first use, and the nothrow form turns a lack of memory into a
        // stored error code instead of an exception. Put counts on this step when it calls Flush
        // with no buffer yet.
        buffer_.reset(new (std::nothrow) unsigned char[kBufferSize]);
        if (!buffer_) return failure_ = kMemFullErr;
    }
    if (buffered_ == 0) return kNoErr;
    failure_ = stream_->Write(buffer_.get(), buffered_);
    buffered_ = 0;
    return failure_;
}

// Bytes gather in buffer_ until the next piece no longer fits. With 10 bytes free, a piece of 30
// first flushes what is held and is then copied to the start of the buffer. A count of zero or
// less writes nothing and is no error.
ResultCode cHtmlWriter::Put(const void* bytes, std::int32_t count) {
    if (failure_ != kNoErr) return failure_;
    if (count <= 0) return kNoErr;
    // The sink's result is stored here as well, so an error in the outer writer also stops this
    // one.
    if (sink_) return failure_ = sink_->Put(bytes, count);
    if (!buffer_ && Flush() != kNoErr) return failure_;
    if (buffered_ + count > kBufferSize) {
        if (Flush() != kNoErr) return failure_;
        // After the flush the buffer is empty, so a piece as large as the whole buffer or larger
        // can go straight to the stream without overtaking earlier bytes.
        if (count >= kBufferSize) {
            failure_ = stream_->Write(bytes, count);
            return failure_;
        }
    }
    std::memcpy(buffer_.get() + buffered_, bytes, static_cast<std::size_t>(count));
    buffered_ += count;
    return kNoErr;
}

ResultCode cHtmlWriter::WriteLineEnd() {
    // The line length tests against 110 in WriteAttrN and WriteTextRun depend on this restart.
    column_ = 0;
    if (crOnly_) return PutByte(13);
    return Put(lineSep_, lineSepLength_);
}

ResultCode cHtmlWriter::WriteIndent() {
    // depth_ wins over blockquoteLevel_, and the two are not added: depth 3 at quote level 2 gives
    // three tabs. The tabs bypass WriteChar, so column_ does not count them.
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
    // column_ counts bytes written, not characters shown: a five-byte reference moves it by five.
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
    // An index outside kTokens is refused before the array is read. This error is returned without
    // being stored in failure_.
    if (n < 0 || n >= kTokenCount) return kParamErr;
    return WriteString(kTokens[n], lineEnd, indent);
}

// Forgetting the names noted for the previous tag keeps WriteExtraAttrs from dropping an attribute
// just because an earlier tag had it.
void cHtmlWriter::BeginTag() { tagNameCount_ = 0; }

// The tag stays open after its name: the caller adds the attributes and then writes kTokClose
// itself.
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
    // Browsers show a header cell in bold anyway, so the tag is left out. Opening and closing are
    // skipped alike, which keeps the output balanced although WriteStyleTransition still stacks
    // the index.
    if (mode_ == kWriteHeaderCell && index == kBoldStyleIndex) return failure_;
    // WriteTextRun reads inScript_ to send script text out unescaped.
    inScript_ = opening && index == kScriptStyleIndex;
    BeginTag();
    if (WriteChar('<') != kNoErr) return failure_;
    if (!opening && WriteChar('/') != kNoErr) return failure_;
    if (WriteString(kStyleTags[index], false, false) != kNoErr) return failure_;
    // A script's attributes go on its own tag and come from currentRun_. WriteBlockRuns leaves
    // them out of wanted_.extras, so no FONT tag repeats them.
    if (opening && index == kScriptStyleIndex && currentRun_ &&
        WriteExtraAttrs(currentRun_->ExtraAttrs()) != kNoErr)
        return failure_;
    return WriteChar('>');
}

// Escaping

bool cHtmlWriter::AmpersandStaysPlain(const unsigned char* following, std::int32_t available,
                                      bool endClosed) const {
    // With no following byte to look at, endClosed decides: true means that whatever is written
    // next cannot turn the ampersand into a reference.
    if (!following || available <= 0) return endClosed;
    const unsigned char next = following[0];
    if (next != '#' && !IsAsciiAlnum(next)) {
        // A byte the writer drops might let the next output bytes extend it.
        return next != 10 && next != 1;
    }
    // A reference the reader could not decode ("&alpha;", "&#x263A;") was
    // kept as text: it goes back as it came, for the browsers that know it.
    std::int32_t i = 1;
    // The scan starts behind the first byte and steps over an x. For "#x263A;" it stops at the
    // semicolon, index 6, and DecodeEntity gets 7 bytes.
    if (next == '#' && i < available && (following[i] == 'x' || following[i] == 'X')) ++i;
    while (i < available && IsAsciiAlnum(following[i])) ++i;
    // At least two bytes must precede the semicolon, so "a;" and "#;" are not complete. A name
    // that runs to the end of the available bytes is not complete either, and its ampersand is
    // escaped.
    const bool complete = i > 1 && i < available && following[i] == ';';
    if (complete && DecodeEntity(reinterpret_cast<const char*>(following),
                                 static_cast<std::size_t>(i + 1), nullptr) == 0)
        return true;
    // Anything else before a name character would read as a reference in
    // browsers that know more names than we do ("&copyright" shows as a
    // copyright sign), and is no valid text either.
    return false;
}

// A byte without an entry in entityNames_ is written by number: 173 becomes an ampersand, a number
// sign, the digits 173 and a semicolon. Three digits are the most a byte needs.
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
        // The limit matches class 3 of kWriteClass. Bytes from 128 to 159 go out as they are,
        // whatever rawHighBytes_ says.
        if (byte >= 160 && !rawHighBytes_) return WriteEntity(byte);
        return WriteChar(byte);
    }
}

ResultCode cHtmlWriter::WriteText(const unsigned char* bytes, std::int32_t count, bool escape) {
    if (!escape) return WriteBytes(bytes, count);
    // Such text is followed by a tag, which no reference can run into.
    for (std::int32_t i = 0; i < count && failure_ == kNoErr; ++i) {
        if (bytes[i] == '&') {
            // The look-ahead covers the rest of this text. In "AT&T" the ampersand at index 2 has
            // one byte after it, a name character with no semicolon, so it is escaped.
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
    // Just the pointer is kept, so the name must outlive the tag being written.
    if (noteNames_ && tagNameCount_ < kMaxTagNames) tagNames_[tagNameCount_++] = name;
}

// The quote is picked so that the value can go out unchanged: double quotes if it contains none,
// else single ones if it contains none of those. An empty value gives a pair of double quotes.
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
        // Reached when the value has both kinds of quote and cannot stand bare, for instance
        // because of a blank. Double quotes inside become references so that they do not end the
        // value early.
        if (value[i] == '"') {
            if (WriteBytes("&quot;", 6) != kNoErr) return failure_;
        } else if (WriteChar(static_cast<unsigned char>(value[i])) != kNoErr) {
            return failure_;
        }
    }
    return WriteChar('"');
}

ResultCode cHtmlWriter::WriteAttrN(const char* name, const char* value, std::int32_t count) {
    // In a long tag the line end takes the place of the blank that separates attributes.
    if (column_ >= 110) {
        if (WriteLineEnd() != kNoErr || WriteIndent() != kNoErr) return failure_;
    } else if (WriteChar(' ') != kNoErr) {
        return failure_;
    }
    NoteAttrName(name);
    if (WriteString(name, false, false) != kNoErr) return failure_;
    // A null value writes the name alone, while an empty one still gets an equals sign and quotes.
    if (!value) return failure_;
    if (WriteChar('=') != kNoErr) return failure_;
    return WriteQuotedValue(value, count);
}

ResultCode cHtmlWriter::WriteAttr(const char* name, const char* value) {
    return WriteAttrN(name, value, value ? static_cast<std::int32_t>(std::strlen(value)) : 0);
}

ResultCode cHtmlWriter::WriteNumAttr(const char* name, std::int32_t number, bool percent) {
    char digits[16];
    // The longest number, -2147483648, takes 11 characters. The last byte of the array is held
    // back so that the percent sign has room.
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits - 1, number);
    (void)ec;
    if (percent) *end++ = '%';
    return WriteAttrN(name, digits, static_cast<std::int32_t>(end - digits));
}

// Writes the attributes kept from the page that the writer has not already put on this tag itself.
// It has to come after the writer's own attributes, because it compares against the names they
// left in tagNames_.
ResultCode cHtmlWriter::WriteExtraAttrs(const cAttrList* list) {
    if (!list) return failure_;
    for (std::int32_t i = 0; i < list->Count(); ++i) {
        const char* name = nullptr;
        const char* value = nullptr;
        if (!list->Get(i, &name, &value) || !name || !name[0]) continue;
        // Names longer than 255 bytes are cut, and the comparison uses the cut length too.
        const std::int32_t nameLength =
            static_cast<std::int32_t>(std::min<std::size_t>(std::strlen(name), 255));
        bool seen = false;
        for (int k = 0; k < tagNameCount_ && !seen; ++k)
            seen = EqualsIgnoringCase(name, nameLength, tagNames_[k],
                                      static_cast<std::int32_t>(std::strlen(tagNames_[k])));
        if (seen) continue;
        const std::string cut(name, static_cast<std::size_t>(nameLength));
        // The name lives in a local string that dies with this pass, so its pointer must not reach
        // tagNames_.
        noteNames_ = false;
        Keep(WriteAttr(cut.c_str(), value));
        noteNames_ = true;
        if (failure_ != kNoErr) return failure_;
    }
    return failure_;
}

ResultCode cHtmlWriter::WriteUrlAttr(const char* name, const cLinkRef* link, bool requireUrl) {
    if (!link) return failure_;
    // For a caller that requires a URL, a link without one writes no target either.
    if (requireUrl && !link->URL()) return failure_;
    const char* url = link->URL();
    if (documentPath_ && url) {
        // Only the URL's text decides the relative one (its target and
        // attributes are written from the link itself).
        const cRelativeUrl* known = nullptr;
        // An empty URL matches no entry, so it is made relative anew each time.
        const std::size_t urlLength = std::strlen(url);
        for (const cRelativeUrl& entry : relativeCache_)
            if (entry.url.size() == urlLength && urlLength > 0 &&
                std::memcmp(entry.url.data(), url, urlLength) == 0)
                known = &entry;
        if (!known) {
            cLinkRef relative;
            const ResultCode r = MakeRelativeLink(*link, &relative);
            if (r != kNoErr) {
                if (failure_ == kNoErr) failure_ = r;
                return failure_;
            }
            cRelativeUrl& slot = relativeCache_[relativeCacheNext_];
            // Slots are filled in a ring, so a new URL replaces the one stored longest ago.
            relativeCacheNext_ = (relativeCacheNext_ + 1) % kRelativeCacheSize;
            slot.url = url;
            slot.hasRelative = relative.URL() != nullptr;
            slot.relative = slot.hasRelative ? relative.URL() : "";
            known = &slot;
        }
        // A link may have no relative form. The cache remembers that too, and the URL attribute is
        // then left out while the target below is still written.
        url = known->hasRelative ? known->relative.c_str() : nullptr;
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
        // The frame name is a Pascal string: its first byte is the length and the text starts
        // behind it.
        if (const unsigned char* frame = link->GetTargetName())
            return WriteAttrN("target", reinterpret_cast<const char*>(frame + 1), frame[0]);
        return failure_;
    default:
        return failure_;
    }
}
