// cFlowEngine::ReplaceSpans: many replacements in one pass. A replacement
// at a time moves the rest of the text, runs, blocks and lines once per
// span; here each moves once in all, and only the lines around the spans
// are laid out again.
#include <algorithm>

#include "engine/flow_engine.h"
#include "engine/flow_view.h"
#include "engine/text_style.h"

namespace {

bool HoldsMark(const unsigned char* bytes, std::uint32_t length) {
    return std::any_of(bytes, bytes + length, [](unsigned char b) { return IsTextMark(b); });
}

// Owns the style references made for the spans without styles of their
// own until the run table takes them over.
class cPlainStyles {
  public:
    explicit cPlainStyles(std::int32_t count) : styles_(sizeof(cRunObject*), 0, true) {
        if (styles_.SetCount(count) == kNoErr) std::fill_n(Get(), count, nullptr);
        else ok_ = false;
    }
    ~cPlainStyles() {
        for (std::int32_t i = 0; i < styles_.Count(); ++i)
            if (Get()[i]) Get()[i]->Release();
    }
    cPlainStyles(const cPlainStyles&) = delete;
    cPlainStyles& operator=(const cPlainStyles&) = delete;

    bool Ok() const { return ok_; }
    cRunObject** Get() { return static_cast<cRunObject**>(styles_.Storage()); }
    // The table took every reference (or released them).
    void Given() { styles_.Truncate(0); }

  private:
    cDynArray styles_;
    bool ok_ = true;
};

}  // namespace

ResultCode cFlowEngine::ReplaceSpans(const cSpanEdit* edits, std::int32_t count) {
    if (count <= 0) return kNoErr;
    const std::uint32_t total = text_.Length();
    if (runs_.FloatingElementCount() > 0 || lines_.Suspension() < 0) return kParamErr;
    std::int64_t growth = 0;
    bool grows = false, shrinks = false;
    std::uint32_t previousEnd = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        const cSpanEdit& edit = edits[i];
        const std::uint64_t end = static_cast<std::uint64_t>(edit.offset) + edit.oldLength;
        if (edit.offset < previousEnd || end > total || edit.offset >= total) return kParamErr;
        if (edit.length > 0 && !edit.bytes) return kParamErr;
        if (edit.oldLength > 0 && text_.FindNextMark(edit.offset, edit.oldLength) >= 0) return kParamErr;
        if (HoldsMark(edit.bytes, edit.length)) return kParamErr;
        for (std::uint32_t at = edit.offset; at < end;) {
            std::uint32_t remaining = 0;
            const cRunObject* run = runs_.RunAt(at, false, &remaining);
            if (!run || !run->IsStyle() || remaining == 0) return kParamErr;
            at += remaining;
        }
        if (edit.styles) {
            std::uint32_t last = 0;
            for (std::int32_t j = 0; j < edit.styleCount; ++j) {
                if (!edit.styles[j].style || edit.styles[j].end <= last) return kParamErr;
                last = edit.styles[j].end;
            }
            if (last != edit.length) return kParamErr;
        }
        grows |= edit.Delta() > 0;
        shrinks |= edit.Delta() < 0;
        growth += edit.Delta();
        previousEnd = static_cast<std::uint32_t>(end);
    }
    if ((grows && shrinks) || total + growth > 0x7FFFFFFF) return kParamErr;
    if (!tree_.CanShiftSpans(edits, count)) return kParamErr;

    std::uint8_t hilite = kHiliteOff;
    cSavedMetrics update;
    BeginEdit(&update, &hilite);
    // Whatever can fail comes before the first change: the style of each
    // plain span, the text's room, the new run table.
    cPlainStyles plain(count);
    if (!plain.Ok()) {
        AbortEdit(&update, hilite);
        return kMemFullErr;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        const cSpanEdit& edit = edits[i];
        if (edit.styles || edit.length == 0) continue;
        const cTextStyle* style = runs_.StyleAt(edit.offset, false);
        if (!style) style = &typingStyle_;
        cTextStyle* reference = nullptr;
        if (style->IsShared()) {
            reference = const_cast<cTextStyle*>(style);
            reference->Retain();
        } else {
            reference = GetStylePool()->InternCopy(*style);
        }
        if (!reference) {
            AbortEdit(&update, hilite);
            return kMemFullErr;
        }
        plain.Get()[i] = reference;
    }
    if (growth > 0 && text_.Reserve(static_cast<std::int32_t>(growth)) != kNoErr) {
        AbortEdit(&update, hilite);
        return kMemFullErr;
    }
    const ResultCode r = runs_.ReplaceSpans(edits, count, plain.Get());
    plain.Given();
    if (r != kNoErr) {
        AbortEdit(&update, hilite);
        return r;
    }
    text_.ReplaceSpans(edits, count);
    tree_.ShiftSpans(edits, count);
    std::int32_t first = 0, last = 0;
    // The change is made; lines that cannot be re-broken for lack of memory
    // keep their breaks until the next layout, so that a failure here
    // always means nothing changed.
    static_cast<void>(lines_.RecalcAfterSpans(edits, count, &first, &last));
    const cSpanEdit& final = edits[count - 1];
    const auto caret = static_cast<std::uint32_t>(final.offset + growth - final.Delta() + final.length);
    FinishEdit(&update, caret, true, hilite, first, last);
    selectionChanged_ = 1;
    const auto end = static_cast<std::uint32_t>(final.offset + final.oldLength + growth);
    Notify(cTextRange(edits[0].offset, end), cEditNotice::Other(this, count));
    return kNoErr;
}
