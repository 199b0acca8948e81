/*
 * Builds the text, styles and blocks of a page from its tokens by recursive descent. A parser
 * loops over NextNonSpace, acts on the tags it knows, gives others to a child through RunChild,
 * and stops at a tag that belongs further out. Tokens change hands through Unread: what a parser
 * puts back is what its child or caller reads next. An implied Parse has no start tag of its own
 * and reads no attributes. Tokenizer and builder are shared, so the reading position and nesting
 * depth carry over between levels, and an error ends the loops.
 */
#include "html/content_parsers.h"

#include <cstring>
#include <new>

#include "elements/image_map.h"
#include "elements/tag_holders.h"
#include "html/html_reader.h"
#include "html/tag_vocabulary.h"
#include "toolbox/ascii.h"
#include "toolbox/memory.h"
#include "toolbox/text_compare.h"

namespace {

// Relies on the heading constants being consecutive, from kTagH1 up to kTagH6.
bool IsHeading(std::int32_t t) { return t >= kTagH1 && t <= kTagH6; }
bool IsList(std::int32_t t) { return t == kTagUL || t == kTagOL; }

// The ">" that closes the first "</name" at or after `from`; null when none.
const char* FindClosingTag(const cHtmlTokenizer& tokenizer, const char* from, const char* name,
                           std::int32_t nameLength) {
    const char* const end = tokenizer.TextEnd();
    // The bound leaves room for "</" and the whole name, so the comparison below stays inside the
    // text.
    for (const char* p = from; p + 2 + nameLength <= end; ++p) {
        if (p[0] != '<' || p[1] != '/') continue;
        if (!EqualsIgnoringCase(p + 2, nameLength, name, nameLength)) continue;
        const char* after = p + 2 + nameLength;
        // A longer name that merely begins alike does not count: "</TITLES>" does not close TITLE.
        if (after < end && IsAsciiAlnum(static_cast<unsigned char>(*after))) continue;
        const char* close = tokenizer.FindTagEnd(after);
        return close < end ? close : nullptr;
    }
    return nullptr;
}

bool NameIs(const char* name, std::int32_t length, const char* what) {
    return EqualsIgnoringCase(name, length, what, static_cast<std::int32_t>(std::strlen(what)));
}

// Tags whose whole element, from the start tag through the end tag, is kept
// as one raw item: their content is not page text (literal text, a style
// sheet, a later title).
bool IsVerbatimTag(const char* name, std::int32_t length) {
    static const char* const kNames[] = {"STYLE", "XMP", "LISTING", "TITLE"};
    for (const char* n : kNames)
        if (NameIs(name, length, n)) return true;
    return false;
}

// PLAINTEXT has no end tag: everything after it is literal text. The end
// tags and line ends that close the page after it are left out, so that
// what the page is written with after it is not taken in again.
const char* PlainTextEnd(const char* from, const char* end) {
    // Works backwards, dropping white space and then one end tag per round. For "abc", a line end,
    // "</BODY>" and "</HTML>", it drops "</HTML>", then "</BODY>", then the line end, and stops
    // behind "abc". White space at the end goes even when no end tag follows it.
    const char* stop = end;
    for (;;) {
        while (stop > from && static_cast<unsigned char>(stop[-1]) <= 32)
            --stop;
        // Four bytes is the shortest end tag, as in "</P>".
        if (stop - from < 4 || stop[-1] != '>') return stop;
        const char* lt = stop - 2;
        while (lt > from && *lt != '<' && *lt != '>')
            --lt;
        if (*lt != '<' || lt[1] != '/') return stop;
        // Only a bare name counts as an end tag. One with a blank or an attribute in it is taken
        // as literal text and stays, as does "</>", which the next test catches.
        for (const char* q = lt + 2; q < stop - 1; ++q)
            if (!IsAsciiAlnum(static_cast<unsigned char>(*q))) return stop;
        if (lt + 2 == stop - 1) return stop;
        stop = lt;
    }
}

// Null means that the block could not be allocated; a negative length is copied as zero bytes.
char* CopyBytes(const char* from, std::int32_t length) {
    if (length < 0) length = 0;
    auto* block = static_cast<char*>(NewSizedBlock(static_cast<std::uint32_t>(length)));
    if (block && length) std::memcpy(block, from, static_cast<std::size_t>(length));
    return block;
}

} // namespace

bool StartsLiteralText(const cHtmlTokenizer& tokenizer) {
    // Only a start tag the tokenizer does not know can qualify. The name is then read from the
    // text itself and compared whole, without moving the tokenizer.
    if (tokenizer.TokenResult() != kTokenUnknown || tokenizer.IsEndTag() ||
        (tokenizer.Category() & kCatComment))
        return false;
    const char* const name = tokenizer.TokenStart() + 1;
    const char* nameEnd = name;
    while (nameEnd < tokenizer.TextEnd() && IsAsciiAlnum(static_cast<unsigned char>(*nameEnd)))
        ++nameEnd;
    const auto length = static_cast<std::int32_t>(nameEnd - name);
    return NameIs(name, length, "XMP") || NameIs(name, length, "LISTING") ||
           NameIs(name, length, "PLAINTEXT");
}

// The copy leaves out the opening "<" and the final ">": "<XMP>a</XMP>" gives the 10 bytes
// "XMP>a</XMP". The tokenizer is moved behind what was copied even when the allocation fails and
// null is returned.
char* CopyRawTagText(cHtmlTokenizer& tokenizer, std::int32_t* length) {
    const char* const lt = tokenizer.TokenStart();
    const char* name = lt + 1;
    if (*name == '/') ++name;
    const char* nameEnd = name;
    while (nameEnd < tokenizer.TextEnd() && IsAsciiAlnum(static_cast<unsigned char>(*nameEnd)))
        ++nameEnd;
    const char* close = tokenizer.FindTagEnd(tokenizer.Position());
    const std::int32_t nameLength = static_cast<std::int32_t>(nameEnd - name);
    if (!tokenizer.IsEndTag() && IsVerbatimTag(name, nameLength) && close < tokenizer.TextEnd()) {
        // Without a matching end tag only the start tag is kept raw, and what follows it is read
        // as usual.
        if (const char* endClose = FindClosingTag(tokenizer, close + 1, name, nameLength))
            close = endClose;
    }
    if (!tokenizer.IsEndTag() && NameIs(name, nameLength, "PLAINTEXT") &&
        close < tokenizer.TextEnd()) {
        // The raw item holds its own ">" and everything after it; the writer
        // adds no ">" of its own (IsRawTextToEnd).
        const char* stop = PlainTextEnd(close + 1, tokenizer.TextEnd());
        *length = static_cast<std::int32_t>(stop - (lt + 1));
        char* block = CopyBytes(lt + 1, *length);
        // The end tags that PlainTextEnd left out are still ahead of the tokenizer and are read
        // next as ordinary tags.
        tokenizer.SetPosition(stop);
        return block;
    }
    *length = static_cast<std::int32_t>(close - (lt + 1));
    char* block = CopyBytes(lt + 1, *length);
    // An unclosed tag runs to the end of the text, where there is no ">" to step over.
    tokenizer.SetPosition(close < tokenizer.TextEnd() ? close + 1 : close);
    return block;
}

// ---------------------------------------------------------------- helpers

std::int32_t cContentParser::NextNonSpace() {
    std::int32_t t;
    do {
        t = tokenizer_.NextToken();
    } while (t == kTokenSpace);
    return t;
}

// Writes one to three bytes, so out needs room for three. Code point 0xE9 gives 0xC3 0xA9: the
// upper bits (3) go into the lead byte and the lower six (0x29) into the second.
std::int32_t EncodeUtf8(std::int32_t codePoint, unsigned char* out) {
    if (codePoint < 0x80) {
        out[0] = static_cast<unsigned char>(codePoint);
        return 1;
    }
    if (codePoint < 0x800) {
        out[0] = static_cast<unsigned char>(0xC0 | (codePoint >> 6));
        out[1] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
        return 2;
    }
    out[0] = static_cast<unsigned char>(0xE0 | (codePoint >> 12));
    out[1] = static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
    return 3;
}

ResultCode cContentParser::AppendReferenceBytes(std::uint8_t* whiteSpaceFlag) {
    const std::int32_t codePoint = tokenizer_.ReferenceCodePoint();
    unsigned char bytes[3];
    const std::int32_t count = EncodeUtf8(codePoint, bytes);
    // The bytes go in one at a time, so an error on a later byte leaves the earlier ones of the
    // same character appended.
    for (std::int32_t i = 0; i < count; ++i)
        if (const ResultCode r = builder_.AppendChar(bytes[i], whiteSpaceFlag); r != kNoErr)
            return r;
    return kNoErr;
}

void cContentParser::SkipSpaces() {
    while (tokenizer_.NextToken() == kTokenSpace) {
    }
    Unread();
}

ResultCode cContentParser::RunChild(cContentParser& child, bool implied, bool ownBlock) {
    // The depth limit is applied only where a child starts from a real tag. An implied child has
    // no tag of its own that could be skipped or kept raw, so it runs even at the limit.
    if (builder_.nesting >= cTextBuilder::kMaxNesting && !implied && Token() > 0) {
        if (IsEnd()) {
            SkipWhole();
            return kNoErr;
        }
        // A text-level tag changes only the style, which needs no parser of
        // its own: kept raw, its tag would be read as a real one next time,
        // and every save would lose another layer.
        if (child.flatAllowed_) {
            // A flat child runs without being counted in nesting.
            child.flat_ = 1;
            return child.Parse(implied);
        }
        return RawTag(ownBlock);
    }
    ++builder_.nesting;
    const ResultCode r = child.Parse(implied);
    // Lowered on failure too, so that the count matches the parsers still running.
    --builder_.nesting;
    return r;
}

// Keeps list tags raw once lists can nest no deeper. rawLists counts the raw lists still open, and
// while it is above zero the item tags stay raw as well. With "<UL><LI>x</UL>" at the limit, UL
// raises it to 1, LI is kept raw, and "</UL>" lowers it to 0 and is itself kept raw. True means
// that the tag was taken, with the outcome in *r.
bool cContentParser::KeepDeepListTag(std::int32_t t, bool end, bool ownBlock, ResultCode* r) {
    const bool list = IsList(t) || t == kTagDL;
    if (!list && t != kTagLI && t != kTagDD && t != kTagDT) return false;
    std::int32_t& open = builder_.rawLists;
    // With no raw list open, only a list start tag that cannot nest is taken here; end tags and
    // item tags are left to the caller.
    if (open == 0 && (!list || end || builder_.Writer().Blocks().CanNestList())) return false;
    if (list) open += end ? -1 : 1;
    *r = RawTag(ownBlock);
    return true;
}

ResultCode cContentParser::RawTag(bool ownBlock) {
    cRawTagParser raw(tokenizer_, path_, builder_, ownBlock);
    return raw.Parse(false);
}

ResultCode cContentParser::Font(bool) {
    cFontAttrs attrs(tokenizer_.Cursor(), static_cast<std::uint8_t>(builder_.BaseFontSize()),
                     false);
    // Parsed before anything is pushed, so a failure here leaves the font records as they were.
    if (const ResultCode r = attrs.Parse(); r != kNoErr) return r;
    // Every FONT pushes a record (an unchanged copy when it gives nothing),
    // so that its end tag pops its own.
    if (const ResultCode r = builder_.PushFont(attrs); r != kNoErr) return r;
    return builder_.StyleOn(kTagFONT);
}

ResultCode cContentParser::BaseFont() {
    cBaseFontAttrs attrs(tokenizer_.Cursor(), false);
    if (const ResultCode r = attrs.Parse(); r != kNoErr) return r;
    builder_.SetBaseFontSize(attrs.size == kNotGivenByte ? -1 : attrs.size);
    return builder_.StyleOn(kTagFONT);
}

// Handles the tags that need no change of block. When *handled comes back false nothing was
// consumed, so the caller may still act on the token or put it back. Callers pass rawOwnBlock to
// say whether a tag kept raw gets a block of its own.
ResultCode cContentParser::InPlace(bool* handled, bool rawOwnBlock) {
    *handled = true;
    switch (Token()) {
    case kTagFONT:
        if (IsEnd()) {
            SkipWhole();
            return builder_.EndTag(kTagFONT);
        }
        return Font(true);
    case kTagBASEFONT:
        if (IsEnd()) {
            SkipWhole();
            return builder_.EndTag(kTagBASEFONT);
        }
        return BaseFont();
    case kTagDIV: {
        if (IsEnd()) {
            // DIV and CENTER push and pop the same alignments, so an end tag of either undoes the
            // latest push, whichever of the two made it.
            builder_.PopAlign();
            SkipWhole();
            return kNoErr;
        }
        cBlockAlignAttrs attrs(tokenizer_.Cursor(), false);
        if (const ResultCode r = attrs.Parse(); r != kNoErr) return r;
        // A DIV without ALIGN pushes the alignment in force, so that its end
        // tag pops its own.
        return builder_.PushAlign(attrs.align != -1 ? attrs.align : builder_.CurrentAlign(),
                                  attrs.DetachExtraAttrs());
    }
    case kTagCENTER:
        // The tag's attributes are dropped for both forms; IsEnd still answers for this tag after
        // the skip.
        SkipWhole();
        if (IsEnd()) {
            builder_.PopAlign();
            return kNoErr;
        }
        return builder_.PushAlign(2);
    case kTagMAP: {
        cMapParser map(tokenizer_, path_, builder_, true, rawOwnBlock);
        // Run as a child, so a MAP counts towards the nesting limit like a block does.
        return RunChild(map, false, rawOwnBlock);
    }
    case kTokenUnknown:
        return RawTag(rawOwnBlock);
    default:
        *handled = false;
        return kNoErr;
    }
}

// ---------------------------------------------------------------- blocks

cBodyParser::~cBodyParser() = default;

// The block-level tags that the body and a blockquote read alike; true when
// the tag was one of them.
bool cContentParser::ParseBlockTag(std::int32_t t, bool end, ResultCode* r) {
    // Asked before the list branches below, which would otherwise open another list where none can
    // nest. When this method returns false, *r is untouched and the token is still current, so the
    // caller can try its own cases. End tags of lists and quotes go to a new child parser too,
    // which skips them and opens nothing.
    if (KeepDeepListTag(t, end, true, r)) {
    } else if (t == kTagP || t == kTagADDRESS) {
        cParagraphParser p(Tok(), Path(), Builder(), t, false);
        *r = RunChild(p, false, true);
    } else if (t == kTagPRE) {
        cPreParser p(Tok(), Path(), Builder());
        *r = RunChild(p, false, true);
    } else if (IsHeading(t)) {
        if (end) {
            SkipWhole();
        } else {
            cHeadingParser p(Tok(), Path(), Builder());
            *r = RunChild(p, false, true);
        }
    } else if (t == kTagBLOCKQUOTE) {
        cBlockQuoteParser p(Tok(), Path(), Builder(), t);
        *r = RunChild(p, false, true);
    } else if (IsList(t)) {
        cListParser p(Tok(), Path(), Builder(), t);
        *r = RunChild(p, false, true);
    } else if (t == kTagLI || t == kTagDD) {
        if (end) {
            SkipWhole();
        } else {
            // An item outside any list starts an implied one. The tag is put back so that the new
            // list reads it as its first item: a lone "<LI>a" becomes a bullet list with one item,
            // and a lone DD a definition list.
            Unread();
            if (t == kTagLI) {
                cListParser p(Tok(), Path(), Builder(), kTagUL);
                *r = RunChild(p, true, true);
            } else {
                cDefListParser p(Tok(), Path(), Builder());
                *r = RunChild(p, true, true);
            }
        }
    } else if (t == kTagDL) {
        cDefListParser p(Tok(), Path(), Builder());
        *r = RunChild(p, false, true);
    } else if (t == kTagDT) {
        // Outside a definition list a DT is dropped in both forms, and its text is read as
        // ordinary content.
        SkipWhole();
    } else if (t == kTagHR) {
        if (end) {
            SkipWhole();
        } else {
            // The rule is put back for an implied paragraph, which reads it as its own content.
            Unread();
            cParagraphParser p(Tok(), Path(), Builder(), kTagP, false);
            *r = RunChild(p, true, true);
        }
    } else {
        return false;
    }
    return true;
}

ResultCode cBodyParser::Parse(bool implied) {
    // NOFRAMES content ends where the frame set goes on; any other body ends
    // at a frame set only while it has no content (see below).
    const bool noFrames = !implied && Token() == kTagNOFRAMES;
    if (!implied) {
        if (IsEnd()) {
            SkipWhole();
            return kNoErr;
        }
        if (!AllocationAllowed()) return kMemFullErr;
        // Stored in the member, not a local, so that the loop can tell whether attributes have
        // been read already.
        attrs = new (std::nothrow) cBodyAttrs(Tok().Cursor(), false);
        if (!attrs) return kMemFullErr;
        if (const ResultCode r = attrs->Parse(); r != kNoErr) return r;
    }
    for (;;) {
        const std::int32_t t = NextNonSpace();
        const bool end = IsEnd();
        ResultCode r = kNoErr;
        if (t == kTokenEnd) {
            // The end of the text is put back so that the enclosing parser meets it too.
            Unread();
            return kNoErr;
        }
        if (t == kTagFRAMESET || t == kTagFRAME || t == kTagNOFRAMES) {
            // A page whose body has begun is no frame page: the frame tags
            // are kept as they were written, and what they hold stays text.
            if (noFrames || Builder().TextOffset() == 0) {
                // The frame tag is left for the caller. Inside NOFRAMES this is also how the
                // closing tag ends the content.
                Unread();
                return kNoErr;
            }
            r = RawTag(true);
            if (r != kNoErr) return r;
            continue;
        }
        if (t == kTagBODY) {
            if (end) {
                SkipWhole();
                return kNoErr;
            }
            // A body begun without its tag takes its attributes from the first BODY met later;
            // further BODY start tags are skipped, so the first one wins.
            if (!attrs) {
                if (!AllocationAllowed()) return kMemFullErr;
                attrs = new (std::nothrow) cBodyAttrs(Tok().Cursor(), false);
                if (!attrs) return kMemFullErr;
                r = attrs->Parse();
            } else {
                SkipWhole();
            }
        } else if (ParseBlockTag(t, end, &r)) {
        } else if (t == kTagDIV || t == kTagCENTER || t == kTokenUnknown) {
            bool handled = false;
            r = InPlace(&handled, true);
        } else if (t == kTagTITLE) {
            Unread();
            // After Unread the tag is no longer current. ReadTitle reads it again itself; without
            // an owner it has to be fetched once more before it can be skipped.
            r = owner ? owner->ReadTitle(false) : (Tok().NextToken(), SkipWhole(), kNoErr);
        } else if (t == kTagHEAD || t == kTagHTML || t == kTagMETA || t == kTagBASE ||
                   t == kTagISINDEX) {
            SkipWhole();
        } else if (end) {
            r = Builder().EndTag(t);
            SkipWhole();
        } else {
            // Plain text and the remaining start tags open an implied paragraph, which reads the
            // token again.
            Unread();
            cParagraphParser p(Tok(), Path(), Builder(), kTagP, false);
            r = RunChild(p, true, true);
        }
        if (r != kNoErr) return r;
    }
}

ResultCode cBlockQuoteParser::Parse(bool implied) {
    if (IsEnd()) {
        SkipWhole();
        return kNoErr;
    }
    // Built even for an implied quote, because BeginBlock takes the attributes either way; they
    // are then simply empty.
    cTagAttrs attrs(Tok().Cursor(), false);
    if (!implied)
        if (const ResultCode r = attrs.Parse(); r != kNoErr) return r;
    std::uint32_t start = 0;
    if (const ResultCode r = Builder().BeginBlock(kBlockQuoteLevel, &start, &attrs); r != kNoErr)
        return r;
    for (;;) {
        const std::int32_t t = NextNonSpace();
        const bool end = IsEnd();
        ResultCode r = kNoErr;
        // Tested before ParseBlockTag, which would give the end tag to a new quote parser. That
        // one would skip it, and this quote would run on.
        if (t == tag_ && end) {
            SkipWhole();
            break;
        }
        if (ParseBlockTag(t, end, &r)) {
        } else {
            bool handled = false;
            r = InPlace(&handled, true);
            if (!handled) {
                if (t != kTokenEnd && (Category() & kCatTextLevel)) {
                    if (end) {
                        r = Builder().EndTag(t);
                        SkipWhole();
                    } else {
                        Unread();
                        cParagraphParser p(Tok(), Path(), Builder(), kTagP, false);
                        r = RunChild(p, true, true);
                    }
                } else {
                    // A tag that is neither block, in-place nor text level ends the quote and is
                    // left for the caller. The block is still closed below.
                    Unread();
                    break;
                }
            }
        }
        if (r != kNoErr) return r;
    }
    return Builder().EndBlock(kBlockQuoteLevel, start, false);
}

ResultCode cListParser::Parse(bool implied) {
    if (!implied && IsEnd()) {
        SkipWhole();
        return kNoErr;
    }
    cListAttrs attrs(Tok().Cursor(), false);
    if (!implied)
        if (const ResultCode r = attrs.Parse(); r != kNoErr) return r;
    const std::int8_t kind = tag_ == kTagOL ? kBlockNumberedList : kBlockBulletList;
    std::uint32_t start = 0;
    if (const ResultCode r = Builder().BeginBlock(kind, &start, &attrs); r != kNoErr) return r;
    // The type is set after BeginBlock because it applies to the list just begun; -1 means that
    // the tag gave none.
    if (attrs.listType != -1)
        Builder().Writer().Blocks().SetListType(static_cast<std::uint8_t>(attrs.listType));
    for (;;) {
        const std::int32_t t = NextNonSpace();
        const bool end = IsEnd();
        ResultCode r = kNoErr;
        // Made anew for each token, because the DD case below changes its context and the next
        // item must not inherit that.
        cListItemParser item(Tok(), Path(), Builder());
        if (KeepDeepListTag(t, end, true, &r)) {
        } else if (t == tag_ && end) {
            SkipWhole();
            break;
        }
        if (t == kTagLI) {
            if (end) {
                // An item consumes its own end tag, so one met here belongs to an item around this
                // list, and this list ends first.
                Unread();
                break;
            }
            r = RunChild(item, false, true);
        } else if (t == kTagP || t == kTagPRE || t == kTagHR || IsHeading(t)) {
            if (end) {
                SkipWhole();
            } else {
                // Block content without an LI before it becomes an implied item, which reads the
                // tag again and opens no item block.
                Unread();
                r = RunChild(item, true, true);
            }
        } else if (IsList(t)) {
            if (end) {
                // The end tag of the other list kind closes this list as well. In
                // "<OL><LI><UL><LI>a</OL>" the inner item and UL each put "</OL>" back until the
                // OL takes it.
                Unread();
                break;
            }
            Unread();
            r = RunChild(item, true, true);
        } else if (t == kTagDL || t == kTagDT) {
            if (end) {
                SkipWhole();
            } else {
                Unread();
                r = RunChild(item, true, true);
            }
        } else if (t == kTagDD) {
            if (end) {
                Unread();
                break;
            }
            // A DD in this list acts as an item. Its tag is consumed here, and the changed context
            // makes the child end at the next DD or "</DD>".
            SkipWhole();
            item.context = kTagDD;
            r = RunChild(item, true, true);
        } else {
            bool handled = false;
            r = InPlace(&handled, true);
            if (!handled) {
                if (t != kTokenEnd && (Category() & kCatTextLevel)) {
                    if (end) {
                        r = Builder().EndTag(t);
                        SkipWhole();
                    } else {
                        Unread();
                        r = RunChild(item, true, true);
                    }
                } else {
                    Unread();
                    break;
                }
            }
        }
        if (r != kNoErr) return r;
    }
    return Builder().EndBlock(kind, start, false);
}

ResultCode cDefListParser::Parse(bool implied) {
    if (!implied && IsEnd()) {
        SkipWhole();
        return kNoErr;
    }
    cTagAttrs attrs(Tok().Cursor(), false);
    if (!implied)
        if (const ResultCode r = attrs.Parse(); r != kNoErr) return r;
    std::uint32_t start = 0;
    if (const ResultCode r = Builder().BeginBlock(kBlockDefinitionList, &start, &attrs);
        r != kNoErr)
        return r;
    for (;;) {
        const std::int32_t t = NextNonSpace();
        const bool end = IsEnd();
        ResultCode r = kNoErr;
        // Both children are made anew for each token, since the LI case below changes the context
        // of data.
        cDefDataParser data(Tok(), Path(), Builder());
        cDefTermParser term(Tok(), Path(), Builder());
        if (KeepDeepListTag(t, end, true, &r)) {
        } else if (t == kTagDL) {
            if (end) {
                SkipWhole();
                break;
            }
            // A list directly inside this one is put into an implied definition, which reads the
            // DL again and opens the inner list.
            Unread();
            r = RunChild(data, true, true);
        } else if (t == kTagDT) {
            if (end)
                SkipWhole();
            else
                r = RunChild(term, false, true);
        } else if (t == kTagDD) {
            if (end) {
                // As with LI in a list, this end tag belongs to a definition further out.
                Unread();
                break;
            }
            r = RunChild(data, false, true);
        } else if (t == kTagP || t == kTagHR) {
            if (end) {
                SkipWhole();
            } else {
                Unread();
                r = RunChild(data, true, true);
            }
        } else if (IsList(t)) {
            if (end) {
                Unread();
                break;
            }
            Unread();
            r = RunChild(data, true, true);
        } else if (t == kTagLI) {
            if (end) {
                Unread();
                break;
            }
            // The mirror of DD in a plain list: LI is consumed and the definition ends at the next
            // LI or "</LI>".
            SkipWhole();
            data.context = kTagLI;
            r = RunChild(data, true, true);
        } else {
            bool handled = false;
            r = InPlace(&handled, true);
            if (!handled) {
                if (t != kTokenEnd && (Category() & kCatTextLevel)) {
                    // Loose text becomes a term, not a definition: in "<DL>Apple<DD>fruit" the
                    // word Apple is read as if DT stood before it.
                    Unread();
                    r = RunChild(term, true, true);
                } else {
                    Unread();
                    break;
                }
            }
        }
        if (r != kNoErr) return r;
    }
    return Builder().EndBlock(kBlockDefinitionList, start, false);
}

// An item with its own tag opens a block for its first line only. In "<LI>a<P>b" the block holds
// "a" and is closed before the paragraph "b" starts. An implied item opens none, so firstLine
// stays false throughout and closeFirst does nothing.
ResultCode cItemParser::Parse(bool implied) {
    const std::int8_t kind = definition_ ? kBlockDefinition : kBlockListItem;
    bool firstLine = false;
    std::uint32_t start = 0;
    if (!implied) {
        if (IsEnd()) {
            SkipWhole();
            return kNoErr;
        }
        cTagAttrs attrs(Tok().Cursor(), false);
        if (const ResultCode r = attrs.Parse(); r != kNoErr) return r;
        if (const ResultCode r = Builder().BeginBlock(kind, &start, &attrs); r != kNoErr) return r;
        firstLine = true;
    }
    auto closeFirst = [&]() -> ResultCode {
        if (!firstLine) return kNoErr;
        // Cleared first, so that the call at the end of Parse does not close the block twice.
        firstLine = false;
        return Builder().EndBlock(kind, start, true);
    };
    // The tag that ends this item when it starts another (LI or DD), and the
    // other item tag that ends it in either form.
    const std::int32_t other = definition_ ? kTagLI : kTagDD;
    for (;;) {
        const std::int32_t t = NextNonSpace();
        const bool end = IsEnd();
        ResultCode r = kNoErr;
        auto blockChild = [&](cContentParser& child) -> ResultCode {
            // The first line has to be closed before a block child begins, or the child's block
            // would lie inside it.
            if (const ResultCode c = closeFirst(); c != kNoErr) return c;
            return RunChild(child, false, true);
        };
        // While the first line is open, a tag kept raw stays within it and gets no block of its
        // own.
        if (KeepDeepListTag(t, end, !firstLine, &r)) {
            if (r != kNoErr) return r;
            continue;
        }
        // Tested before other, because a list sets the context to DD for an item whose other is DD
        // as well. The other way round, the next DD would open an implied definition list and not
        // end this item. An end tag is consumed; a start tag goes back to the list, which begins
        // the next item with it.
        if (t == context) {
            if (end)
                SkipWhole();
            else
                Unread();
            break;
        }
        if (definition_ && t == kTagDL && end) {
            Unread();
            break;
        }
        if (t == other) {
            // A DD in a list item opens an implied definition list; an LI in
            // a definition ends it.
            if (!definition_ && !end) {
                if ((r = closeFirst()) != kNoErr) return r;
                // Put back so that the implied definition list reads this DD itself. When that
                // list ends, the item carries on with what follows.
                Unread();
                cDefListParser p(Tok(), Path(), Builder());
                if ((r = RunChild(p, true, true)) != kNoErr) return r;
                continue;
            }
            Unread();
            break;
        }
        if (t == kTagP || t == kTagADDRESS || t == kTagPRE || IsHeading(t)) {
            if (end) {
                // These parsers do their own closing, so an end tag met here has nothing open in
                // this item and is dropped.
                SkipWhole();
            } else if (t == kTagPRE) {
                cPreParser p(Tok(), Path(), Builder());
                r = blockChild(p);
            } else if (IsHeading(t)) {
                cHeadingParser p(Tok(), Path(), Builder());
                r = blockChild(p);
            } else {
                cParagraphParser p(Tok(), Path(), Builder(), t, false);
                r = blockChild(p);
            }
        } else if (t == kTagBLOCKQUOTE || IsList(t) || t == kTagDL) {
            if (end) {
                // The end of a quote or list that this item did not open ends the item, and the
                // parser further out gets the tag.
                Unread();
                break;
            }
            if (t == kTagBLOCKQUOTE) {
                cBlockQuoteParser p(Tok(), Path(), Builder(), t);
                r = blockChild(p);
            } else if (t == kTagDL) {
                cDefListParser p(Tok(), Path(), Builder());
                r = blockChild(p);
            } else {
                cListParser p(Tok(), Path(), Builder(), t);
                r = blockChild(p);
            }
        } else if (t == kTagDT) {
            if (definition_) {
                // A new term ends a definition. In a list item DT means nothing, so the tag is
                // dropped and its text stays in the item.
                Unread();
                break;
            }
            SkipWhole();
        } else if (t == kTagHR) {
            if (end) {
                SkipWhole();
            } else {
                Unread();
                // The paragraph is told whether the item's first line is still open, and which
                // item tag it stands in.
                cParagraphParser p(Tok(), Path(), Builder(), context, firstLine);
                r = RunChild(p, true, !firstLine);
            }
        } else {
            bool handled = false;
            r = InPlace(&handled, !firstLine);
            if (!handled) {
                // A TABLE start tag is read like text, within a paragraph, while "</TABLE>" ends
                // the item, so a list in a table cell does not outlive its table.
                if (t != kTokenEnd && ((Category() & kCatTextLevel) || (t == kTagTABLE && !end))) {
                    Unread();
                    cParagraphParser p(Tok(), Path(), Builder(), context, firstLine);
                    r = RunChild(p, true, !firstLine);
                } else {
                    Unread();
                    break;
                }
            }
        }
        if (r != kNoErr) return r;
    }
    // Reached from every break above. It closes the first line of an item that had no block child,
    // such as "<LI>a</LI>".
    return closeFirst();
}
