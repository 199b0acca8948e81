/*
 * Turns the tokens of paragraphs, addresses, preformatted text, headings, definition terms and raw
 * tags into calls on the text builder. The block parsers share one pattern: read the tag's
 * attributes, open a block with BeginBlock, loop over the tokens, and pass the start offset back
 * to EndBlock. A token that ends a block without belonging to it is put back with Unread, so the
 * caller meets it next. Nested tags go to child parsers that work on the same tokenizer and
 * builder, so both move on while a child runs.
 */
#include <cstring>

#include "elements/tag_holders.h"
#include "html/content_parsers.h"
#include "html/table_parsers.h"
#include "html/tag_vocabulary.h"
#include "toolbox/memory.h"

namespace {

// Relies on the heading codes lying in one unbroken ascending range.
bool IsHeading(std::int32_t t) { return t >= kTagH1 && t <= kTagH6; }

// CENTER inside a paragraph or heading: the centred (or no longer centred)
// text gets a block of its own when text-level content follows.
ResultCode Center(cHtmlTokenizer& tok, cTextBuilder& builder, std::int8_t kind,
                  std::uint32_t* start, bool continueBlock, bool splitBeforeTable) {
    const std::uint32_t offset = builder.TextOffset();
    // Asked before SkipTag, which moves the tokenizer off the tag in question.
    const bool startTag = !tok.IsEndTag();
    tok.SkipTag();
    if (startTag) {
        if (const ResultCode r = builder.PushAlign(2); r != kNoErr) return r;
    } else {
        builder.PopAlign();
    }
    // With continueBlock the caller has opened no block and its start is still 0, so only the
    // alignment may change here; ending a block would use an offset that was not set.
    if (continueBlock) return kNoErr;
    // No text has been added since the block began, so the block itself is centred and no empty
    // one is left behind. With a start of 120, an offset of 120 ends here, while 125 goes on to
    // the split below.
    if (startTag && offset == *start) {
        builder.SetBlockAlign(4);
        return kNoErr;
    }
    while (tok.NextToken() == kTokenSpace) {
    }
    // The loop stops only after reading the first token that is no space; setting the position
    // back to that token's start lets the caller read it again.
    tok.SetPosition(tok.TokenStart());
    std::int32_t category = 0;
    const std::int32_t next = tok.PeekToken(&category);
    // A table splits the block only for a caller that asks for it: the paragraph parser does, the
    // heading parser does not. At the end of the text there is no split, which would only add an
    // empty block.
    if (next != kTokenEnd && ((category & kCatTextLevel) || (splitBeforeTable && next == kTagTABLE))) {
        if (const ResultCode r = builder.EndBlock(kind, *start, false); r != kNoErr) return r;
        // BeginBlock writes the new offset through start, so the caller's own EndBlock later
        // closes this second block and not the first one again. The null attributes mean that
        // those of the original tag are not given a second time.
        if (const ResultCode r = builder.BeginBlock(kind, start, nullptr); r != kNoErr) return r;
        if (startTag) builder.SetBlockAlign(4);
    }
    return kNoErr;
}

} // namespace

// An implied paragraph has no tag of its own in the text, so the end tag test and the reading of
// attributes are left out for it. A stray end tag is skipped and makes no block.
ResultCode cParagraphParser::Parse(bool implied) {
    if (!implied && IsEnd()) {
        SkipWhole();
        return kNoErr;
    }
    cParaAlignAttrs attrs(Tok().Cursor(), false);
    if (!implied)
        if (const ResultCode r = attrs.Parse(); r != kNoErr) return r;
    // Returning here, before BeginBlock, leaves no empty block ahead of the list or quote;
    // PeekToken leaves the tag for the caller.
    if (context_ == kTagP && Builder().IsTopLevel()) {
        // A P directly before a list or quote makes no paragraph.
        std::int32_t category = 0;
        const std::int32_t next = Tok().PeekToken(&category);
        if (next == kTagBLOCKQUOTE || next == kTagUL || next == kTagOL || next == kTagDL ||
            next == kTagLI || next == kTagDD)
            return kNoErr;
    }
    if (context_ == kTagP && !implied) {
        // Nor does a P directly before literal text, a block of its own.
        cHtmlTokenizer::State saved;
        // NextNonSpace moves the tokenizer, unlike the peek above, so the state is put back
        // whichever way the test turns out.
        Tok().SaveState(&saved);
        NextNonSpace();
        const bool literal = StartsLiteralText(Tok());
        Tok().RestoreState(saved);
        if (literal) return kNoErr;
    }
    // The kind also counts at the end of the method: a continuation closed by its own end tag gets
    // no paragraph break.
    const std::int8_t kind = context_ == kTagADDRESS ? kBlockAddress
                             : (context_ == kTagLI || context_ == kTagDD) ? kBlockContinuation
                                                                          : kBlockNormal;
    std::uint32_t start = 0;
    // When continuing, the text goes into a block that is already open: this method then neither
    // begins nor ends one, and start stays 0.
    if (!continue_) {
        if (const ResultCode r = Builder().BeginBlock(kind, &start, &attrs); r != kNoErr) return r;
        if (attrs.align != -1) Builder().SetBlockAlign(static_cast<std::uint8_t>(attrs.align));
    }
    SkipSpaces();
    // Drops the paragraph's own end tags, with the blanks around them, while there is no text yet.
    // In "<P></P>text" the end tag is passed over and the text still belongs to this paragraph.
    for (;;) {
        const std::int32_t t = NextNonSpace();
        if (t == context_ && IsEnd()) {
            SkipWhole();
            continue;
        }
        Unread();
        break;
    }
    // These two record how the loop ended, from which the paragraph break is worked out after it.
    std::int32_t endedBy = 0;
    bool closedByOwn = false;
    bool first = true;
    // The order of the tests matters: tags handled in a special way must be caught before the
    // general test for text-level tags, which would end the paragraph at them or pass them to
    // cTextTagParser.
    for (;;) {
        const std::int32_t t = Tok().NextToken();
        const bool end = IsEnd();
        ResultCode r = kNoErr;
        if (t == kTokenChar) {
            r = AppendCharToken();
        } else if (t == kTokenSpace) {
            // A whole run of blanks becomes one AppendChar(0), a folded space that DropFoldedSpace
            // can take back before a rule.
            SkipSpaces();
            r = Builder().AppendChar(0);
        } else if (t == context_ && end) {
            SkipWhole();
            std::int32_t category = 0;
            const std::int32_t next = Tok().PeekToken(&category);
            // Text-level content after the end tag of LI or DD still belongs to the item, so the
            // block stays open. An end tag of P or ADDRESS closes at once.
            if ((context_ == kTagLI || context_ == kTagDD) && next != kTokenEnd &&
                (category & kCatTextLevel))
                continue;
            closedByOwn = true;
            break;
        } else if (t == kTagP && context_ == kTagADDRESS && !continue_) {
            // An address holds paragraphs: each P begins the next one.
            if (end) {
                SkipWhole();
            } else {
                cParaAlignAttrs next(Tok().Cursor(), false);
                if ((r = next.Parse()) != kNoErr) return r;
                // A P right at the start of the block only sets its alignment. With a start of 40,
                // an offset of 40 keeps the block, while 52 closes it with a paragraph break and
                // begins the next at a new start.
                if (Builder().TextOffset() > start) {
                    if ((r = Builder().EndBlock(kind, start, true)) != kNoErr) return r;
                    if ((r = Builder().BeginBlock(kind, &start, &next)) != kNoErr) return r;
                }
                if (next.align != -1) Builder().SetBlockAlign(static_cast<std::uint8_t>(next.align));
                SkipSpaces();
            }
        } else if (t == kTagMAP) {
            cMapParser map(Tok(), Path(), Builder(), true, false);
            r = RunChild(map, false, false);
        } else if (t == kTagCENTER) {
            // Center may split the block and change start, which is why its address is passed.
            r = Center(Tok(), Builder(), kind, &start, continue_, true);
        } else if (StartsLiteralText(Tok())) {
            // Literal text is a block of its own, as PRE is.
            Unread();
            // Recorded as PRE whatever tag it was, so that the paragraph ends with a paragraph
            // break.
            endedBy = kTagPRE;
            break;
        } else if (t == kTokenUnknown) {
            r = RawTag(false);
        } else if (t == kTagHR) {
            if (end) {
                SkipWhole();
            } else {
                cHrAttrs hr(Tok().Cursor(), false);
                if ((r = hr.Parse()) != kNoErr) return r;
                cEmbeddedElement* rule = nullptr;
                if ((r = Builder().Writer().MakeRule(hr, &rule)) != kNoErr) return r;
                // The rule stands on a line of its own: the line end
                // written before it is no blank of the text.
                if (rule) Builder().DropFoldedSpace();
                // MakeRule may leave rule null without an error; then nothing is inserted and the
                // folded space stays.
                if (rule && (r = Builder().InsertObject(rule)) != kNoErr) return r;
                SkipSpaces();
            }
        } else if (t == kTagTABLE || (first && t > 0 && (Category() & kCatTableCell))) {
            // A table stands in the paragraph's text; a row or cell tag as
            // the paragraph's first token begins an implied table.
            if (end) {
                Unread();
                endedBy = t;
                break;
            }
            const bool impliedTable = t != kTagTABLE;
            // The row or cell tag is put back because the table parser must read it itself; an
            // explicit TABLE tag has already been taken.
            if (impliedTable) Unread();
            r = ParseTableInParagraph(Tok(), Path(), Builder(), impliedTable);
            if (r == kNoErr) SkipSpaces();
        } else if (t == kTokenEnd || !(Category() & kCatTextLevel) ||
                   (t == kTagCAPTION && end && Builder().inCaption)) {
            Unread();
            endedBy = t;
            break;
        } else if (end) {
            r = Builder().EndTag(t);
            SkipWhole();
        } else {
            cTextTagParser tag(Tok(), Path(), Builder(), false);
            r = RunChild(tag, false, false);
        }
        // From the second token on, a row or cell tag no longer starts an implied table.
        first = false;
        if (r != kNoErr) return r;
    }
    if (continue_) return kNoErr;
    // A paragraph closed by its own end tag, or cut off by a following P or literal text, gets the
    // break. One cut off by UL does not, nor does an item closed by its LI end tag.
    const bool paragraphBreak = endedBy == kTagP || endedBy == kTagPRE ||
                                (closedByOwn && kind != kBlockContinuation);
    return Builder().EndBlock(kind, start, paragraphBreak);
}

ResultCode cPreParser::Parse(bool implied) {
    if (!implied && IsEnd()) {
        SkipWhole();
        return kNoErr;
    }
    cTagAttrs attrs(Tok().Cursor(), false);
    if (!implied)
        if (const ResultCode r = attrs.Parse(); r != kNoErr) return r;
    std::uint32_t start = 0;
    if (const ResultCode r = Builder().BeginBlock(kBlockPreformatted, &start, &attrs); r != kNoErr)
        return r;
    // One line end directly after the PRE tag is dropped.
    const char* p = Tok().Position();
    // CR, LF and CR LF each count as one line end. After "<PRE>" the bytes CR LF CR LF lose the
    // first pair and keep the second as an empty line. This is done on the raw position, before
    // the loop reads its first token.
    if (p < Tok().TextEnd() && *p == '\r') ++p;
    if (p < Tok().TextEnd() && *p == '\n') ++p;
    Tok().SetPosition(p);
    bool paragraphBreak = false;
    for (;;) {
        const std::int32_t t = Tok().NextToken();
        const bool end = IsEnd();
        ResultCode r = kNoErr;
        std::uint8_t fresh = 0;
        if (t == kTokenChar) {
            r = AppendCharToken(&fresh);
        } else if (t == kTokenSpace) {
            const auto c = static_cast<unsigned char>(Tok().CurrentChar());
            if (c == '\r' || c == '\n') {
                const char* q = Tok().Position();
                // Position is already past the CR, so q points at the next character; stepping
                // over an LF there keeps CR LF from giving two line breaks.
                if (c == '\r' && q < Tok().TextEnd() && *q == '\n') Tok().SetPosition(q + 1);
                r = Builder().AppendChar(kMarkLineBreak, &fresh);
            } else {
                // Other blanks are passed on one by one, not folded as in the other block parsers.
                r = Builder().AppendChar(c, &fresh);
            }
        } else if (t == kTagPRE && end) {
            SkipWhole();
            paragraphBreak = true;
            break;
        } else if (t == kTokenUnknown) {
            r = RawTag(false);
        } else if (t == kTagMAP) {
            cMapParser map(Tok(), Path(), Builder(), true, false);
            r = RunChild(map, false, false);
        } else if (t == kTagCENTER) {
            // Only the alignment changes; the preformatted block is not split as Center would do.
            SkipWhole();
            if (end)
                Builder().PopAlign();
            else
                r = Builder().PushAlign(2);
        } else if (t == kTagHR || IsHeading(t)) {
            // Just the tag is dropped: the words of a heading stay in the preformatted text.
            SkipWhole();
        } else if (t == kTagP) {
            SkipWhole();
            // Start and end tags both come here, so "<P>x</P>" puts a line break before and after
            // the x.
            r = Builder().AppendChar(kMarkLineBreak, &fresh);
        } else if (t == kTokenEnd || !(Category() & kCatTextLevel)) {
            Unread();
            break;
        } else if (end) {
            r = Builder().EndTag(t);
            SkipWhole();
        } else {
            cTextTagParser tag(Tok(), Path(), Builder(), true);
            r = RunChild(tag, false, false);
        }
        if (r != kNoErr) return r;
    }
    return Builder().EndBlock(kBlockPreformatted, start, paragraphBreak);
}

ResultCode cHeadingParser::Parse(bool implied) {
    if (!implied && IsEnd()) {
        SkipWhole();
        return kNoErr;
    }
    // Kept from the start, since Token changes as the loop reads on and the heading is closed by
    // the end tag of this same level.
    const std::int32_t level = Token();
    // The block kind is worked out from the tag code, so the numbering of the heading tags and
    // that of the heading kinds must keep this distance of 5.
    const auto kind = static_cast<std::int8_t>(level - 5);
    cParaAlignAttrs attrs(Tok().Cursor(), false);
    if (!implied)
        if (const ResultCode r = attrs.Parse(); r != kNoErr) return r;
    std::uint32_t start = 0;
    if (const ResultCode r = Builder().BeginBlock(kind, &start, &attrs); r != kNoErr) return r;
    if (attrs.align != -1) Builder().SetBlockAlign(static_cast<std::uint8_t>(attrs.align));
    SkipSpaces();
    // Only the heading's own end tag sets this; a heading cut off by another token ends without a
    // paragraph break.
    bool paragraphBreak = false;
    for (;;) {
        const std::int32_t t = Tok().NextToken();
        const bool end = IsEnd();
        ResultCode r = kNoErr;
        if (t == kTokenChar) {
            r = AppendCharToken();
        } else if (t == kTokenSpace) {
            SkipSpaces();
            r = Builder().AppendChar(0);
        } else if (t == level && end) {
            SkipWhole();
            paragraphBreak = true;
            break;
        } else if (StartsLiteralText(Tok())) {
            Unread();
            break;
        } else if (t == kTokenUnknown || t == kTagLI || t == kTagDT || t == kTagDD) {
            // A list item has no place in a heading: kept as it was written,
            // it neither ends the heading nor joins its text to what follows.
            r = RawTag(false);
        } else if (t == kTagMAP) {
            cMapParser map(Tok(), Path(), Builder(), true, false);
            r = RunChild(map, false, false);
        } else if (t == kTagCENTER) {
            // The heading has opened its block in all cases, so Center may split it; a following
            // TABLE is by itself no reason to, as this loop has no branch for tables.
            r = Center(Tok(), Builder(), kind, &start, false, false);
        } else if (t == kTagHR) {
            if (end) {
                SkipWhole();
            } else {
                cHrAttrs hr(Tok().Cursor(), false);
                if ((r = hr.Parse()) != kNoErr) return r;
                cEmbeddedElement* rule = nullptr;
                if ((r = Builder().Writer().MakeRule(hr, &rule)) != kNoErr) return r;
                // The rule stands on a line of its own: the line end
                // written before it is no blank of the text.
                if (rule) Builder().DropFoldedSpace();
                if (rule && (r = Builder().InsertObject(rule)) != kNoErr) return r;
                SkipSpaces();
            }
        } else if (t == kTokenEnd || !(Category() & kCatTextLevel)) {
            Unread();
            break;
        } else if (end) {
            r = Builder().EndTag(t);
            SkipWhole();
        } else {
            cTextTagParser tag(Tok(), Path(), Builder(), false);
            r = RunChild(tag, false, false);
        }
        if (r != kNoErr) return r;
    }
    return Builder().EndBlock(kind, start, paragraphBreak);
}

ResultCode cDefTermParser::Parse(bool implied) {
    if (!implied && IsEnd()) {
        SkipWhole();
        return kNoErr;
    }
    cTagAttrs attrs(Tok().Cursor(), false);
    if (!implied)
        if (const ResultCode r = attrs.Parse(); r != kNoErr) return r;
    std::uint32_t start = 0;
    if (const ResultCode r = Builder().BeginBlock(kBlockTerm, &start, &attrs); r != kNoErr)
        return r;
    SkipSpaces();
    for (;;) {
        const std::int32_t t = Tok().NextToken();
        const bool end = IsEnd();
        ResultCode r = kNoErr;
        if (t == kTokenChar) {
            r = AppendCharToken();
        } else if (t == kTokenSpace) {
            SkipSpaces();
            r = Builder().AppendChar(0);
        } else if (t == kTagDT && end) {
            SkipWhole();
            std::int32_t category = 0;
            const std::int32_t next = Tok().PeekToken(&category);
            // Text-level content after the end tag of DT stays in the term, as it does for LI and
            // DD in a paragraph.
            if (next != kTokenEnd && (category & kCatTextLevel)) continue;
            break;
        } else if (t == kTagHR) {
            if (end) {
                SkipWhole();
            } else {
                cHrAttrs hr(Tok().Cursor(), false);
                if ((r = hr.Parse()) != kNoErr) return r;
                cEmbeddedElement* rule = nullptr;
                if ((r = Builder().Writer().MakeRule(hr, &rule)) != kNoErr) return r;
                // The rule stands on a line of its own: the line end
                // written before it is no blank of the text.
                if (rule) Builder().DropFoldedSpace();
                if (rule && (r = Builder().InsertObject(rule)) != kNoErr) return r;
                SkipSpaces();
            }
        } else if (StartsLiteralText(Tok())) {
            Unread();
            break;
        } else if (t == kTagFONT || t == kTagBASEFONT || t == kTagCENTER || t == kTagMAP ||
                   t == kTokenUnknown) {
            bool handled = false;
            // CENTER and MAP have no branch of their own here, so a CENTER does not go through
            // Center and its splitting of the block.
            r = InPlace(&handled, false);
        } else if (t == kTokenEnd || !(Category() & kCatTextLevel)) {
            Unread();
            break;
        } else if (end) {
            r = Builder().EndTag(t);
            SkipWhole();
        } else {
            cTextTagParser tag(Tok(), Path(), Builder(), false);
            r = RunChild(tag, false, false);
        }
        if (r != kNoErr) return r;
    }
    // A term gets no paragraph break, however it ended.
    return Builder().EndBlock(kBlockTerm, start, false);
}

// Copies the tag or comment into a sized block, wraps that in an element through MakeRawHtml and
// inserts it into the text. With ownBlock_ the element gets a block to itself; otherwise it joins
// the block being built.
ResultCode cRawTagParser::Parse(bool) {
    const bool endTag = IsEnd();
    const bool comment = (Category() & kCatComment) != 0;
    const bool dashed = comment && Tok().IsDashedComment();
    std::uint32_t start = 0;
    if (ownBlock_)
        if (const ResultCode r = Builder().BeginBlock(kBlockRawTag, &start, nullptr); r != kNoErr)
            return r;
    char* text = nullptr;
    std::int32_t length = 0;
    if (dashed) {
        // Length and text are taken before SkipWhole, which moves the tokenizer past the comment
        // they are read from.
        length = Tok().CommentTextLength();
        text = static_cast<char*>(NewSizedBlock(static_cast<std::uint32_t>(length)));
        if (text && length) std::memcpy(text, Tok().CommentText(), static_cast<std::size_t>(length));
        SkipWhole();
    } else if (comment) {
        // A plain declaration keeps its exact bytes from "<" to ">".
        const char* from = Tok().TokenStart() + 1;
        const char* close = Tok().Position();
        length = static_cast<std::int32_t>(close - from);
        text = static_cast<char*>(NewSizedBlock(static_cast<std::uint32_t>(length)));
        if (text && length) std::memcpy(text, from, static_cast<std::size_t>(length));
        SkipWhole();
    } else {
        text = CopyRawTagText(Tok(), &length);
    }
    // One test serves all three ways of making the copy. A length of 0 still asks for a block, so
    // an empty comment is not mistaken for a lack of memory.
    if (!text) return kMemFullErr;
    cEmbeddedElement* raw = nullptr;
    if (const ResultCode r = Builder().Writer().MakeRawHtml(text, length, dashed, endTag, &raw);
        r != kNoErr) {
        // After a failure the text still belongs to this method and is freed here; after success
        // it is left to the element.
        FreeSizedBlock(text);
        return r;
    }
    if (const ResultCode r = Builder().InsertObject(raw); r != kNoErr) return r;
    if (ownBlock_) return Builder().EndBlock(kBlockRawTag, start, false);
    return kNoErr;
}
