// Runs and styles of cHtmlWriter: the text of a block run by run, with the
// style, font and link tags between them.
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
#include "html/html_writer_internal.h"

using namespace html_writer_detail;

// Walks the runs from start to end, each piece cut at the end of its run or of the range. For a
// range of 10 to 25 and runs ending at 18 and 40, the pieces are 10 to 18 and 18 to 25. Style tags
// may stay open from one piece to the next, but none outlives the call.
ResultCode cHtmlWriter::WriteBlockRuns(std::uint32_t start, std::uint32_t end, bool inPre) {
    std::uint32_t at = start;
    while (at < end && failure_ == kNoErr) {
        std::uint32_t runEnd = 0;
        const cRunObject* object = RunObjectAt(at, &runEnd);
        // A missing object or a run that does not reach past the current offset would keep the
        // loop from advancing.
        if (!object || runEnd <= at) break;
        const std::uint32_t pieceEnd = std::min(runEnd, end);
        currentRun_ = object;
        // This is the end of the whole run, which may lie beyond the block. WriteTextRun therefore
        // takes the smaller of runEnd_ and blockEnd_ when it looks ahead.
        runEnd_ = runEnd;
        // Whatever cannot sit inside a link closes it, and with it the
        // styles and FONT opened inside, so that the tags nest.
        if (!(object->GetFlags() & kRunHasLink) && writtenLink_) Keep(CloseFontAndLink());
        if (object->IsStyle() && PieceWritesNothing(at, pieceEnd, end)) {
            // Only the mark that ends the block: tags opened for it would
            // stay empty, and are not read back.
        } else if (object->IsStyle()) {
            const auto* style = static_cast<const cTextStyle*>(object);
            // The run's needs are only recorded here. WriteStyleTransition compares them with what
            // is open in the output and writes the difference before the text goes out.
            wantedLink_ = style->GetLink();
            wanted_.bits = style->Bits();
            wanted_.size = style->Size();
            wanted_.color = style->Color();
            // Script attributes are written on the script's own tag by WriteStyleTag, and would
            // otherwise end up on a FONT tag too.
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
    // The next block writes its own tags, so nothing inline may remain open here.
    Keep(CloseFontAndLink());
    currentRun_ = nullptr;
    return failure_;
}

// Tags nest in a fixed order: the link outside, FONT inside it, style tags innermost. A change to
// an outer layer therefore closes everything within it and opens it again. A mere change of style
// bits leaves the font and link alone.
ResultCode cHtmlWriter::WriteStyleTransition() {
    const bool linkChanged = !LinksEqual(wantedLink_, writtenLink_);
    // A changed link counts as a font change, because FONT lies inside the link and must be closed
    // before it.
    const bool fontChanged = wanted_.size != written_.size || !(wanted_.color == written_.color) ||
                             !AttrListsEqual(wanted_.extras, written_.extras) || linkChanged;
    // Bits outside kStyleTagMask have no tag and must not cause any. A tag's index is its bit
    // number less 12, so bit 12 is index 0 and bit 30 is index 18.
    const std::uint32_t wantedBits = wanted_.bits & kStyleTagMask;
    const std::uint32_t writtenBits = written_.bits & kStyleTagMask;
    std::uint32_t toOpen = wantedBits & ~writtenBits;
    const std::uint32_t toClose = writtenBits & ~wantedBits;
    // At most one entry per style tag: fixed arrays, no allocation per run.
    int reopen[kStyleTagCount]; // style indices, in the order to open
    int reopenCount = 0;
    if (fontChanged) {
        while (!styleStack_.empty()) {
            if (WriteStyleTag(styleStack_.back(), false) != kNoErr) return failure_;
            styleStack_.pop_back();
        }
        // All wanted styles are reopened, the highest bit outermost. They include the new ones, so
        // toOpen is cleared below to avoid opening them twice.
        for (int bit = 30; bit >= 12; --bit)
            if (wantedBits & (1u << bit)) reopen[reopenCount++] = bit - 12;
        toOpen = 0;
    } else if (toClose) {
        // Finds the outermost open tag that has to go. Everything inside it must be closed as
        // well, even styles that are still wanted. With 0, 1, 2, 3 on the stack and 1 to close,
        // the loop closes 3, 2 and 1, and then 2 and 3 are opened again in their old order.
        std::size_t deepest = styleStack_.size();
        for (std::size_t i = 0; i < styleStack_.size(); ++i) {
            if (toClose & (1u << (styleStack_[i] + 12))) {
                deepest = i;
                break;
            }
        }
        int above[kStyleTagCount];
        int aboveCount = 0;
        while (styleStack_.size() > deepest) {
            const int index = styleStack_.back();
            if (WriteStyleTag(index, false) != kNoErr) return failure_;
            styleStack_.pop_back();
            if (!(toClose & (1u << (index + 12))) && aboveCount < kStyleTagCount)
                above[aboveCount++] = index;
        }
        while (aboveCount > 0) reopen[reopenCount++] = above[--aboveCount];
    }
    // The old state is saved because the closing tags below depend on it, while written_ already
    // takes the new one.
    const cStyleState old = written_;
    const cLinkRef* oldLink = writtenLink_;
    written_ = wanted_;
    writtenLink_ = wantedLink_;
    // FONT is closed before the link that surrounds it. When just the font changes, the link stays
    // open.
    if (fontChanged && old.HasFont() && WriteTag(kTokFont, false, false, false) != kNoErr)
        return failure_;
    if (linkChanged && oldLink && WriteTag(kTokA, false, false, false) != kNoErr)
        return failure_;
    // The link opens before FONT so that it ends up outside.
    if (linkChanged && wantedLink_) {
        if (WriteTagOpen(kTokA, false) != kNoErr ||
            WriteUrlAttr("HREF", wantedLink_, true) != kNoErr ||
            WriteExtraAttrs(wantedLink_->GetExtraAttrs()) != kNoErr ||
            WriteToken(kTokClose, false, false) != kNoErr)
            return failure_;
    }
    if (fontChanged && wanted_.HasFont()) {
        if (WriteTagOpen(kTokFont, false) != kNoErr) return failure_;
        // Size 0 and an unset color are left out, so FONT can carry just one of them.
        if (wanted_.size != 0 && WriteNumAttr("SIZE", wanted_.size, false) != kNoErr)
            return failure_;
        if (!wanted_.color.IsUnset()) {
            Str255 hex;
            FormatColorHex(wanted_.color, hex);
            // The hex text is a Pascal string, with its length in byte 0.
            if (WriteAttrN("COLOR", reinterpret_cast<const char*>(hex + 1), hex[0]) != kNoErr)
                return failure_;
        }
        if (WriteExtraAttrs(wanted_.extras) != kNoErr ||
            WriteToken(kTokClose, false, false) != kNoErr)
            return failure_;
    }
    for (int k = 0; k < reopenCount; ++k) {
        // Pushing in the order of writing keeps the top of the stack equal to the innermost open
        // tag, which the closing code relies on.
        const int index = reopen[k];
        if (WriteStyleTag(index, true) != kNoErr) return failure_;
        styleStack_.push_back(index);
    }
    // New styles go inside those already open, lowest bit first.
    for (int bit = 12; bit <= 30; ++bit) {
        if (!(toOpen & (1u << bit))) continue;
        if (WriteStyleTag(bit - 12, true) != kNoErr) return failure_;
        styleStack_.push_back(bit - 12);
    }
    return failure_;
}

// Closes from the inside out: style tags, then FONT, then the link. The wanted state is cleared
// along with the written one, so a caller that means to resume the same styles has to save it
// first, as WriteBlockTransition does.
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
    // Values from 127 to 159 stay in class 0 and are sent unchanged.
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
    // Script text goes out as it is, since references are not decoded inside a script element.
    if (inScript_) {
        // The mark that ends the block is no script text.
        if (length > 0 && offset + length == blockEnd_ && IsTextMark(bytes[length - 1]) &&
            bytes[length - 1] != kMarkLineBreak)
            --length;
        return WriteBytes(bytes, static_cast<std::int32_t>(length));
    }

    // Each pass either writes a stretch of plain bytes in one call or handles a single special
    // byte in the switch.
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
                // The blank is measured where it would land. At column 108, "abcd efg" stops at
                // the blank because 108 plus 4 is over the limit. "abcd" is written, and the next
                // pass puts a line end in place of the blank. Preformatted text is never wrapped,
                // as its blanks and line ends show.
                if (!inPre && column_ + static_cast<std::int32_t>(j - i) >= 110) break;
                // A blank in front of an element is left to the switch, where BlankBeforeOwnLine
                // decides whether it is written.
                if (offset + j + 1 < blockEnd_ && text_[offset + j + 1] == kElementByte) break;
            }
            ++j;
        }
        if (j > i) {
            Keep(WriteBytes(bytes + i, static_cast<std::int32_t>(j - i)));
            // One less than the stop, because the loop adds one before the next pass.
            i = j - 1;
            continue;
        }
        const std::uint32_t at = offset + i;
        const unsigned char b = bytes[i];
        const bool lastOfBlock = at + 1 == blockEnd_;
        switch (b) {
        case kMarkLineBreak: {
            // A break that ends the block is written only if FinalBreakWritten agrees.
            if (lastOfBlock && !FinalBreakWritten(at)) break;
            if (inPre) {
                Keep(WriteLineEnd());
                break;
            }
            // The line end after the tag is for the source only. The indent lines the next text up
            // with the block.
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
            // Indexed by distance from the first mark, so the three marks must have consecutive
            // values in the order left, right, all.
            static constexpr const char* kClear[3] = {"\"left\"", "\"right\"", "\"all\""};
            Keep(WriteTagOpen(kTokBr, false));
            Keep(WriteString(" clear = ", false, false));
            Keep(WriteString(kClear[b - kMarkBreakClearLeft], false, false));
            Keep(WriteToken(kTokClose, true, false));
            Keep(WriteIndent());
            break;
        }
        case kMarkParagraph:
            // The mark at the end of the block is skipped, since it closes the block itself. One
            // inside the block ends a paragraph and starts another of the same kind.
            if (!lastOfBlock)
                Keep(WriteBlockTransition(at, at + 1 == runEnd_, at > 0 ? text_[at - 1] : 0));
            break;
        case kMarkBareLineEnd:
            Keep(WriteLineEnd());
            break;
        // These two bytes write nothing. AmpersandStaysPlain knows this and escapes an ampersand
        // in front of either.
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
                // The look-ahead stops where the run or block ends, because a tag may come next.
                // At offset 20 with the run ending at 24 and the block at 30, three following
                // bytes are offered.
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

// Writes the change between two paragraphs of one block, called by WriteTextRun for a paragraph
// mark inside it. It closes the inline tags, ends the old paragraph, starts the new one and, if
// the run goes on, restores its styles.
ResultCode cHtmlWriter::WriteBlockTransition(std::uint32_t offset, bool lastInRun,
                                             unsigned char previous) {
    if (!block_) return failure_;
    const std::int32_t kind = blockKind_;
    // A value of -1 means that no closing tag is written.
    int closeTag = -1;
    int openTag = -1;
    if (kind == kBlockContinuation || kind == kBlockListItem || kind == kBlockDefinition ||
        kind == kBlockAddress) {
        // A further paragraph inside an item or an address: only the new
        // one is tagged.
        openTag = kTokP;
    } else if ((kind >= kBlockNormal && kind <= kBlockAddress) || kind == kBlockRawTag ||
               kind == kBlockTerm) {
        closeTag = openTag = TagForKind(kind);
    } else {
        return failure_;
    }
    (void)offset;
    // Simple text has no block tag to close and reopen, so two BR tags stand for the paragraph
    // break.
    if (simpleText_) {
        Keep(WriteTag(kTokBr, true, true, false));
        return WriteTag(kTokBr, true, true, false);
    }
    const bool inPre = kind == kBlockPreformatted;
    // Two marks in a row mean an empty paragraph. The first has already started a new block, so
    // the second adds a BR tag, or a line end in preformatted text, instead of an empty pair of
    // tags.
    if (previous == kMarkParagraph && (kind <= kBlockPreformatted || kind == kBlockRawTag)) {
        if (inPre) return WriteLineEnd();
        return WriteTag(kTokBr, true, true, true);
    }
    // CloseFontAndLink clears both of these, so they are saved for the end of the method.
    const cStyleState keep = wanted_;
    const cLinkRef* keepLink = wantedLink_;
    Keep(CloseFontAndLink());
    if (closeTag >= 0) Keep(WriteTag(closeTag, false, false, false));
    Keep(WriteLineEnd());
    Keep(WriteLineEnd());
    Keep(WriteBlockStartTag(*block_, openTag, blockAlignByContainer_));
    // HTML readers drop a line end directly after the PRE tag. One more is written so that a
    // paragraph starting with a line break keeps it.
    if (inPre && offset + 1 < blockEnd_ && text_[offset + 1] == kMarkLineBreak) Keep(WriteLineEnd());
    // The same run continues after the mark, so its styles must be opened again in the new
    // paragraph. If the mark ends the run, WriteBlockRuns sets the next run's styles itself.
    if (!lastInRun && failure_ == kNoErr) {
        wanted_ = keep;
        wantedLink_ = keepLink;
        Keep(WriteStyleTransition());
    }
    return failure_;
}
