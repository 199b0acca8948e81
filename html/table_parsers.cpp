/*
 * Reads a table from the token stream into a table element. The table, row and cell loops take one
 * token at a time; a token that belongs to an outer level is given back with Unread and the loop
 * returns, so the enclosing parser sees it next. The parsers drive cTextStoreWriter, whose table_
 * is the one table under construction: BeginTable must come before captions, rows, cells and raw
 * items, and EndTable or AbandonTable clears it. Captions and cells are read into builders of
 * their own, which take shared state from the enclosing builder through ShareFrom and hand form
 * state back through TakeCellForm.
 */
#include "html/table_parsers.h"

#include <cstring>
#include <new>

#include "elements/table_element.h"
#include "elements/tag_holders.h"
#include "html/tag_vocabulary.h"
#include "toolbox/ascii.h"
#include "toolbox/memory.h"
#include "toolbox/text_compare.h"

namespace {

// Relies on the six heading ids being consecutive, 6 to 11.
bool IsHeading(std::int32_t t) { return t >= kTagH1 && t <= kTagH6; }

// Reads the attributes of an explicit start tag; false when the parser ends
// here (an end tag skipped whole, or the holder's failure in `result`).
bool OpenTag(cHtmlTokenizer& tokenizer, cTagAttrs& attrs, bool implied, ResultCode* result) {
    *result = kNoErr;
    // An implied element has no tag in the text, so attrs keeps what its constructor set and the
    // current token stays for the content.
    if (implied) return true;
    // Inner loops give back end tags they do not own, and those tags are used up here. For </TD>
    // the cell loop unreads it, the row opens a cell parser on it, and this skips the tag and
    // returns false with kNoErr, so no cell is made. </TR> and </CAPTION> take the same way
    // through the table loop.
    if (tokenizer.IsEndTag()) {
        tokenizer.SkipTag();
        return false;
    }
    *result = attrs.Parse();
    return *result == kNoErr;
}

// Callers test t > 0 first: </HTML> arrives as kTokenEnd with the kCatHead bit still set, and must
// end the parse instead of being skipped.
bool SkippedEverywhere(std::int32_t t, std::int32_t category) {
    return t == kTagBODY || (category & (kCatHead | kCatFrames));
}

// The current tag (or comment) kept with the table as its exact bytes,
// a STYLE through its end tag.
ResultCode KeepRawItem(cHtmlTokenizer& tokenizer, cTextBuilder& builder, bool inRow) {
    // Taken before the tag is skipped, because the span is measured from here to the position
    // reached afterwards.
    const char* from = tokenizer.TokenStart();
    if (tokenizer.Category() & kCatComment) {
        tokenizer.SkipTag();
    } else {
        std::int32_t length = 0;
        // The copy is made only to move the tokenizer past the item; its text and length are
        // dropped, and the bytes kept come straight from the source. A null return is reported as
        // lack of memory.
        char* text = CopyRawTagText(tokenizer, &length);
        if (!text) return kMemFullErr;
        FreeSizedBlock(text);
    }
    const auto length = static_cast<std::int32_t>(tokenizer.Position() - from);
    return builder.Writer().AddTableRawItem(from, length, inRow);
}

// Reads the content of a cell or caption into its own builder.
class cCellContentParser : public cContentParser {
  public:
    cCellContentParser(cHtmlTokenizer& t, const unsigned char* p, cTextBuilder& b, bool caption)
        : cContentParser(t, p, b), caption_(caption) {}
    // The argument has no use here: the cell or caption parser has already dealt with the start
    // tag.
    ResultCode Parse(bool) override { return caption_ ? Caption() : Cell(); }

  private:
    // With implied true the callers have unread the current token first, so the paragraph reads it
    // as its own content. With implied false the current tag is the paragraph's own.
    ResultCode Paragraph(std::int32_t context, bool implied) {
        cParagraphParser p(Tok(), Path(), Builder(), context, false);
        return RunChild(p, implied, true);
    }
    ResultCode Cell();
    ResultCode Caption();
    bool caption_;
};

// Opens a child parser for each block found and loops until a token shows that the cell is over.
// The order of the tests matters: FONT, BASEFONT and MAP are also text level, and TABLE and HR are
// also blocks, so the particular tags are tested before the category bits.
ResultCode cCellContentParser::Cell() {
    for (;;) {
        const std::int32_t t = NextNonSpace();
        const bool end = IsEnd();
        const std::int32_t category = Category();
        ResultCode r = kNoErr;
        // A missing </TD> needs no special care: the next TD, TH or TR, as start or end tag,
        // closes this cell and is left for the row.
        if (t == kTokenEnd || (t > 0 && (category & kCatTableCell))) {
            Unread();
            return kNoErr;
        }
        // Such an end tag closes the cell and is used up. Left unread, </DD> would match nothing
        // in the row loop or the table loop either, and both would return, ending the whole table.
        if ((t == kTagDD || t == kTagDL) && end) {
            SkipWhole();
            return kNoErr;
        }
        if (t == kTagFONT || t == kTagBASEFONT || t == kTagDIV || t == kTagCENTER ||
            t == kTagMAP || t == kTokenUnknown) {
            // The flag is required by InPlace but not looked at; only the result decides whether
            // the loop goes on.
            bool handled = false;
            r = InPlace(&handled, true);
        } else if (t == kTagUL || t == kTagOL) {
            cListParser p(Tok(), Path(), Builder(), t);
            r = RunChild(p, false, true);
        } else if (t == kTagTABLE) {
            // </TABLE> belongs to the table around this cell, so it is left for the row and table
            // loops. A start tag is a nested table, which stands in a paragraph's text and so
            // needs an implied paragraph around it.
            Unread();
            if (end) return kNoErr;
            r = Paragraph(kTagP, true);
        } else if (t == kTagLI) {
            if (end) {
                SkipWhole();
            } else {
                // An LI with no list around it opens an implied UL, which reads the LI again as
                // its first item.
                Unread();
                cListParser p(Tok(), Path(), Builder(), kTagUL);
                r = RunChild(p, true, true);
            }
        } else if (t == kTagDL) {
            cDefListParser p(Tok(), Path(), Builder());
            r = RunChild(p, false, true);
        } else if (t == kTagBLOCKQUOTE) {
            cBlockQuoteParser p(Tok(), Path(), Builder(), t);
            r = RunChild(p, false, true);
        } else if (t == kTagHR) {
            if (end) {
                SkipWhole();
            } else {
                // A rule also stands in a paragraph's text, so it is read again from inside an
                // implied one.
                Unread();
                r = Paragraph(kTagP, true);
            }
        } else if (t == kTagP || t == kTagADDRESS) {
            r = Paragraph(t, false);
        } else if (IsHeading(t)) {
            if (end) {
                SkipWhole();
            } else {
                cHeadingParser p(Tok(), Path(), Builder());
                r = RunChild(p, false, true);
            }
        } else if (t == kTagPRE) {
            cPreParser p(Tok(), Path(), Builder());
            r = RunChild(p, false, true);
        } else if (t == kTokenChar || (t > 0 && (category & kCatTextLevel))) {
            // Without this the first character or the opening tag would be lost to the new
            // paragraph.
            Unread();
            r = Paragraph(kTagP, true);
        } else if (t > 0 && SkippedEverywhere(t, category)) {
            SkipWhole();
        } else {
            // A DT or an opening DD lands here, for example. The row and table loops do not accept
            // them either, so they end the table as well.
            Unread();
            return kNoErr;
        }
        if (r != kNoErr) return r;
    }
}

// Accepts less than a cell: lists, tables, block quotes, PRE and table cell tags fall to the last
// branch and end the caption. </CAPTION> is unread so that the table loop passes it to a caption
// parser, which skips it.
ResultCode cCellContentParser::Caption() {
    for (;;) {
        const std::int32_t t = NextNonSpace();
        const bool end = IsEnd();
        const std::int32_t category = Category();
        ResultCode r = kNoErr;
        if (t == kTagCAPTION && end) {
            Unread();
            return kNoErr;
        }
        if (t == kTagFONT || t == kTagBASEFONT || t == kTagDIV || t == kTagCENTER ||
            t == kTagMAP || t == kTokenUnknown) {
            bool handled = false;
            r = InPlace(&handled, true);
        } else if (t == kTagP) {
            if (end)
                SkipWhole();
            else
                r = Paragraph(kTagP, false);
        } else if (IsHeading(t)) {
            if (end) {
                SkipWhole();
            } else {
                cHeadingParser p(Tok(), Path(), Builder());
                r = RunChild(p, false, true);
            }
        } else if (t == kTokenChar || (t > 0 && (category & kCatTextLevel))) {
            if (end && t != kTokenChar) {
                // A closing </B>, say, only turns the style off in the caption's builder; it does
                // not open an empty paragraph, as it would if it took the branch below.
                r = Builder().EndTag(t);
                SkipWhole();
            } else {
                Unread();
                r = Paragraph(kTagP, true);
            }
        } else if (t > 0 && SkippedEverywhere(t, category)) {
            SkipWhole();
        } else {
            Unread();
            return kNoErr;
        }
        if (r != kNoErr) return r;
    }
}

// The whole table from its start tag through the matching end tag, as the
// text of one raw item (after "<", before the final ">").
ResultCode KeepRawTable(cHtmlTokenizer& tokenizer, cTextBuilder& builder) {
    // Works on the source bytes instead of tokens, since nothing inside the table is to be parsed.
    // Only TABLE tags are counted, to find the end tag that matches the first start tag.
    const char* const start = tokenizer.TokenStart();
    const char* const end = tokenizer.TextEnd();
    std::int32_t depth = 0;
    const char* close = nullptr;
    for (const char* p = start; p < end; ++p) {
        if (*p != '<') continue;
        const bool endTag = p + 1 < end && p[1] == '/';
        const char* name = p + (endTag ? 2 : 1);
        if (end - name < 5 || !EqualsIgnoringCase(name, 5, "TABLE", 5)) continue;
        // A longer name that merely begins with TABLE, such as TABLEX, is not counted.
        if (name + 5 < end && IsAsciiAlnum(static_cast<unsigned char>(name[5]))) continue;
        // For <TABLE><TABLE></TABLE></TABLE> the depth goes 1, 2, 1, 0, and the scan stops at the
        // second end tag.
        depth += endTag ? -1 : 1;
        if (depth == 0) {
            close = tokenizer.FindTagEnd(name + 5);
            break;
        }
    }
    // An unclosed table, or an end tag without its ">", takes everything up to the end of the
    // text.
    if (!close || close >= end) close = end;
    // The first "<" and the closing ">" are left out: <TABLE></TABLE> has 15 bytes and gives a
    // length of 13.
    const auto length = static_cast<std::int32_t>(close - (start + 1));
    auto* text = static_cast<char*>(NewSizedBlock(static_cast<std::uint32_t>(length)));
    if (!text) return kMemFullErr;
    if (length) std::memcpy(text, start + 1, static_cast<std::size_t>(length));
    tokenizer.SetPosition(close < end ? close + 1 : end);
    cEmbeddedElement* raw = nullptr;
    // MakeRawHtml takes the text over only when it succeeds, so after a failure it is still ours
    // to free.
    if (const ResultCode r = builder.Writer().MakeRawHtml(text, length, false, false, &raw);
        r != kNoErr) {
        FreeSizedBlock(text);
        return r;
    }
    return builder.InsertObject(raw);
}

} // namespace

ResultCode ParseTableInParagraph(cHtmlTokenizer& tokenizer, const unsigned char* path,
                                 cTextBuilder& builder, bool implied) {
    // KeepRawTable scans from a TABLE start tag at the current token, which an implied table does
    // not have; that one is parsed whatever the depth.
    if (!implied && builder.nesting >= cTextBuilder::kMaxNesting)
        return KeepRawTable(tokenizer, builder);
    cTableParser table(tokenizer, path, builder);
    // ShareFrom copies this count into each cell's builder, so a table inside a cell starts from
    // the raised value. It is lowered again on failure too.
    ++builder.nesting;
    const ResultCode r = table.Parse(implied);
    --builder.nesting;
    return r;
}

// ------------------------------------------------------------ TABLE

ResultCode cTableParser::Parse(bool implied) {
    // A return before BeginTable has succeeded leaves nothing to undo; from then on each failure
    // must go through AbandonTable, or the half-built table would stay in the writer.
    cTableAttrs attrs(Tok().Cursor(), false);
    if (ResultCode r = kNoErr; !OpenTag(Tok(), attrs, implied, &r)) return r;
    cTableElement* table = nullptr;
    if (const ResultCode r = Builder().Writer().BeginTable(attrs, &table); r != kNoErr) return r;
    for (;;) {
        const std::int32_t t = NextNonSpace();
        const bool end = IsEnd();
        const std::int32_t category = Category();
        ResultCode r = kNoErr;
        if (t == kTagTABLE && end) {
            SkipWhole();
            break;
        }
        if (t == kTokenUnknown || t == kTagDIV || t == kTagCENTER) {
            r = KeepRawItem(Tok(), Builder(), false);
        } else if (t == kTagMAP) {
            cMapParser map(Tok(), Path(), Builder());
            r = RunChild(map, false, false);
        } else if (t == kTagCAPTION) {
            cCaptionParser caption(Tok(), Path(), Builder());
            r = caption.Parse(false);
        } else if (t == kTagTR) {
            cTableRowParser row(Tok(), Path(), Builder());
            r = row.Parse(false);
        } else if (t == kTagTABLE ||
                   (t == kTokenChar ||
                    (t > 0 && (category & (kCatTextLevel | kCatBlock | kCatList | kCatHeading |
                                           kCatTableCell))))) {
            if (end && t != kTokenChar) {
                // A closing text tag between rows changes the enclosing builder's style and makes
                // no row. Start tags, characters and a TD without a TR are unread and open an
                // implied row instead.
                r = Builder().EndTag(t);
                SkipWhole();
            } else {
                Unread();
                cTableRowParser row(Tok(), Path(), Builder());
                r = row.Parse(true);
            }
        } else if (t > 0 && SkippedEverywhere(t, category)) {
            SkipWhole();
        } else {
            // The end of the text or a tag that fits nowhere in a table closes it as </TABLE>
            // would, so what was read so far is still inserted.
            Unread();
            break;
        }
        if (r != kNoErr) {
            Builder().Writer().AbandonTable();
            return r;
        }
    }
    // The table stands on a line of its own: the line end written before
    // it is no blank of the text.
    Builder().DropFoldedSpace();
    if (const ResultCode r = Builder().Flush(); r != kNoErr) {
        Builder().Writer().AbandonTable();
        return r;
    }
    // EndTable empties table_ itself, on failure too, so no AbandonTable follows it.
    return Builder().Writer().EndTable(Builder());
}

// ------------------------------------------------------------ CAPTION

ResultCode cCaptionParser::Parse(bool implied) {
    cCaptionAttrs attrs(Tok().Cursor(), false);
    if (ResultCode r = kNoErr; !OpenTag(Tok(), attrs, implied, &r)) return r;
    cTextBuilder* caption = nullptr;
    if (const ResultCode r = Builder().Writer().BeginCaption(attrs, Builder(), &caption);
        r != kNoErr)
        return r;
    caption->inCaption = 1;
    cCellContentParser content(Tok(), Path(), *caption, true);
    ResultCode r = content.Parse(false);
    // Finish moves the waiting characters into the engine, so it has to run before the builder is
    // deleted. The builder is deleted on failure as well, while the form state is passed on only
    // after success.
    if (r == kNoErr) r = caption->Finish();
    if (r == kNoErr) Builder().TakeCellForm(*caption);
    delete caption;
    return r;
}

// ------------------------------------------------------------ TR

ResultCode cTableRowParser::Parse(bool implied) {
    cRowAttrs attrs(Tok().Cursor(), false);
    if (ResultCode r = kNoErr; !OpenTag(Tok(), attrs, implied, &r)) return r;
    if (const ResultCode r = Builder().Writer().BeginRow(attrs); r != kNoErr) return r;
    for (;;) {
        const std::int32_t t = NextNonSpace();
        const bool end = IsEnd();
        const std::int32_t category = Category();
        ResultCode r = kNoErr;
        if (t == kTagTR && end) {
            // The table loop reads it again and a row parser uses it up. A second TR start tag
            // ends this row too, through the last branch, so </TR> may be missing.
            Unread();
            return kNoErr;
        }
        if (t == kTokenUnknown || t == kTagDIV || t == kTagCENTER) {
            r = KeepRawItem(Tok(), Builder(), true);
        } else if (t == kTagMAP) {
            cMapParser map(Tok(), Path(), Builder());
            r = RunChild(map, false, false);
        } else if (t == kTagTH || t == kTagTD) {
            cTableCellParser cell(Tok(), Path(), Builder(), t == kTagTH);
            r = cell.Parse(false);
        } else if (t == kTagTABLE && end) {
            Unread();
            return kNoErr;
        } else if (t == kTagTABLE ||
                   (t == kTokenChar ||
                    (t > 0 && (category & (kCatTextLevel | kCatBlock | kCatList | kCatHeading))))) {
            if (end && t != kTokenChar) {
                r = Builder().EndTag(t);
                SkipWhole();
            } else {
                // A nested TABLE here goes into an implied cell, like text.
                Unread();
                // In <TR>text<TD> the text gets an implied plain cell, and the TD then becomes the
                // second cell of the row.
                cTableCellParser cell(Tok(), Path(), Builder(), false);
                r = cell.Parse(true);
            }
        } else if (t > 0 && SkippedEverywhere(t, category)) {
            SkipWhole();
        } else {
            Unread();
            return kNoErr;
        }
        if (r != kNoErr) return r;
    }
}

// ------------------------------------------------------------ TD and TH

ResultCode cTableCellParser::Parse(bool implied) {
    cCellAttrs attrs(Tok().Cursor(), false);
    // BeginCell reads this to choose the locked style and the alignment of the cell.
    attrs.headerCell = header_ ? 1 : 0;
    if (ResultCode r = kNoErr; !OpenTag(Tok(), attrs, implied, &r)) return r;
    cTextBuilder* cell = nullptr;
    if (const ResultCode r = Builder().Writer().BeginCell(attrs, Builder(), &cell); r != kNoErr)
        return r;
    cCellContentParser content(Tok(), Path(), *cell, false);
    ResultCode r = content.Parse(false);
    if (r == kNoErr) r = cell->Finish();
    if (r == kNoErr) Builder().TakeCellForm(*cell);
    delete cell;
    return r;
}

// ------------------------------------------------------------ construction

ResultCode cTextStoreWriter::BeginTable(cTableAttrs& attrs, cTableElement** table) {
    *table = nullptr;
    // The new element and builder are complete before the old table is given up, so a refusal here
    // leaves table_ as it was.
    if (!AllocationAllowed()) return kMemFullErr;
    auto* element = new (std::nothrow) cTableElement(&engine_);
    if (!element) return kMemFullErr;
    auto* builder = new (std::nothrow) cTableBuilder;
    if (!builder) {
        element->Release();
        return kMemFullErr;
    }
    element->SetFromAttrs(attrs);
    builder->Begin(element, false);
    // A table inside a cell has the cell's writer; one writer builds one
    // table at a time.
    AbandonTable();
    table_ = builder;
    // No row alignment carries over from a table built earlier with this writer.
    rowAlign_ = -1;
    *table = element;
    return kNoErr;
}

// Does nothing when no table is open, so callers need not check. The element is released before
// its builder goes, because the builder is what gives access to it.
void cTextStoreWriter::AbandonTable() {
    if (!table_) return;
    if (cTableElement* table = table_->Table()) table->Release();
    delete table_;
    table_ = nullptr;
}

ResultCode cTextStoreWriter::BeginRow(cRowAttrs& attrs) {
    if (!table_) return kParamErr;
    rowAlign_ = static_cast<std::int8_t>(attrs.align);
    return table_->AddRow(attrs);
}

ResultCode cTextStoreWriter::AddTableRawItem(const char* text, std::int32_t length, bool inRow) {
    if (!table_) return kParamErr;
    return table_->AddRawItem(text, length, inRow);
}

// On success the caller owns the new builder and must delete it; on failure *cell is null.
ResultCode cTextStoreWriter::BeginCell(cCellAttrs& attrs, cTextBuilder& enclosing,
                                       cTextBuilder** cell) {
    *cell = nullptr;
    if (!table_) return kParamErr;
    cFlowEngine* engine = nullptr;
    if (const ResultCode r = table_->AddCell(attrs, &engine); r != kNoErr) return r;
    if (!engine || !AllocationAllowed()) return kMemFullErr;
    auto* builder = new (std::nothrow) cTextBuilder(*engine, nullptr, nullptr);
    if (!builder) return kMemFullErr;
    builder->ShareFrom(enclosing);
    // The cell's own alignment wins, then the row's. A TH with neither gets 2, a TH in a row
    // aligned 3 gets 3, and a TD with neither keeps -1, meaning none given.
    std::int32_t align = attrs.align != -1 ? attrs.align : rowAlign_;
    std::uint32_t locked = 0;
    if (attrs.headerCell) {
        // A locked bit is set from the start and cannot be changed by tags, so </B> inside a TH
        // leaves it bold.
        locked = kStyleB;
        if (align == -1) align = 2;
    }
    if (const ResultCode r = builder->SetCellDefaults(locked, align); r != kNoErr) {
        delete builder;
        return r;
    }
    *cell = builder;
    return kNoErr;
}

ResultCode cTextStoreWriter::BeginCaption(cCaptionAttrs& attrs, cTextBuilder& enclosing,
                                          cTextBuilder** caption) {
    *caption = nullptr;
    if (!table_) return kParamErr;
    cFlowEngine* engine = nullptr;
    if (const ResultCode r = table_->AddCaption(&engine, &attrs); r != kNoErr) return r;
    if (!AllocationAllowed()) return kMemFullErr;
    auto* builder = new (std::nothrow) cTextBuilder(*engine, nullptr, nullptr);
    if (!builder) return kMemFullErr;
    builder->ShareFrom(enclosing);
    if (const ResultCode r = builder->SetCellDefaults(0, 2); r != kNoErr) {
        delete builder;
        return r;
    }
    *caption = builder;
    return kNoErr;
}

// Ends the construction first and then puts the finished element into the enclosing text. table_
// is cleared before anything can fail, so a later AbandonTable cannot release the same table
// again.
ResultCode cTextStoreWriter::EndTable(cTextBuilder& enclosing) {
    if (!table_) return kParamErr;
    cTableBuilder* builder = table_;
    cTableElement* table = builder->Table();
    table_ = nullptr;
    ResultCode r = builder->Finish();
    builder->End();
    delete builder;
    if (r != kNoErr) {
        table->Release();
        return r;
    }
    return enclosing.InsertObject(table);
}

// ------------------------------------------------------------ cell builders

ResultCode cTextBuilder::SetCellDefaults(std::uint32_t lockedBits, std::int32_t defaultAlign) {
    // The locked bits are also the starting style; the default alignment applies only while no
    // alignment entry is on the stack.
    locked_ = lockedBits;
    bits_ = lockedBits;
    defaultAlign_ = defaultAlign;
    return ApplyStyle();
}

// A cell's builder is created without map lists; with these pointers its maps and the images that
// use them go into the same lists as the rest of the page. The form state is not shared but merged
// back by TakeCellForm.
void cTextBuilder::ShareFrom(const cTextBuilder& enclosing) {
    maps_ = enclosing.maps_;
    users_ = enclosing.users_;
    SetScript(enclosing.face_);
    charset_ = enclosing.charset_;
    nesting = enclosing.nesting;
}

// Allows one form over the builder and its cells. A cell without a form changes nothing, the first
// form found is taken over with its engine and offset, and a second one, or a cell already marked
// invalid, clears formValid_.
void cTextBuilder::TakeCellForm(const cTextBuilder& cell) {
    if (!cell.formValid_) {
        formValid_ = 0;
        return;
    }
    if (!cell.formStore_) return;
    if (formStore_) {
        formValid_ = 0;
        return;
    }
    formStore_ = cell.formStore_;
    formOffset_ = cell.formOffset_;
}
