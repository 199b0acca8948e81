// The form fields of the text-level parser: TEXTAREA with its text, INPUT by
// TYPE, and SELECT with its OPTIONs (also an OPTION met outside any SELECT).
#include <cstring>
#include <new>

#include "elements/form_fields.h"
#include "elements/image_element.h"
#include "elements/tag_holders.h"
#include "html/content_parsers.h"
#include "html/entities.h"
#include "html/tag_vocabulary.h"
#include "toolbox/ascii.h"
#include "toolbox/memory.h"
#include "toolbox/text_compare.h"

namespace {

constexpr std::int32_t kMaxOptionText = 254;
constexpr char kLineBreak = 13;

// The "<" of the first "</TEXTAREA" (any case) from `from`; null when none.
const char* FindTextAreaEnd(const char* from, const char* end) {
    static const char kName[] = "textarea";
    const std::int32_t n = sizeof kName - 1;
    // A match needs ten bytes, "<", "/" and the eight letters; both length tests keep the
    // comparison inside the text.
    for (const char* p = from; p + 2 + n <= end; ++p) {
        p = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(end - p)));
        if (!p || p + 2 + n > end) return nullptr;
        if (p[1] != '/' || !EqualsIgnoringCase(p + 2, n, kName, n)) continue;
        const char* after = p + 2 + n;
        // A letter or digit here means a longer tag name, such as "textareas", and the search goes
        // on.
        if (after < end && IsAsciiAlnum(static_cast<unsigned char>(*after))) continue;
        return p;
    }
    return nullptr;
}

// The text-area content between `from` and `to` as the field keeps it:
// references decoded, every line end (CR LF, CR, LF) one line break.
char* CollectAreaText(const char* from, const char* to, std::int32_t* length) {
    *length = 0;
    // The input length is always enough: a line end of one or two bytes becomes one, and a decoded
    // reference takes at least two bytes and gives one. CR LF followed by "a" is three bytes in
    // and two out. A null block for empty input is no failure.
    auto* block = static_cast<char*>(NewSizedBlock(static_cast<std::uint32_t>(to - from)));
    if (!block && to > from) return nullptr;
    std::int32_t n = 0;
    for (const char* p = from; p < to;) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '\r') {
            block[n++] = kLineBreak;
            p += (p + 1 < to && p[1] == '\n') ? 2 : 1;
        } else if (c == '\n') {
            block[n++] = kLineBreak;
            ++p;
        } else if (c == '&') {
            std::int32_t consumed = 0;
            const std::int32_t code =
                DecodeEntity(p + 1, static_cast<std::size_t>(to - p - 1), &consumed);
            if (code > 0 && consumed > 0) {
                block[n++] = static_cast<char>(code);
                p += 1 + consumed;
            } else {
                block[n++] = '&';
                ++p;
            }
        } else {
            block[n++] = static_cast<char>(c);
            ++p;
        }
    }
    *length = n;
    if (block) {
        // If the block cannot be resized the larger one is kept; length already holds the true
        // count.
        void* cut = ResizeSizedBlock(block, static_cast<std::uint32_t>(n));
        if (cut) block = static_cast<char*>(cut);
    }
    return block;
}

} // namespace

// The end tag is searched for in the raw bytes rather than by tokens, so other tags inside the
// field stay part of its text.
ResultCode cTextTagParser::ParseTextArea() {
    cTextAreaAttrs attrs(Tok().Cursor(), false);
    if (const ResultCode r = attrs.Parse(); r != kNoErr) return r;
    const char* from = Tok().Position();
    const char* const end = Tok().TextEnd();
    // One line end after the start tag belongs to the tag; more are text.
    if (from < end && *from == '\r') ++from;
    // Tested after the CR, so that CR LF goes as one line end; a lone LF is dropped here too.
    if (from < end && *from == '\n') ++from;
    const char* close = FindTextAreaEnd(from, end);
    const char* to = close;
    if (!close) {
        // Without an end tag the text ends at the first tag, and what follows
        // is page content again.
        to = static_cast<const char*>(std::memchr(from, '<', static_cast<std::size_t>(end - from)));
        if (!to) to = end;
    }
    std::int32_t length = 0;
    char* text = CollectAreaText(from, to, &length);
    if (!text && to > from) return kMemFullErr;
    if (close) {
        Tok().SetPosition(close);
        // Reads the end tag's name, so that there is a current tag for SkipWhole to finish.
        Tok().NextToken();
        SkipWhole();
    } else {
        Tok().SetPosition(to);
    }
    // The block is lent to attrs for SetFromAttrs and freed right after it on success and failure
    // alike, so the element must not keep this pointer.
    attrs.text = text;
    ResultCode r = kNoErr;
    cTextAreaElement* area = nullptr;
    if (AllocationAllowed()) area = new (std::nothrow) cTextAreaElement(&Builder().Writer().Engine());
    if (!area) r = kMemFullErr;
    if (r == kNoErr) r = area->SetFromAttrs(attrs);
    if (text) FreeSizedBlock(text);
    attrs.text = nullptr;
    if (r != kNoErr) {
        if (area) area->Release();
        return r;
    }
    return Builder().InsertObject(area);
}

ResultCode cTextTagParser::ParseInput() {
    const char* lt = Tok().TokenStart();
    cInputAttrs attrs(Tok().Cursor(), false);
    if (const ResultCode r = attrs.Parse(); r != kNoErr) return r;
    if (attrs.fieldType == -1) {
        // A TYPE the program does not model is kept as it was written.
        const char* gt = Tok().Position();
        // Drops the closing ">", which a tag cut off by the end of the text may lack. For an INPUT
        // tag holding just TYPE=x, the 12 characters "INPUT TYPE=x" are kept.
        if (gt > lt + 1 && gt[-1] == '>') --gt;
        const auto length = static_cast<std::int32_t>(gt - (lt + 1));
        auto* text = static_cast<char*>(NewSizedBlock(static_cast<std::uint32_t>(length)));
        if (!text) return kMemFullErr;
        std::memcpy(text, lt + 1, static_cast<std::size_t>(length));
        cEmbeddedElement* raw = nullptr;
        if (const ResultCode r = Builder().Writer().MakeRawHtml(text, length, false, false, &raw);
            r != kNoErr) {
            // The block is freed here on failure; after success it is left to the raw element.
            FreeSizedBlock(text);
            return r;
        }
        return raw ? Builder().InsertObject(raw) : kNoErr;
    }
    if (attrs.fieldType == kFieldImage) {
        cImageElement* image = nullptr;
        if (const ResultCode r = Builder().Writer().MakeImage(
                attrs, Path(), Builder().CurrentLink(), &image, true, attrs.name.text,
                attrs.name.length);
            r != kNoErr)
            return r;
        return image ? Builder().InsertObject(image) : kNoErr;
    }
    ResultCode r = kNoErr;
    cEmbeddedElement* field = MakeInputField(attrs, &Builder().Writer().Engine(), &r);
    if (r != kNoErr) return r;
    return field ? Builder().InsertObject(field) : kNoErr;
}

// Gathers the text up to the next OPTION tag, the end tag of SELECT or the end of the text, and
// puts that token back for ParseSelect. Other tags in between are skipped but the text inside them
// is kept.
ResultCode cTextTagParser::ReadOption(cSelectElement* select, cOptionAttrs& attrs) {
    char text[kMaxOptionText];
    std::int32_t n = 0;
    bool blank = false;
    auto add = [&](unsigned char c) {
        // Bytes past the limit are dropped while reading goes on, so the tokenizer still ends at
        // the right tag.
        if (n < kMaxOptionText) text[n++] = static_cast<char>(c);
    };
    for (;;) {
        const std::int32_t t = Tok().NextToken();
        if (t == kTokenChar) {
            // A run of white space is written as one blank when the next character comes, so
            // "Dark", a line end, three spaces and "red" give "Dark red". A leading run also
            // leaves one blank.
            if (blank) add(' ');
            blank = false;
            if (Tok().ReferenceCodePoint() >= 0) {
                unsigned char bytes[3];
                const std::int32_t count = EncodeUtf8(Tok().ReferenceCodePoint(), bytes);
                for (std::int32_t i = 0; i < count; ++i)
                    add(bytes[i]);
            } else {
                add(static_cast<unsigned char>(Tok().CurrentChar()));
            }
        } else if (t == kTokenSpace) {
            blank = true;
        } else if (t == kTokenEnd || t == kTagOPTION || (t == kTagSELECT && IsEnd())) {
            Unread();
            break;
        } else {
            SkipWhole();
        }
    }
    if (blank) add(' ');
    // An empty option is one blank, so that it stays an option of its own.
    if (n == 0) add(' ');
    return select->AddOption(text, n, attrs);
}

ResultCode cTextTagParser::ParseSelect(std::int32_t tag) {
    // For a stray OPTION the select gets no cursor, which leaves the tag's attributes unread for
    // the cOptionAttrs below.
    cSelectAttrs attrs(tag == kTagSELECT ? Tok().Cursor() : nullptr, false);
    if (tag == kTagSELECT)
        if (const ResultCode r = attrs.Parse(); r != kNoErr) return r;
    if (!AllocationAllowed()) return kMemFullErr;
    auto* select = new (std::nothrow) cSelectElement(&Builder().Writer().Engine());
    if (!select) return kMemFullErr;
    ResultCode r = select->SetFromAttrs(attrs);
    if (r == kNoErr && tag == kTagOPTION) {
        // A stray OPTION opens the list its text is the first option of.
        cOptionAttrs option(Tok().Cursor(), false);
        r = option.Parse();
        if (r == kNoErr) r = ReadOption(select, option);
    }
    while (r == kNoErr) {
        const std::int32_t t = NextNonSpace();
        if (t == kTagSELECT && IsEnd()) {
            SkipWhole();
            break;
        }
        if (t == kTokenEnd) {
            Unread();
            break;
        }
        if (t == kTagOPTION && IsEnd()) {
            SkipWhole();
        } else if (t == kTagOPTION) {
            cOptionAttrs option(Tok().Cursor(), false);
            r = option.Parse();
            if (r == kNoErr) r = ReadOption(select, option);
        } else if (t == kTokenChar) {
            // Text outside an OPTION becomes an option without attributes. Its first character is
            // put back because ReadOption starts by reading a token.
            Unread();
            cOptionAttrs option(nullptr, false);
            r = ReadOption(select, option);
        } else if (t == kTokenUnknown || (Category() & kCatComment)) {
            // The list is inserted after the loop, so a comment kept here comes before it in the
            // text.
            r = RawTag(false);
        } else {
            SkipWhole();
        }
    }
    // The list is not in the text yet, so nothing else would release it.
    if (r != kNoErr) {
        select->Release();
        return r;
    }
    return Builder().InsertObject(select);
}
