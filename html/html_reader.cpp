/*
 * Turns the text of an HTML page, or of a plain-text file, into the engine's text and block tree.
 * ParseHtml is the way in: it grows the text by a NUL, empties the engine, builds tokenizer,
 * builder and reader, and runs ParseDocument. That splits the token stream into head, frame set
 * and body, handing each to its own method; a method that meets a token it does not want puts it
 * back for its caller. The reader collects title, BASE, charset, head text and BODY attributes on
 * the way. Errors travel as return codes, and a failed read leaves no partial page in the engine.
 */
#include "html/html_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "engine/line_table.h"
#include "elements/charset_names.h"
#include "elements/frame_set.h"
#include "elements/tag_holders.h"
#include "html/append_text.h"
#include "html/map_link.h"
#include "html/tag_vocabulary.h"
#include "toolbox/ascii.h"
#include "toolbox/file_io.h"
#include "toolbox/file_types.h"
#include "toolbox/memory.h"
#include "toolbox/preferences.h"
#include "toolbox/text_compare.h"

// One while ParseDocument is running and zero again afterwards, on failure as on success.
std::uint8_t gHtmlParsing = 0;

namespace {

// The length is tested first, so a text shorter than the prefix is refused without comparing past
// its end.
bool StartsWithNoCase(const char* text, std::int32_t length, const char* prefix) {
    const auto n = static_cast<std::int32_t>(std::strlen(prefix));
    return length >= n && StrNCaseCmp(text, prefix, static_cast<std::size_t>(n)) == 0;
}

// The writer's own dated comment: "last modified on Weekday, Month 05,
// 2024 09:30 AM ".
bool IsWriterDateComment(const char* text, std::int32_t length) {
    static const char kPrefix[] = "last modified on ";
    const std::int32_t prefix = sizeof kPrefix - 1;
    if (length < prefix || std::memcmp(text, kPrefix, prefix) != 0) return false;
    const char* p = text + prefix;
    const char* const end = text + length;
    // The three lambdas share p and move it forward over what they accept. This one needs at least
    // one letter but sets no upper limit, since weekday and month names differ in length.
    auto letters = [&] {
        const char* q = p;
        while (p < end && IsAsciiAlpha(static_cast<unsigned char>(*p)))
            ++p;
        return p > q;
    };
    auto digits = [&](int n) {
        for (int i = 0; i < n; ++i, ++p)
            if (p >= end || !IsAsciiDigit(static_cast<unsigned char>(*p))) return false;
        return true;
    };
    auto literal = [&](const char* s) {
        const auto n = static_cast<std::int32_t>(std::strlen(s));
        if (end - p < n || std::memcmp(p, s, static_cast<std::size_t>(n)) != 0) return false;
        p += n;
        return true;
    };
    // The order of the calls is the order of the date's parts, and the first mismatch ends the
    // chain. The final p == end makes the match exact: one more character after "AM ", or a
    // missing blank there, and the comment counts as the page's own and is kept.
    return letters() && literal(", ") && letters() && literal(" ") && digits(2) &&
           literal(", ") && digits(4) && literal(" ") && digits(2) && literal(":") && digits(2) &&
           literal(" ") && (literal("AM ") || literal("PM ")) && p == end;
}

// The charset name of a META: its CHARSET (the short form), else the name
// after "charset=" in its CONTENT; false when none.
bool FindCharsetName(const cMetaAttrs& meta, const char** name, std::int32_t* length) {
    // The short form wins outright when present. Its name is trimmed at both ends: " utf-8 " gives
    // j = 1 and k = 6, so five characters starting at the "u".
    if (meta.charset.text) {
        std::int32_t j = 0, k = meta.charset.length;
        while (j < k && static_cast<unsigned char>(meta.charset.text[j]) <= 32)
            ++j;
        while (k > j && static_cast<unsigned char>(meta.charset.text[k - 1]) <= 32)
            --k;
        // A CHARSET of nothing but white space means no name at all; CONTENT is not tried as a
        // second choice.
        if (k == j) return false;
        *name = meta.charset.text + j;
        *length = k - j;
        return true;
    }
    const char* text = meta.content.text;
    const std::int32_t n = meta.content.length;
    if (!text) return false;
    // For "text/html; charset=utf-8" the word is found at i = 11, the equals sign at 18, and the
    // name runs from j = 19 to k = 24. The bound i + 7 <= n keeps the comparison inside the text,
    // which is given by length.
    for (std::int32_t i = 0; i + 7 <= n; ++i) {
        if (StrNCaseCmp(text + i, "charset", 7) != 0) continue;
        std::int32_t j = i + 7;
        while (j < n && text[j] == ' ')
            ++j;
        // The word without an equals sign after it is no declaration, so the search goes on to a
        // later occurrence. An equals sign with an empty name, in contrast, ends the search below.
        if (j >= n || text[j] != '=') continue;
        ++j;
        while (j < n && (text[j] == ' ' || text[j] == '"' || text[j] == '\''))
            ++j;
        std::int32_t k = j;
        while (k < n && text[k] != ';' && text[k] != ' ' && text[k] != '"' && text[k] != '\'')
            ++k;
        if (k == j) return false;
        *name = text + j;
        *length = k - j;
        return true;
    }
    return false;
}

} // namespace

cHtmlReader::cHtmlReader(cHtmlTokenizer& tokenizer, const unsigned char* path,
                         cTextBuilder& builder)
    : cContentParser(tokenizer, path, builder) {}

// Frees what the reader still holds. The background text is a copy of the reader's own made in
// ParseBody, so it is freed apart from the attributes that point to it. The head text is normally
// gone by now, handed out at the end of ParseDocument.
cHtmlReader::~cHtmlReader() {
    delete base_;
    FreeCopy(background_);
    delete bodyAttrs_;
    if (rawHead_) FreeSizedBlock(rawHead_);
}

// Reads nothing and reports success; a page is read through ParseDocument, which also returns the
// head text and the frame set.
ResultCode cHtmlReader::Parse(bool) { return kNoErr; }

ResultCode cHtmlReader::AppendHeadText(const char* start, std::int32_t count) {
    return AppendTextToHandle(start, count, &rawHead_, true);
}

// Keeps the current token exactly as the source spells it: the start is taken before SkipWhole
// moves the position, and the bytes between the two are copied.
ResultCode cHtmlReader::AppendTokenText() {
    const char* start = Tok().TokenStart();
    SkipWhole();
    return AppendHeadText(start, static_cast<std::int32_t>(Tok().Position() - start));
}

// Decides where a comment or unknown tag outside the body goes. Before the body it joins the
// verbatim head text; afterwards it becomes a raw tag at its place in the page. A DOCTYPE or a
// dated comment in the writer's form is dropped, otherwise each save would add another one.
ResultCode cHtmlReader::KeepDocumentLevelTag(bool beforeBody) {
    const bool comment = (Category() & kCatComment) != 0;
    if (comment) {
        const bool dashed = Tok().IsDashedComment();
        const char* text = Tok().CommentText();
        const std::int32_t length = Tok().CommentTextLength();
        // The writer writes its own DOCTYPE and dated comment.
        if ((!dashed && StartsWithNoCase(text, length, "DOCTYPE")) ||
            (dashed && IsWriterDateComment(text, length))) {
            SkipWhole();
            return kNoErr;
        }
    }
    if (!beforeBody) return RawTag(true);
    // The copy itself is thrown away. The call is made for the position it leaves the tokenizer
    // at, which marks the end of the source text to add to the head; a failed copy is reported as
    // lack of memory.
    if (!comment) {
        const char* start = Tok().TokenStart();
        std::int32_t length = 0;
        char* copy = CopyRawTagText(Tok(), &length);
        if (!copy) return kMemFullErr;
        FreeSizedBlock(copy);
        return AppendHeadText(start, static_cast<std::int32_t>(Tok().Position() - start));
    }
    return AppendTokenText();
}

namespace {
// Between two paragraphs (kind 0 leaves side by side at one level) the break
// is a paragraph break, however the first was closed: a DIV or CENTER ends it
// with a line break, but the page, written with P for each paragraph, reads
// back with a paragraph break there. Paragraphs that a CENTER tag opens or
// closes (alignment 4) are written with that tag again and keep theirs.
ResultCode MakeParagraphBreaks(cTextBuffer& text, const cBlockList& list, std::uint32_t base) {
    // Entry starts are relative to their own list, so base carries the absolute offset down the
    // recursion. With base 100, an entry at 10 of length 5 covers 110 to 114, and its closing mark
    // is the byte at 114.
    for (std::int32_t i = 0; i < list.Count(); ++i) {
        const cBlockEntry& e = list.Entry(i);
        const std::uint32_t start = base + list.EntryStart(i);
        if (e.children) {
            if (const ResultCode r = MakeParagraphBreaks(text, *e.children, start); r != kNoErr)
                return r;
            continue;
        }
        // The last entry of a list has no neighbour to be separated from, so its mark stays as it
        // is.
        if (i + 1 >= list.Count()) continue;
        const cBlockEntry& next = list.Entry(i + 1);
        if (e.kind != kBlockNormal || next.kind != kBlockNormal || next.children ||
            e.level != next.level || e.alignment == kParaAlignCenterTag || next.alignment == kParaAlignCenterTag)
            continue;
        const std::uint32_t end = start + list.EntryLength(i);
        // The test for an empty entry comes first, because end - 1 would otherwise lie before the
        // entry.
        if (end <= start || text.ByteAt(end - 1) != kMarkLineBreak) continue;
        const unsigned char mark = kMarkParagraph;
        cDataRef ref;
        ref.SetBuffer(&mark, 1);
        // One byte replaces one byte, so the offsets in the list still hold for the entries that
        // follow.
        if (text.ReplaceBytes(end - 1, 1, ref) != kNoErr) return kMemFullErr;
    }
    return kNoErr;
}
} // namespace

// Reads the whole page in order: tags before the head, the head, then frame set and body in
// whichever order they come. On success the caller receives the head text and the grid, either of
// which may be null.
ResultCode cHtmlReader::ParseDocument(bool htmlName, char** rawHead, cFrameSetGrid** grid) {
    *rawHead = nullptr;
    *grid = nullptr;
    ResultCode r = kNoErr;
    // Plain text needs both signs: a name that is not an HTML name and a beginning that does not
    // look like a document. Such a text goes into one normal block without being tokenized, so
    // markup in it shows as typed.
    if (!htmlName && !Tok().StartsDocument()) {
        isHtml_ = 0;
        std::uint32_t start = 0;
        if ((r = Builder().BeginBlock(kBlockNormal, &start, nullptr)) != kNoErr) return r;
        // Every line end (CR LF, CR, LF) becomes one line-break mark.
        const char* p = Tok().Position();
        const char* const end = Tok().TextEnd();
        while (p < end && r == kNoErr) {
            const char* q = p;
            while (q < end && *q != '\r' && *q != '\n')
                ++q;
            r = Builder().AppendRawText(p, static_cast<std::int32_t>(q - p));
            if (q < end && r == kNoErr) {
                static const char kBreak = static_cast<char>(kMarkLineBreak);
                r = Builder().AppendRawText(&kBreak, 1);
                // CR LF is taken as one line end: "a", CR, LF, "b" gives "a", one mark, "b".
                // Without this step the LF would be met as a second, empty line.
                if (*q == '\r' && q + 1 < end && q[1] == '\n') ++q;
                ++q;
            }
            p = q;
        }
        if (r == kNoErr) r = Builder().EndBlock(kBlockNormal, start, false);
        if (r == kNoErr) r = Builder().Finish();
        return r;
    }

    // Step 1: BASE and HTML before the head; comments are kept.
    std::int32_t t;
    // The loop stops at the first token that is none of these and leaves it in t, which picks the
    // way on below.
    for (;;) {
        t = NextNonSpace();
        if (t == kTagBASE && !IsEnd()) {
            r = ParseBase();
        } else if (t == kTagHTML) {
            SkipWhole();
        } else if (t == kTokenUnknown && !Tok().MaskedTag() && !StartsLiteralText(Tok())) {
            r = KeepDocumentLevelTag(true);
        } else {
            break;
        }
        if (r != kNoErr) return r;
    }
    if (t == kTagHEAD && !IsEnd()) {
        r = ParseHead(false);
    } else if (t == kTagFRAMESET) {
        Unread();
    } else {
        // A page without a HEAD tag still may have head tags, so the head is read as implied from
        // this same token.
        Unread();
        r = ParseHead(true);
    }
    // Comments between the head and what follows stay in the head text.
    while (r == kNoErr) {
        t = NextNonSpace();
        if (t != kTokenUnknown || Tok().MaskedTag() || StartsLiteralText(Tok())) break;
        r = KeepDocumentLevelTag(true);
    }
    // A NOFRAMES that comes before the frame set is read as the page's body. The next token is
    // then fetched, so that a FRAMESET after it is still recognised below.
    if (r == kNoErr && t == kTagNOFRAMES && !IsEnd() && !bodySeen_) {
        r = ParseBody(false);
        t = NextNonSpace();
    }
    if (r == kNoErr && t == kTagFRAMESET && !IsEnd()) {
        r = ParseFrameset(grid);
        // When no NOFRAMES inside the frame set supplied a body, whatever follows it is read as
        // one, with or without NOFRAMES and BODY tags around it.
        if (r == kNoErr && !bodySeen_) {
            t = NextNonSpace();
            if (t == kTagNOFRAMES) {
                SkipWhole();
                t = NextNonSpace();
            }
            if (t != kTokenEnd) {
                if (t == kTagBODY) {
                    r = ParseBody(false);
                } else {
                    Unread();
                    r = ParseBody(true);
                }
            }
        }
    } else if (r == kNoErr) {
        // Without a frame set at this point the token goes back, and the loop below sorts the rest
        // of the page piece by piece until the text runs out. The body may be entered several
        // times, for instance when text follows the HTML end tag.
        Unread();
        while (r == kNoErr) {
            t = NextNonSpace();
            if (t == kTokenEnd) {
                // The HTML end tag: what follows it is read too, unless it is
                // only white space.
                if (Tok().Position() >= Tok().TextEnd()) break;
                SkipWhole();
                const char* p = Tok().Position();
                while (p < Tok().TextEnd() && static_cast<unsigned char>(*p) <= 32)
                    ++p;
                if (p >= Tok().TextEnd()) break;
                continue;
            }
            if (t == kTokenUnknown && !Tok().MaskedTag() && !StartsLiteralText(Tok())) {
                // Until a body has been read there is no page text to hold the tag, so it goes to
                // the head text.
                r = KeepDocumentLevelTag(!bodySeen_);
            } else if (t == kTagBODY) {
                r = ParseBody(false);
            } else if ((Category() & kCatFrames) && Builder().TextOffset() > 0 && !framesetSeen_) {
                // After the body's content, a frame set is content too.
                r = RawTag(true);
            } else if (t == kTagFRAMESET) {
                // A page keeps one grid. ParseFrameset begins by clearing its output, so a second
                // call here would lose the first grid without freeing it.
                if (IsEnd() || framesetSeen_) {
                    SkipWhole();
                } else {
                    r = ParseFrameset(grid);
                }
            } else if (IsEnd() || (Category() & (kCatHead | kCatFrames))) {
                SkipWhole();
            } else {
                Unread();
                r = ParseBody(true);
            }
        }
    }
    if (r == kNoErr) r = Builder().Finish();
    if (r == kNoErr) {
        // The breaks are adjusted after Finish, when the tree is complete, and top-level entries
        // count from offset 0.
        cFlowEngine& engine = Builder().Writer().Engine();
        r = MakeParagraphBreaks(engine.Text(), engine.Tree().Top(), 0);
    }
    // A failed read hands out neither head text nor grid. Both pointers are cleared after freeing,
    // so the caller cannot receive a freed block.
    if (r != kNoErr) {
        if (rawHead_) FreeSizedBlock(rawHead_);
        rawHead_ = nullptr;
        if (*grid) {
            delete *grid;
            *grid = nullptr;
        }
    }
    *rawHead = TakeRawHead();
    return r;
}

// Reads head tags until the HEAD end tag or the first token that does not belong in a head. That
// token is put back, so a head left open simply ends where the body begins. With implied set there
// is no HEAD tag to skip first.
ResultCode cHtmlReader::ParseHead(bool implied) {
    if (IsEnd()) {
        SkipWhole();
        return kNoErr;
    }
    if (!implied) SkipWhole();
    for (;;) {
        const std::int32_t t = NextNonSpace();
        ResultCode r = kNoErr;
        if (t == kTagHEAD && IsEnd()) {
            SkipWhole();
            return kNoErr;
        }
        if (t == kTagTITLE) {
            // ReadTitle fetches the tag again itself, so the token has to go back first.
            Unread();
            r = ReadTitle(false);
        } else if (t == kTagSCRIPT && !IsEnd()) {
            // The script is kept as one verbatim piece from its start tag on. Its content is not
            // read token by token, so a "<" inside it is not mistaken for a tag.
            const char* start = Tok().TokenStart();
            Tok().FindScriptEnd();
            r = AppendHeadText(start, static_cast<std::int32_t>(Tok().Position() - start));
        } else if (t == kTagISINDEX) {
            r = AppendTokenText();
        } else if (t == kTagBASE) {
            r = ParseBase();
        } else if (t == kTagMETA) {
            r = ReadMeta();
        } else if (t == kTokenUnknown && !Tok().MaskedTag() && !StartsLiteralText(Tok())) {
            r = KeepDocumentLevelTag(true);
        } else if (t == kTokenUnknown || t == kTokenChar || t == kTokenEnd || !(Category() & kCatHead)) {
            Unread();
            return kNoErr;
        } else {
            // Head tags without a branch of their own are dropped, and the loop goes on with the
            // next one.
            SkipWhole();
        }
        if (r != kNoErr) return r;
    }
}

// A META has three possible fates: dropped because the writer makes its own, used up as the
// charset declaration, or kept verbatim in the head text. The start is noted before the attributes
// are parsed, since parsing moves the position.
ResultCode cHtmlReader::ReadMeta() {
    const char* start = Tok().TokenStart();
    cMetaAttrs meta(Tok().Cursor(), false);
    if (const ResultCode r = meta.Parse(); r != kNoErr) return r;
    const cCorePreferences& prefs = PreferencesOrDefaults();
    // The writer writes its own generator and author; otherwise they stay.
    if ((meta.IsGenerator() && prefs.GetGenAppName()) || (meta.IsAuthor() && prefs.GetGenAuthor()))
        return kNoErr;
    const char* name = nullptr;
    std::int32_t nameLength = 0;
    if (FindCharsetName(meta, &name, &nameLength)) {
        // The name is length-prefixed, so a zero first byte means none yet; the first name
        // declared is the one kept.
        if (charsetName_[0] == 0) {
            PStringAssignBytes(charsetName_, name, nameLength);
            // Its bytes 128 and up are kept as they are, and references
            // become the same UTF-8 bytes.
            if (EqualsIgnoringCase(name, nameLength, "utf-8", 5)) Tok().SetUtf8References(true);
        }
        std::int32_t code = -1;
        // A charset known by code is passed to builder and tokenizer alike, so both work with the
        // same one. A negative script means there is none for this code, and the current script
        // stays.
        if (meta.GetCharset(&code)) {
            Builder().SetCharsetCode(code);
            Tok().SetCharsetCode(code);
            const std::int16_t script = ScriptFromCharset(code);
            if (script >= 0) {
                scriptCode_ = script;
                Builder().SetScript(script);
            }
        }
        return kNoErr;
    }
    return AppendHeadText(start, static_cast<std::int32_t>(Tok().Position() - start));
}

ResultCode cHtmlReader::ReadTitle(bool) {
    // Takes the TITLE token that ParseHead put back.
    Tok().NextToken();
    if (IsEnd()) {
        SkipWhole();
        return kNoErr;
    }
    // Browsers show the first title; a later one stays where it stood.
    if (titleSeen_) return RawTag(true);
    titleSeen_ = 1;
    SkipWhole();
    // Noted before the spaces are skipped, so that going back to it loses nothing of the text
    // after the start tag.
    const char* const content = Tok().Position();
    SkipSpaces();
    std::int32_t count = 0;
    unsigned char text[255];
    // Bytes past 254 are counted but not stored. The count thus shows later that the title was too
    // long, while the buffer cannot overflow.
    auto add = [&](unsigned char c) {
        if (count < 254) text[count] = c;
        ++count;
    };
    bool closed = false;
    for (;;) {
        const std::int32_t t = Tok().NextToken();
        if (t == kTagTITLE && IsEnd()) {
            SkipWhole();
            closed = true;
            break;
        }
        if (t == kTokenUnknown) {
            SkipWhole();
        } else if (t == kTokenSpace) {
            // A run of white space becomes a single blank, so a title broken over two lines reads
            // as one.
            SkipSpaces();
            add(' ');
        } else if (t == kTokenChar && Tok().ReferenceCodePoint() >= 0) {
            // A reference counts by its UTF-8 bytes, not as one character: code point 233 adds
            // two, C3 and A9.
            unsigned char bytes[3];
            const std::int32_t n = EncodeUtf8(Tok().ReferenceCodePoint(), bytes);
            for (std::int32_t i = 0; i < n; ++i) add(bytes[i]);
        } else if (t == kTokenChar) {
            add(static_cast<unsigned char>(Tok().CurrentChar()));
        } else {
            // Any other tag, or the end of the text, ends a title that was not closed; the token
            // is put back for the head to deal with.
            Unread();
            break;
        }
    }
    // Without its end tag the title runs on into the page: what would not
    // fit is not cut off but read as the page's text.
    if (!closed && count > 254) {
        // An unclosed title of 300 bytes is read again as page text and title_ is not set, whereas
        // a closed one of 300 is cut to its first 254. An unclosed title that fits is still taken
        // as the title.
        Tok().SetPosition(content);
        return kNoErr;
    }
    PStringAssignBytes(title_, text, count < 254 ? count : 254);
    return kNoErr;
}

// Clearing the pointer keeps the destructor from freeing the link twice, and lets a later BASE
// start a new one.
void cHtmlReader::DropBaseLink() {
    delete base_;
    base_ = nullptr;
}

// Gathers the page's BASE tags into one link. HREF and TARGET may come from different tags: with
// HREF in the first and TARGET in the second, the link ends up with both.
ResultCode cHtmlReader::ParseBase() {
    cAnchorAttrs attrs(Tok().Cursor(), false);
    if (const ResultCode r = attrs.Parse(); r != kNoErr) return r;
    // An empty HREF counts as none, while a TARGET counts as soon as it is given. A BASE with
    // nothing to keep returns before a link is allocated.
    const bool href = attrs.href.IsGiven() && attrs.href.length > 0;
    const bool target = attrs.target.IsGiven();
    if (!href && !target && !attrs.ExtraAttrs()) return kNoErr;
    // Without memory for the BASE the page would be saved without it: the
    // read fails instead.
    if (!base_) {
        if (!AllocationAllowed()) return kMemFullErr;
        base_ = new (std::nothrow) cLinkRef;
        if (!base_) return kMemFullErr;
    }
    // A later BASE never replaces what an earlier one set.
    if (href && !base_->URL()) {
        cAnchorLinkSource source(attrs);
        const ResultCode r = base_->SetFromAttrs(attrs.href.text, attrs.href.length, &source);
        if (r != kNoErr) return r;
    } else if (!base_->GetExtraAttrs()) {
        // Reached when this tag has no usable HREF or an earlier one already set the URL; its
        // other attributes are then taken over if the link has none so far.
        base_->SetExtraAttrs(attrs.DetachExtraAttrs());
    }
    if (target && base_->GetTargetCode() == kNoTarget)
        return base_->SetTarget(ParseTargetName(attrs.target.text, attrs.target.length),
                                attrs.target.text, attrs.target.length);
    return kNoErr;
}

// Reads one FRAMESET with its frames, calling itself for sets nested in it. The grid belongs to
// this method until it is passed out at the end; each failure before that deletes it and leaves
// the output null. A stray end tag is skipped and gives success with a null grid.
ResultCode cHtmlReader::ParseFrameset(cFrameSetGrid** out) {
    *out = nullptr;
    if (IsEnd()) {
        SkipWhole();
        return kNoErr;
    }
    framesetSeen_ = 1;
    cFramesetAttrs attrs(Tok().Cursor(), false);
    if (const ResultCode r = attrs.Parse(); r != kNoErr) return r;
    if (!AllocationAllowed()) return kMemFullErr;
    auto* grid = new (std::nothrow) cFrameSetGrid(&attrs);
    if (!grid) return kMemFullErr;
    ResultCode r = grid->Columns().Parse(attrs.cols.text, attrs.cols.length);
    if (r == kNoErr) r = grid->Rows().Parse(attrs.rows.text, attrs.rows.length);
    if (r != kNoErr) {
        delete grid;
        return r;
    }
    std::int32_t rows = grid->Rows().Count(), columns = grid->Columns().Count();
    // Rows and columns are passed by address, so the values used from here on are those the call
    // leaves in them.
    const std::int32_t cells = FrameGridCellCount(&rows, &columns);
    // Cells are filled row by row, counting from 1: with two columns the order is (1,1), (1,2),
    // (2,1).
    std::int32_t row = 1, column = 1, placed = 0;
    auto put = [&](cFrameCell* cell) -> ResultCode {
        const std::int32_t before = grid->CellCount();
        const ResultCode p = grid->PutCell(row, column, cell);
        // Takes charge of the cell in every case. An unchanged cell count means the grid did not
        // take it, so it is deleted here, yet its place is still used up and later frames do not
        // shift.
        if (p != kNoErr || grid->CellCount() == before) delete cell;
        if (p != kNoErr) return p;
        ++placed;
        if (++column > columns) {
            column = 1;
            ++row;
        }
        return kNoErr;
    };
    for (;;) {
        const std::int32_t t = NextNonSpace();
        const bool end = IsEnd();
        r = kNoErr;
        if (t == kTagFRAMESET && end) {
            SkipWhole();
            break;
        }
        // A text that ends before the closing tag still yields the frames read so far.
        if (t == kTokenEnd) break;
        if (t == kTagNOFRAMES && !end) {
            // The first NOFRAMES supplies the page's body; with a body already read, the content
            // of a further one is passed over.
            if (!bodySeen_) {
                r = ParseBody(false);
            } else {
                SkipWhole();
                for (;;) {
                    const std::int32_t s = Tok().NextToken();
                    if (s == kTokenEnd) {
                        // Put back so that the outer loop meets the end of the text as well and
                        // stops.
                        Unread();
                        break;
                    }
                    if (s == kTagNOFRAMES || s == kTagFRAMESET || s == kTagFRAME) {
                        SkipWhole();
                        break;
                    }
                    if (s != kTokenChar && s != kTokenSpace) SkipWhole();
                }
            }
        } else if (t == kTagFRAME) {
            // Frames beyond the cells that ROWS and COLS provide have no place in the grid and are
            // skipped.
            if (end || placed >= cells) {
                SkipWhole();
            } else {
                cFrameCell* cell = nullptr;
                r = ParseFrame(&cell);
                if (r == kNoErr && cell) r = put(cell);
            }
        } else if (t == kTagFRAMESET) {
            // The depth is counted in the builder across the recursive calls, so a page of
            // endlessly nested sets cannot exhaust the stack.
            if (placed >= cells || Builder().nesting >= cTextBuilder::kMaxNesting) {
                SkipWhole();
            } else {
                cFrameSetGrid* nested = nullptr;
                ++Builder().nesting;
                r = ParseFrameset(&nested);
                --Builder().nesting;
                if (r == kNoErr && nested) {
                    auto* cell = AllocationAllowed() ? new (std::nothrow) cFrameCell : nullptr;
                    if (!cell) {
                        // No cell holds the nested set yet, so it must be deleted here. Once
                        // InitNestedSet has run, this code frees the cell alone.
                        delete nested;
                        r = kMemFullErr;
                    } else {
                        cell->InitNestedSet(nested);
                        r = put(cell);
                    }
                }
            }
        } else {
            SkipWhole();
        }
        if (r != kNoErr) {
            delete grid;
            return r;
        }
    }
    *out = grid;
    return kNoErr;
}

// Makes a cell from one FRAME tag, which the caller then owns. Success with a null cell is
// possible, for an end tag, so the caller tests both; any failure of InitFrame is reported as lack
// of memory.
ResultCode cHtmlReader::ParseFrame(cFrameCell** out) {
    *out = nullptr;
    if (IsEnd()) {
        SkipWhole();
        return kNoErr;
    }
    cFrameAttrs attrs(Tok().Cursor(), false);
    if (const ResultCode r = attrs.Parse(); r != kNoErr) return r;
    auto* cell = AllocationAllowed() ? new (std::nothrow) cFrameCell : nullptr;
    if (!cell) return kMemFullErr;
    if (cell->InitFrame(attrs) != kNoErr) {
        delete cell;
        return kMemFullErr;
    }
    *out = cell;
    return kNoErr;
}

// Runs a body parser over the same tokenizer and builder, so the text goes on where it stood. A
// page may pass here more than once; the attributes of the first BODY that has them are kept and
// later ones deleted. The body counts as seen even when reading it failed.
ResultCode cHtmlReader::ParseBody(bool implied) {
    cBodyParser body(Tok(), Path(), Builder());
    body.owner = this;
    const ResultCode r = body.Parse(implied);
    bodySeen_ = 1;
    if (r == kNoErr && !bodyAttrs_ && body.attrs) {
        bodyAttrs_ = body.attrs;
        // Clearing the parser's pointer completes the hand-over; the delete at the end would
        // otherwise free the attributes the reader now holds.
        body.attrs = nullptr;
        if (bodyAttrs_->background.IsGiven()) {
            background_ =
                NewCStringCopy(bodyAttrs_->background.text, bodyAttrs_->background.length);
            // A null copy is an error only when there was text to copy; an empty BACKGROUND may
            // well give none.
            if (!background_ && bodyAttrs_->background.length > 0) return kMemFullErr;
            bodyAttrs_->background.Set(background_, bodyAttrs_->background.length);
        }
    }
    delete body.attrs;
    body.attrs = nullptr;
    return r;
}

// ---------------------------------------------------------------- entry

namespace {
// A failure waiting for the next ParseHtml. It is cleared as it is reported, so it strikes one
// call and the following one reads normally.
ResultCode gNextParseFailure = kNoErr;
}  // namespace

void FailNextParse(ResultCode code) { gNextParseFailure = code; }

// Reads the page in *text into the engine, replacing what was there. The block may move while it
// is resized, so the caller must use *text afresh afterwards. *reader can be set even when the
// result is an error, and an empty page succeeds with it null, so the two must be checked
// separately.
ResultCode ParseHtml(char** text, const unsigned char* path, cFlowEngine& engine,
                     cHtmlReader** reader, cFrameSetGrid** grid, char** rawHead,
                     cFlowEngine** formStore, std::uint32_t* formOffset) {
    *reader = nullptr;
    *grid = nullptr;
    *rawHead = nullptr;
    *formStore = nullptr;
    if (gNextParseFailure != kNoErr) {
        const ResultCode failure = gNextParseFailure;
        gNextParseFailure = kNoErr;
        return failure;
    }
    const std::uint32_t size = *text ? SizedBlockSize(*text) : 0;
    // The text grows by its NUL and the engine's by a final mark, and both
    // are counted in signed 32 bits: a page that would not fit is refused
    // before anything is allocated.
    if (std::uint64_t{size} + 2 > 0x7FFFFFFF) return kMemFullErr;
    // The check above makes this cast sound: the largest size let through is 0x7FFFFFFD, which
    // still fits in signed 32 bits.
    if (!HasFreeMemory(static_cast<std::int32_t>(size))) return kMemFullErr;
    // A text with NUL bytes (a UTF-16 file, a damaged one) is not a page:
    // reading it up to the first NUL would silently lose the rest.
    if (size && std::memchr(*text, 0, size)) return kFileTypeNotSupported;
    void* grown = ResizeSizedBlock(*text, size + 1);
    if (!grown) return kMemFullErr;
    *text = static_cast<char*>(grown);
    (*text)[size] = 0;

    ResultCode result = kNoErr;
    if (engine.Text().Length() > 0) {
        engine.SetActiveObject(nullptr);
        result = engine.Replace(cTextRange(0, engine.Text().Length()), cInsertSpec());
    }
    if (result == kNoErr && size > 0) {
        // The lists gather the page's maps and the images that use them during the read. If either
        // allocation fails no builder is made, and the deletes below accept null.
        cClientMapList* maps = AllocationAllowed() ? new (std::nothrow) cClientMapList : nullptr;
        cMapUserList* users = AllocationAllowed() ? new (std::nothrow) cMapUserList : nullptr;
        auto* builder =
            maps && users ? new (std::nothrow) cTextBuilder(engine, maps, users) : nullptr;
        if (!builder) {
            result = kMemFullErr;
        } else {
            // A UTF-8 byte-order mark is skipped and remembered.
            const char* start = *text;
            // The length counts the added NUL. For a page of 100 bytes it is 101, or 98 from the
            // fourth byte on when there is a byte-order mark.
            std::int32_t length = static_cast<std::int32_t>(size) + 1;
            const bool bom = size >= 3 && static_cast<unsigned char>(start[0]) == 0xEF &&
                             static_cast<unsigned char>(start[1]) == 0xBB &&
                             static_cast<unsigned char>(start[2]) == 0xBF;
            if (bom) {
                start += 3;
                length -= 3;
            }
            // The tokenizer and the builder end with this call while the reader lives on with the
            // caller, who may then use only what the reader itself has collected.
            cHtmlTokenizer tokenizer(start, length);
            tokenizer.SetUtf8References(bom);
            auto* r = new (std::nothrow) cHtmlReader(tokenizer, path, *builder);
            if (!r) {
                result = kMemFullErr;
            } else {
                *reader = r;
                r->bom_ = bom ? 1 : 0;
                // Stays at -1 when the name yields no type.
                std::int32_t index = -1;
                FileTypeFromName(0, path, &index);
                const bool htmlName = path && IsHtmlTypeIndex(index);
                gHtmlParsing = 1;
                SetReaderFilling(true);
                const cScopedExistenceMemo existence;
                // The text cannot be much longer than its source: growing it
                // once saves copying it again and again while it is read. A
                // refusal only means it grows in steps.
                cTextBuffer& pageText = engine.Text();
                static_cast<void>(pageText.Reserve(static_cast<std::int32_t>(size) + 2));
                result = r->ParseDocument(htmlName, rawHead, grid);
                SetReaderFilling(false);
                gHtmlParsing = 0;
                // Pages mostly of markup would keep most of the room asked for.
                // A refused shrink only keeps the larger block.
                const std::int64_t used = pageText.Count();
                // Keeps the text, half as much again and a fixed reserve: 100000 bytes used allow
                // 174576. The sum is made in 64 bits because one and a half times a very large
                // text would overflow 32.
                const std::int64_t keep = std::min<std::int64_t>(used + used / 2 + 0x6000, 0x7FFFFFFF);
                if (pageText.Capacity() > keep)
                    static_cast<void>(pageText.SetCapacity(static_cast<std::int32_t>(keep)));
                // A charset named in a META goes before the mark; the mark supplies the name only
                // when the page declared none.
                if (bom && r->charsetName_[0] == 0) PStringAssignC(r->charsetName_, "utf-8");
                // Joined only after the whole page is read, since an image may name a map that
                // comes further down.
                if (result == kNoErr) result = JoinImagesToClientMaps(maps, users);
                if (result == kNoErr) {
                    // A second FORM in the same text means no form start.
                    *formStore = builder->GetPendingForm(formOffset);
                    if (!builder->FormValid()) *formStore = nullptr;
                }
            }
        }
        // The builder goes first because it was made with both lists.
        delete builder;
        delete maps;
        delete users;
        // A page read in part is not left in the engine, where a save would
        // write it without the rest. Emptying needs no memory, and a tree
        // the reader had not yet given its first block gets the usual one.
        if (result != kNoErr) {
            if (engine.Text().Length() > 0)
                static_cast<void>(engine.Replace(cTextRange(0, engine.Text().Length()), cInsertSpec()));
            if (engine.Tree().Top().Count() == 0) static_cast<void>(engine.Tree().Reset(nullptr));
        }
    }
    // Takes the added NUL off again, after a failed read too, so the block has the caller's size.
    // If the resize is refused, *text keeps the larger block, and an earlier error is not
    // overwritten.
    void* shrunk = ResizeSizedBlock(*text, size);
    if (!shrunk) {
        if (result == kNoErr) result = kMemFullErr;
    } else {
        *text = static_cast<char*>(shrunk);
    }
    if (result == kNoErr && !HasFreeMemory(0)) result = kMemFullErr;
    return result;
}
