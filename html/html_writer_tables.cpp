// Writing tables: the TABLE tag, the caption, each row with the comments and
// tags kept with it, and each cell, whose text a nested writer writes
// through this writer's buffer. Indentation: TABLE at the current depth,
// CAPTION and TR one deeper, TD and TH two, a cell's own blocks three.
#include <cstring>

#include "elements/table_element.h"
#include "elements/tag_holders.h"
#include "engine/flow_engine.h"
#include "html/html_writer.h"
#include "toolbox/pstring.h"

namespace {

// Row and cell alignments 0 to 2 index this table and the next directly, so the order matters.
// Table alignment uses other numbers, see WriteTable.
const char* const kRowAligns[] = {"LEFT", "RIGHT", "CENTER"};
const char* const kVAligns[] = {"TOP", "MIDDLE", "BOTTOM"};

} // namespace

// Tells whether the content fits on one line between its tags without a block tag of its own:
// either no text at all or a single plain paragraph. WriteCaption and WriteCell use the answer to
// decide on line ends and indents.
bool IsSimpleNestedText(const cFlowEngine& engine, std::int32_t mode) {
    if (engine.Text().Length() == 0) return true;
    const cBlockList& top = engine.Tree().Top();
    if (top.Count() != 1) return false;
    const cBlockEntry& e = top.Entry(0);
    // Browsers align data cells left and center header cells and captions. A paragraph with that
    // same alignment loses nothing without its tag, while a centered one in a data cell needs it.
    const std::uint8_t wanted = mode == kWriteDataCell ? kParaAlignLeft : kParaAlignCenter;
    // A paragraph with attributes of its own or a quote level needs its tag.
    return !e.children && e.kind == kBlockNormal && e.alignment == wanted && !e.attrs && e.level == 0;
}

ResultCode cHtmlWriter::WriteColorAttr(const char* name, const cRgbColor& color) {
    // An unset color writes no attribute at all, so the browser's default applies.
    if (color.IsUnset()) return failure_;
    Str255 hex;
    FormatColorHex(color, hex);
    return WriteAttrN(name, reinterpret_cast<const char*>(hex + 1), hex[0]);
}

// Writes the comments and tags kept between rows, one per line at the current depth. Their text
// sits in the name slot of the list; the value is ignored and nothing is escaped, so they return
// as markup.
ResultCode cHtmlWriter::WriteRawItems(const cAttrList* items) {
    if (!items) return failure_;
    for (std::int32_t i = 0; i < items->Count() && failure_ == kNoErr; ++i) {
        const char* text = nullptr;
        const char* value = nullptr;
        if (!items->Get(i, &text, &value) || !text) continue;
        if (WriteIndent() != kNoErr) return failure_;
        if (WriteBytes(text, static_cast<std::int32_t>(std::strlen(text))) != kNoErr)
            return failure_;
        if (WriteLineEnd() != kNoErr) return failure_;
    }
    return failure_;
}

// Runs a second writer over the cell's or caption's own engine. State that crosses the border is
// copied in before and, for the open form and the column, copied back afterwards.
ResultCode cHtmlWriter::WriteNestedText(cFlowEngine* engine, std::int32_t mode,
                                        bool* endedAtLineStart) {
    cHtmlWriter nested(engine, stream_, crOnly_ != 0, mode);
    // The outermost writer is the sink at every level, so a table within a table still fills a
    // single buffer and the bytes keep their order.
    nested.sink_ = sink_ ? sink_ : this;
    nested.base_ = base_;
    // The base is only lent: the outer writer still uses it after the nested one is gone.
    nested.ownsBase_ = false;
    nested.SetDocumentPath(documentPath_);
    // A form may open in one cell and close in a later one, so this state travels in and back out.
    nested.formOpen_ = formOpen_;
    nested.mappings_ = mappings_;
    nested.rawHighBytes_ = rawHighBytes_;
    // One deeper than the TD or caption tag, so that blocks inside are indented below it.
    nested.depth_ = depth_ + 1;
    nested.column_ = column_;
    const ResultCode r = nested.WriteBody();
    formOpen_ = nested.formOpen_;
    column_ = nested.column_;
    *endedAtLineStart = nested.column_ == 0;
    // With a sink further out, errors do not pass through this writer's own Put, so they are
    // picked up from the result.
    if (r != kNoErr && failure_ == kNoErr) failure_ = r;
    return failure_;
}

// The caller must have checked that the table has a caption, because it is used here without a
// test.
ResultCode cHtmlWriter::WriteCaption(const cRunObject* element) {
    const auto* table = static_cast<const cTableElement*>(element);
    cFlowEngine* caption = table->Caption();
    cCaptionAttrs holder(nullptr, false);
    table->GetCaptionAttrs(holder);
    if (WriteTagOpen(kTokCaption, true) != kNoErr) return failure_;
    // Other values mean that no alignment is written.
    if (holder.align == 0 || holder.align == 1)
        if (WriteAttr("ALIGN", holder.align == 0 ? "TOP" : "BOTTOM") != kNoErr) return failure_;
    if (WriteExtraAttrs(holder.ExtraAttrs()) != kNoErr) return failure_;
    const bool simple = IsSimpleNestedText(*caption, kWriteCaption);
    // Simple text follows the tag directly and the closing tag comes right behind it. Otherwise
    // each tag stands on its own line.
    if (WriteToken(kTokClose, !simple, false) != kNoErr) return failure_;
    bool atLineStart = true;
    if (caption->Text().Length() > 0 &&
        WriteNestedText(caption, kWriteCaption, &atLineStart) != kNoErr)
        return failure_;
    return WriteTag(kTokCaption, false, true, !simple);
}

ResultCode cHtmlWriter::WriteCell(cFlowEngine* cell, bool header, const cCellAttrs& holder) {
    // WriteTable leaves depth_ at the row's level, and the cell's tags sit one deeper. It is
    // lowered again at the end.
    ++depth_;
    if (WriteTagOpen(header ? kTokTh : kTokTd, true) != kNoErr) return failure_;
    if (holder.width > 0 && WriteNumAttr("WIDTH", holder.width, holder.widthPercent != 0))
        return failure_;
    if (holder.height > 0 && WriteNumAttr("HEIGHT", holder.height, false)) return failure_;
    // The value must be checked before it indexes the table; anything else writes no attribute.
    if (holder.align == 0 || holder.align == 1 || holder.align == 2)
        if (WriteAttr("ALIGN", kRowAligns[holder.align]) != kNoErr) return failure_;
    if (holder.valign >= 0 && holder.valign <= 2 && WriteAttr("VALIGN", kVAligns[holder.valign]))
        return failure_;
    if (holder.noWrap && WriteString("  NOWRAP", false, false) != kNoErr) return failure_;
    // A span of 1 is the HTML default, so just 2 and more are written.
    if (holder.rowSpan >= 2 && WriteNumAttr("ROWSPAN", holder.rowSpan, false)) return failure_;
    if (holder.colSpan >= 2 && WriteNumAttr("COLSPAN", holder.colSpan, false)) return failure_;
    if (WriteColorAttr("BGCOLOR", holder.bgColor) != kNoErr) return failure_;
    if (WriteExtraAttrs(holder.ExtraAttrs()) != kNoErr) return failure_;
    const std::int32_t mode = header ? kWriteHeaderCell : kWriteDataCell;
    const bool simple = IsSimpleNestedText(*cell, mode);
    if (WriteToken(kTokClose, !simple, false) != kNoErr) return failure_;
    // An empty cell is simple, so this starts false for it and the closing tag follows the opening
    // one with no indent between.
    bool atLineStart = !simple;
    if (cell->Text().Length() > 0) {
        // The empty cell's mark is written as the non-breaking space it
        // stands for.
        cTextBuffer& text = cell->Text();
        const bool placeholder = text.Length() == 1 && text.ByteAt(0) == kCellPlaceholder;
        // The byte is changed in the cell's own text because the nested writer reads from there.
        // 0xA0 is 160, so WriteEscapedChar makes a reference of it unless high bytes are kept raw.
        if (placeholder) *static_cast<unsigned char*>(text.At(0)) = 0xA0;
        Keep(WriteNestedText(cell, mode, &atLineStart));
        // Restored before the error test, so that a failed write does not leave the document
        // changed.
        if (placeholder) *static_cast<unsigned char*>(text.At(0)) = kCellPlaceholder;
        if (failure_ != kNoErr) return failure_;
    }
    // Simple text can still end at a line start, for instance after a BR tag, and then the closing
    // tag needs its indent.
    Keep(WriteTag(header ? kTokTh : kTokTd, false, true, !simple || atLineStart));
    --depth_;
    return failure_;
}

// An element that is not a table writes nothing and is no error.
ResultCode cHtmlWriter::WriteTable(const cRunObject* element) {
    const auto* table = dynamic_cast<const cTableElement*>(element);
    if (!table) return failure_;
    const std::int32_t outerDepth = depth_;
    // Takes the same level WriteIndent would use, then works from it. At quote level 2 and depth 0
    // the TABLE tag gets two tabs, rows three, cells four and blocks within cells five.
    const std::int32_t base = depth_ > 0 ? depth_ : blockquoteLevel_;
    cTableAttrs holder(nullptr, false);
    table->GetAttrs(holder);
    if (WriteLineEnd() != kNoErr) return failure_;
    depth_ = base;
    if (WriteTagOpen(kTokTable, base > 0) != kNoErr) return failure_;
    if (holder.align == 3 || holder.align == 4)
        if (WriteAttr("ALIGN", holder.align == 3 ? "LEFT" : "RIGHT") != kNoErr) return failure_;
    // Here -1 means that the attribute was not given. Zero is a real value for border, padding and
    // spacing and is written, unlike a width or height of zero.
    if (holder.border != -1 && WriteNumAttr("BORDER", holder.border, false)) return failure_;
    if (holder.cellPadding != -1 && WriteNumAttr("CELLPADDING", holder.cellPadding, false))
        return failure_;
    if (holder.cellSpacing != -1 && WriteNumAttr("CELLSPACING", holder.cellSpacing, false))
        return failure_;
    if (holder.width > 0 && WriteNumAttr("WIDTH", holder.width, holder.widthPercent != 0))
        return failure_;
    if (holder.height > 0 && WriteNumAttr("HEIGHT", holder.height, holder.heightPercent != 0))
        return failure_;
    if (WriteColorAttr("BGCOLOR", holder.bgColor) != kNoErr) return failure_;
    if (WriteExtraAttrs(holder.ExtraAttrs()) != kNoErr) return failure_;
    if (WriteToken(kTokClose, true, false) != kNoErr) return failure_;
    depth_ = base + 1;
    if (table->Caption() && WriteCaption(table) != kNoErr) return failure_;
    cTableRowIter rows;
    rows.Init(table);
    for (;;) {
        cRowAttrs row(nullptr, false);
        if (!rows.NextRow(row)) break;
        // Set again for each row, so the kept items and the TR tag line up whatever the previous
        // row did.
        depth_ = base + 1;
        // Items kept with a row come before its TR tag. They are looked up by the iterator's
        // current row, so NextRow must have run.
        if (WriteRawItems(table->Row(rows.CurrentRow()).rawItems) != kNoErr) return failure_;
        if (WriteTagOpen(kTokTr, true) != kNoErr) return failure_;
        if (row.align >= 0 && row.align <= 2 && WriteAttr("ALIGN", kRowAligns[row.align]))
            return failure_;
        if (row.valign >= 0 && row.valign <= 2 && WriteAttr("VALIGN", kVAligns[row.valign]))
            return failure_;
        if (WriteColorAttr("BGCOLOR", row.bgColor) != kNoErr) return failure_;
        if (WriteExtraAttrs(row.ExtraAttrs()) != kNoErr) return failure_;
        if (WriteToken(kTokClose, true, false) != kNoErr) return failure_;
        for (;;) {
            cCellAttrs cell(nullptr, false);
            cFlowEngine* engine = nullptr;
            // A row without cells still gets its pair of TR tags.
            if (!rows.NextCell(cell, &engine)) break;
            if (WriteCell(engine, cell.headerCell != 0, cell) != kNoErr) return failure_;
        }
        if (WriteTag(kTokTr, false, true, true) != kNoErr) return failure_;
    }
    // Items after the last row belong to no row and are written before the closing tag, at row
    // level.
    depth_ = base + 1;
    if (WriteRawItems(table->TrailingRawItems()) != kNoErr) return failure_;
    depth_ = base;
    Keep(WriteTag(kTokTable, false, true, base > 0));
    // The depth from before the call is put back, not base, which may have come from the quote
    // level.
    depth_ = outerDepth;
    return failure_;
}
