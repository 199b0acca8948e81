// The form-field writers of cHtmlWriter: INPUT of every kind, TEXTAREA with
// its content, and SELECT with its OPTIONs and their selection.
#include "elements/form_fields.h"
#include "elements/tag_holders.h"
#include "html/html_writer.h"
#include "toolbox/attr_list.h"
#include "toolbox/memory.h"

namespace {

// Writes form fields back as HTML, starting from WriteFormField, which picks the writer by the
// element's class. Inputs, buttons and checks fill one common holder and share WriteInputTag,
// while text areas and selects have writers of their own that also produce content and an end tag.
// Text copied out of an element belongs to a cBlockOwner in the calling method and must outlive
// the writes that use it. Failures end up in failure_, which the methods return. A field type
// without a case of its own is written as TEXT.
const char* InputTypeName(std::int32_t type) {
    switch (type) {
    case kFieldCheckbox:
        return "CHECKBOX";
    case kFieldRadio:
        return "RADIO";
    case kFieldSubmit:
        return "SUBMIT";
    case kFieldReset:
        return "RESET";
    case kFieldHidden:
        return "HIDDEN";
    case kFieldPassword:
        return "PASSWORD";
    default:
        return "TEXT";
    }
}

// Frees a value copy on every path out of a writer.
struct cBlockOwner {
    // Null means there is nothing to free. An owner must not be copied, since both destructors
    // would then free the same block.
    char* block = nullptr;
    ~cBlockOwner() {
        if (block) FreeSizedBlock(block);
    }
};

} // namespace

// Expects a filled holder and leaves out what it marks as not given: -1 for the numbers, IsGiven
// for the texts. The tests without a comparison rely on kNoErr being zero.
ResultCode cHtmlWriter::WriteInputTag(const cRunObject* element, cInputAttrs& holder) {
    if (WriteTagOpen(kTokInput, false) != kNoErr ||
        WriteAttr("TYPE", InputTypeName(holder.fieldType)) != kNoErr)
        return failure_;
    if (holder.name.IsGiven() && WriteAttrN("NAME", holder.name.text, holder.name.length))
        return failure_;
    if (holder.value.IsGiven() && WriteAttrN("VALUE", holder.value.text, holder.value.length))
        return failure_;
    if (holder.size != -1 && WriteNumAttr("SIZE", holder.size, false)) return failure_;
    if (holder.maxLength != -1 && WriteNumAttr("MAXLENGTH", holder.maxLength, false))
        return failure_;
    // CHECKED is a flag in HTML, where its presence alone counts, so it is passed without a value
    // and only when set.
    if (holder.checked && WriteAttr("CHECKED", nullptr)) return failure_;
    if (WriteExtraAttrs(element->ExtraAttrs()) != kNoErr) return failure_;
    return WriteToken(kTokClose, false, false);
}

ResultCode cHtmlWriter::WriteFormField(const cRunObject* element) {
    cInputAttrs holder(nullptr, false);
    // Receives the copy GetAttrs may make. It is freed when this method returns, after
    // WriteInputTag has finished with the holder.
    cBlockOwner value;
    if (const auto* area = dynamic_cast<const cTextAreaElement*>(element)) return WriteTextArea(area);
    if (const auto* select = dynamic_cast<const cSelectElement*>(element))
        return WriteSelect(select);
    if (const auto* input = dynamic_cast<const cInputElement*>(element)) {
        if (const ResultCode r = input->GetAttrs(holder, &value.block); r != kNoErr)
            return failure_ = r;
    } else if (const auto* button = dynamic_cast<const cButtonElement*>(element)) {
        if (const ResultCode r = button->GetAttrs(holder, &value.block); r != kNoErr)
            return failure_ = r;
    } else if (const auto* check = dynamic_cast<const cCheckElement*>(element)) {
        // A check hands over no value copy and reports no result, so there is nothing to test
        // here.
        check->GetAttrs(holder);
    } else {
        // An element of no known class writes nothing and is no failure in itself: the result is
        // whatever failure_ already held.
        return failure_;
    }
    return WriteInputTag(element, holder);
}

ResultCode cHtmlWriter::WriteTextArea(const cTextAreaElement* area) {
    cTextAreaAttrs holder(nullptr, false);
    cBlockOwner text;
    if (const ResultCode r = area->GetAttrs(holder); r != kNoErr) {
        // The block is taken over on failure too, so a text that GetAttrs had already stored is
        // still freed.
        text.block = holder.text;
        return failure_ = r;
    }
    text.block = holder.text;
    if (WriteTagOpen(kTokTextArea, false) != kNoErr) return failure_;
    if (holder.name.IsGiven() && WriteAttrN("NAME", holder.name.text, holder.name.length))
        return failure_;
    if (WriteNumAttr("ROWS", holder.rows, false) != kNoErr ||
        WriteNumAttr("COLS", holder.cols, false) != kNoErr ||
        WriteExtraAttrs(area->ExtraAttrs()) != kNoErr || WriteToken(kTokClose, false, false))
        return failure_;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.block);
    // The length comes from the block itself, not from a closing zero byte; a missing block counts
    // as empty.
    const auto n = text.block ? static_cast<std::int32_t>(SizedBlockSize(text.block)) : 0;
    // The reader takes one line end after the start tag as the tag's own.
    if (n > 0 && bytes[0] == 13 && WriteLineEnd() != kNoErr) return failure_;
    std::int32_t from = 0;
    // Each carriage return (13) ends a piece, and i runs up to n so that the last piece is written
    // as well. For "AB", 13, "C" n is 4: i = 2 writes "AB" and a line end, then i = 4 writes "C"
    // from offset 3. An empty text makes one pass of length 0.
    for (std::int32_t i = 0; i <= n && failure_ == kNoErr; ++i) {
        if (i < n && bytes[i] != 13) continue;
        if (WriteText(bytes + from, i - from, true) != kNoErr) return failure_;
        if (i < n && WriteLineEnd() != kNoErr) return failure_;
        from = i + 1;
    }
    return WriteTag(kTokTextArea, false, false, false);
}

ResultCode cHtmlWriter::WriteSelect(const cSelectElement* select) {
    cSelectAttrs holder(nullptr, false);
    select->GetAttrs(holder);
    if (WriteTagOpen(kTokSelect, false) != kNoErr) return failure_;
    if (holder.name.IsGiven() && WriteAttrN("NAME", holder.name.text, holder.name.length))
        return failure_;
    if (holder.size != -1 && WriteNumAttr("SIZE", holder.size, false)) return failure_;
    if (holder.multiple && WriteAttr("MULTIPLE", nullptr)) return failure_;
    if (WriteExtraAttrs(select->ExtraAttrs()) != kNoErr || WriteToken(kTokClose, false, false))
        return failure_;
    const std::int32_t count = select->GetOptionCount();
    for (std::int32_t i = 0; i < count && failure_ == kNoErr; ++i) {
        // These start values make an option that GetOption leaves untouched an empty, unselected
        // one.
        const unsigned char* text = nullptr;
        std::int32_t length = 0;
        bool selected = false;
        const cAttrList* attrs = nullptr;
        select->GetOption(i, &text, &length, &selected, &attrs);
        if (WriteTagOpen(kTokOption, false) != kNoErr || WriteExtraAttrs(attrs) != kNoErr)
            return failure_;
        if (selected && WriteAttr("SELECTED", nullptr)) return failure_;
        // No end tag is written for an OPTION: in HTML the next OPTION or the end of the SELECT
        // closes it.
        if (WriteToken(kTokClose, false, false) != kNoErr) return failure_;
        if (length == 0) {
            // An empty option reads back as the one blank it shows.
            if (WriteChar(' ') != kNoErr) return failure_;
        } else if (WriteText(text, length, true) != kNoErr) {
            return failure_;
        }
    }
    return WriteTag(kTokSelect, false, false, false);
}
