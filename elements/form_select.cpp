// The select list: its options are the lines of its value text; their
// attributes and the selection are kept beside it, one entry per line.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "elements/form_fields.h"
#include "elements/tag_holders.h"
#include "engine/engine_globals.h"
#include "engine/flow_engine.h"
#include "engine/track_context.h"
#include "toolbox/input.h"
#include "toolbox/attr_list.h"
#include "toolbox/memory.h"

namespace {
// Keeps three things in step: the value text, split into options at each byte 13, the owned
// attribute lists in options_, and the line numbers in selection_. AddOption fills them while a
// select is read, with adding_ set so that NestedChanged ignores its own insertions. Later edits
// reach NestedChanged, where FollowLines compares the last snapshot with the text now and moves
// entries and selection along with their lines. The snapshot must therefore be taken before an
// edit and renewed after it. Click changes only the selection and hands the state from before to
// the tracking context.
constexpr unsigned char kOptionBreak = 13;
constexpr std::int32_t kMaxOptionText = 254;

// GetOption strips these bytes from the end of an option's line, so they never end the text it
// returns.
bool IsMark(unsigned char c) { return c == 13 || (c >= 21 && c <= 25); }
} // namespace

// ---------------------------------------------------------------- option lists

cOptionList::~cOptionList() { Clear(); }

// Null means either an index out of range or an option without attributes. The list returned still
// belongs to this array.
cAttrList* cOptionList::At(std::int32_t i) const {
    if (i < 0 || i >= Count()) return nullptr;
    cAttrList* list = nullptr;
    Read(i, 1, &list);
    return list;
}

// The array owns the list only when this succeeds; after a failure the caller must delete it, as
// CopyTo and AddOption do.
ResultCode cOptionList::Append(cAttrList* list) {
    return Insert(-1, &list, 1) ? kNoErr : kMemFullErr;
}

// The array holds bare pointers, so the lists are deleted before the truncation drops the only
// record of them.
void cOptionList::Clear() {
    for (std::int32_t i = 0; i < Count(); ++i)
        delete At(i);
    Truncate(0);
}

// Makes a deep copy, since two arrays sharing one list would both delete it. A failure part way
// leaves the target with the options copied so far.
ResultCode cOptionList::CopyTo(cDynArray& destination) const {
    auto* target = dynamic_cast<cOptionList*>(&destination);
    if (!target) return kParamErr;
    if (target == this) return kNoErr;
    target->Clear();
    for (std::int32_t i = 0; i < Count(); ++i) {
        cAttrList* source = At(i);
        cAttrList* copy = nullptr;
        // An option without attributes is copied as null rather than skipped, so that later
        // entries keep their line numbers.
        if (source) {
            if (!AllocationAllowed()) return kMemFullErr;
            copy = new (std::nothrow) cAttrList;
            if (!copy) return kMemFullErr;
            if (source->CopyTo(*copy) != kNoErr) {
                delete copy;
                return kMemFullErr;
            }
        }
        if (target->Append(copy) != kNoErr) {
            delete copy;
            return kMemFullErr;
        }
    }
    return kNoErr;
}

// ---------------------------------------------------------------- select lists

cSelectElement::cSelectElement(cFlowEngine* owner)
    : cTextFieldElement(owner), bars_(std::make_unique<cFieldScrollBars>(this, false)) {
    SetAlignment(0);
}

cRunObject* cSelectElement::Clone() const { return CloneOf(*this); }

ResultCode cSelectElement::CopyFrom(const cRunObject& other) {
    if (&other == this) return kNoErr;
    const auto* select = dynamic_cast<const cSelectElement*>(&other);
    if (!select) return kParamErr;
    ResultCode r = cTextFieldElement::CopyFrom(other);
    size_ = select->size_;
    multiple_ = select->multiple_;
    added_ = select->added_;
    // Each copy is tried even after an earlier one failed, and r keeps the first error.
    if (const ResultCode c = select->selection_.CopyTo(selection_); r == kNoErr) r = c;
    if (const ResultCode c = select->options_.CopyTo(options_); r == kNoErr) r = c;
    // Must come after the base copy, which brings the text that the snapshot has to match.
    TakeLineSnapshot();
    SetAlignment(0);
    return r;
}

std::uint32_t cSelectElement::GetFlags() const {
    return cFlowHostElement::GetFlags() | kRunFormField | kRunFieldVariantA;
}

void cSelectElement::SetSize(std::int32_t size, bool multiple) {
    size_ = size <= 1 ? 1 : size;
    multiple_ = multiple ? 1 : 0;
    // The entry kept is the one selected earliest, not the one highest in the list: a selection of
    // 4 then 1 becomes 4.
    if (!multiple_ && selection_.Count() > 1) selection_.Truncate(1);
}

ResultCode cSelectElement::SetFromAttrs(cSelectAttrs& attrs) {
    // A size of -1 in the holder means none was given, which makes a pop-up of size 1.
    SetSize(attrs.size != -1 ? attrs.size : 1, attrs.multiple != 0);
    if (attrs.name.IsGiven() && attrs.name.length > 0)
        if (const ResultCode r = SetName(attrs.name.text, attrs.name.length); r != kNoErr) return r;
    TakeExtraAttrs(&attrs);
    // Even a select without options gets its value engine here, so a lack of memory is reported
    // before the first option is added.
    return ValueEngine() ? kNoErr : kMemFullErr;
}

void cSelectElement::GetAttrs(cSelectAttrs& attrs) const {
    // A size of 1 is the default and is left out of the holder.
    if (size_ != 1) attrs.size = size_;
    attrs.multiple = multiple_;
    if (!name_.IsEmpty()) attrs.name.Set(name_.Bytes(), name_.Length());
}

// Options must be added in order, since each goes at the end of the text. The attribute list is
// detached from the holder first, so from then on it is either owned by options_ or deleted here.
ResultCode cSelectElement::AddOption(const char* text, std::int32_t length,
                                     cOptionAttrs& attrs) {
    if (!ValueEngine()) return kMemFullErr;
    if (length > kMaxOptionText) length = kMaxOptionText;
    if (length < 0) length = 0;
    cAttrList* extras = attrs.DetachExtraAttrs();
    if (options_.Append(extras) != kNoErr) {
        delete extras;
        return kMemFullErr;
    }
    // Room for one leading break and 254 bytes of text.
    char line[kMaxOptionText + 1];
    std::int32_t n = 0;
    // The break goes before every option but the first. Adding A, an empty option and B gives A,
    // 13, 13, B: two breaks, three options.
    if (added_) line[n++] = static_cast<char>(kOptionBreak);
    if (length) std::memcpy(line + n, text, static_cast<std::size_t>(length));
    n += length;
    cFlowEngine* engine = Nested();
    const auto at = engine->Text().Length();
    ResultCode r = kNoErr;
    // An empty first option puts no byte in the text; added_ alone records that it exists.
    if (n > 0) {
        cDataRef data;
        data.SetBuffer(line, n);
        engine->View()->SuspendUpdates();
        // Without this, NestedChanged would take the insertion for an edit and work on entries
        // that are already in place.
        adding_ = true;
        r = engine->Replace(cTextRange(at, at), cInsertSpec(data, nullptr, nullptr));
        adding_ = false;
        engine->View()->ResumeUpdates();
    }
    if (r != kNoErr) return r;
    added_ = true;
    snapshotValid_ = false;
    if (attrs.selected) return SelectOption(GetOptionCount() - 1);
    return kNoErr;
}

std::int32_t cSelectElement::GetOptionCount() const {
    const cFlowEngine* engine = Nested();
    if (!engine) return 0;
    const cTextBuffer& text = engine->Text();
    // Empty text is no option when none was ever added, but one empty option once added_ is set.
    if (!added_ && text.Length() == 0) return 0;
    std::int32_t count = 1;
    for (std::uint32_t i = 0; i < text.Length(); ++i)
        if (text.ByteAt(i) == kOptionBreak) ++count;
    return count;
}

// The text returned points into the value engine's buffer and holds only until that text changes.
// An index past the last option gives null and length 0.
void cSelectElement::GetOption(std::int32_t index, const unsigned char** text,
                               std::int32_t* length, bool* selected,
                               const cAttrList** attrs) const {
    *text = nullptr;
    *length = 0;
    if (selected) *selected = IsSelected(index);
    if (attrs) *attrs = options_.At(index);
    const cFlowEngine* engine = Nested();
    if (!engine) return;
    const cTextBuffer& buffer = engine->Text();
    const unsigned char* bytes = buffer.Bytes();
    const std::uint32_t end = buffer.Length();
    std::uint32_t start = 0;
    // The end of the text counts as a line end too, so a large index carries start past it. With
    // A, 13, B, index 1 stops at start 2, on the B; index 2 passes the end at 3 and leaves start
    // at 4.
    for (std::int32_t line = 0; line < index && start <= end; ++start)
        if (start == end || bytes[start] == kOptionBreak) ++line;
    if (start > end) return;
    std::uint32_t stop = start;
    while (stop < end && bytes[stop] != kOptionBreak)
        ++stop;
    while (stop > start && IsMark(bytes[stop - 1]))
        --stop;
    *text = bytes + start;
    *length = static_cast<std::int32_t>(stop - start);
    if (*length > 255) *length = 255;
}

// Entries stand in the order they were selected, not in line order; -1 means there is no n-th one.
std::int32_t cSelectElement::GetSelected(std::int32_t n) const {
    if (n < 0 || n >= selection_.Count()) return -1;
    std::int32_t i = 0;
    selection_.Read(n, 1, &i);
    return i;
}

// With nothing selected, a pop-up shows its first option.
std::int32_t cSelectElement::GetShownOption() const {
    const std::int32_t first = GetSelected(0);
    return first < 0 ? 0 : first;
}

bool cSelectElement::IsSelected(std::int32_t i) const {
    for (std::int32_t n = 0; n < selection_.Count(); ++n)
        if (GetSelected(n) == i) return true;
    return false;
}

// Without MULTIPLE the new option replaces the old selection. With it, an option already there is
// not added twice, which lets DeselectOption stop at the first match.
ResultCode cSelectElement::SelectOption(std::int32_t i) {
    if (!multiple_) {
        selection_.Truncate(0);
    } else if (IsSelected(i)) {
        return kNoErr;
    }
    return selection_.Insert(-1, &i, 1) ? kNoErr : kMemFullErr;
}

void cSelectElement::DeselectOption(std::int32_t i) {
    for (std::int32_t n = 0; n < selection_.Count(); ++n) {
        if (GetSelected(n) == i) {
            selection_.Remove(n, 1);
            return;
        }
    }
}

// ---------------------------------------------------------------- option lines

void cSelectElement::TakeLineSnapshot() {
    const cFlowEngine* engine = Nested();
    if (!engine || engine->Text().Length() == 0) {
        // Empty text still makes a valid snapshot: the next edit is then compared with nothing.
        lineSnapshot_.Free();
        snapshotValid_ = true;
        return;
    }
    // Without memory there is no snapshot: the next edit then moves no entry.
    snapshotValid_ = lineSnapshot_.Set(reinterpret_cast<const char*>(engine->Text().Bytes()),
                                       static_cast<std::int32_t>(engine->Text().Length())) == kNoErr;
}

namespace {

// Counts in from up to, but not including, to.
std::int32_t CountBreaks(const unsigned char* bytes, std::int32_t from, std::int32_t to) {
    std::int32_t n = 0;
    for (std::int32_t i = from; i < to; ++i)
        if (bytes[i] == kOptionBreak) ++n;
    return n;
}

// Where an edit turned old lines into new ones: old lines first..last became
// new lines first..first + added; keepFirst and keepLast are the new lines
// old lines first and last went to (-1 when gone).
struct cLineEdit {
    std::int32_t first = 0;
    std::int32_t last = 0;
    std::int32_t added = 0;
    std::int32_t keepFirst = 0;
    std::int32_t keepLast = -1;
    std::int32_t MapLine(std::int32_t line) const {
        if (line < first) return line;
        if (line > last) return line + added - (last - first);
        if (line == first) return keepFirst;
        if (line == last) return keepLast;
        return -1;
    }
};

// The edit from old to now: the caret just after what was put in marks its
// end when the bytes after it are the old text's last ones; otherwise the
// longest common ends are taken. A line keeps its entry when some of its
// text is left; where two old lines are joined, the one with more text
// left, the upper on a tie; a line all of whose text went keeps its entry
// when its line end is left (its text was replaced).
cLineEdit FindLineEdit(const unsigned char* old, std::int32_t oldLength, const unsigned char* now,
                       std::int32_t nowLength, std::int32_t caret) {
    const std::int32_t shorter = std::min(oldLength, nowLength);
    std::int32_t suffix = -1;
    if (caret >= 0 && caret <= nowLength && nowLength - caret <= shorter) {
        suffix = nowLength - caret;
        if (std::memcmp(old + oldLength - suffix, now + caret, static_cast<std::size_t>(suffix)) != 0)
            suffix = -1;
    }
    std::int32_t prefix = 0;
    if (suffix < 0) {
        while (prefix < shorter && old[prefix] == now[prefix])
            ++prefix;
        suffix = 0;
        // Stopping at shorter - prefix keeps the two ends from overlapping: from AA to A the
        // prefix takes the one byte and the suffix gets none.
        while (suffix < shorter - prefix &&
               old[oldLength - 1 - suffix] == now[nowLength - 1 - suffix])
            ++suffix;
    } else {
        while (prefix < shorter - suffix && old[prefix] == now[prefix])
            ++prefix;
    }
    const std::int32_t oldEnd = oldLength - suffix;
    const std::int32_t nowEnd = nowLength - suffix;
    cLineEdit edit;
    // For A, 13, B, 13, C with the first break and the B deleted, the prefix is 1 and the old end
    // 3, so first is 0, last is 1 and added is 0.
    edit.first = CountBreaks(old, 0, prefix);
    edit.last = edit.first + CountBreaks(old, prefix, oldEnd);
    edit.added = CountBreaks(now, prefix, nowEnd);
    std::int32_t lineStart = prefix;
    while (lineStart > 0 && old[lineStart - 1] != kOptionBreak)
        --lineStart;
    std::int32_t lineEnd = oldEnd;
    while (lineEnd < oldLength && old[lineEnd] != kOptionBreak)
        ++lineEnd;
    const std::int32_t before = prefix - lineStart; // first line's text left before the edit
    const std::int32_t after = lineEnd - oldEnd;    // last line's text left after it
    const bool lastEndLeft = lineEnd < oldLength;
    const bool lastLeft = after > 0 || lastEndLeft;
    if (edit.first == edit.last) {
        edit.keepFirst = edit.first;
        // A break put in at the very start of a line pushes its text down, so the entry goes with
        // the text to the last new line. Anywhere else in the line the upper part keeps it.
        if (edit.added > 0 && before == 0 && lastLeft) edit.keepFirst = edit.first + edit.added;
    } else if (edit.added == 0) {
        // Several lines were joined into one, so at most one entry can stay: 3 bytes left above
        // and 3 below keep the upper, 2 and 3 the lower.
        const bool upper = before > 0 && before >= after;
        edit.keepFirst = upper ? edit.first : -1;
        edit.keepLast = !upper && lastLeft ? edit.first : -1;
    } else {
        // The edit left at least two lines, so the upper and the lower remainder can each keep an
        // entry, on the first and the last new line.
        edit.keepFirst = before > 0 ? edit.first : -1;
        edit.keepLast = lastLeft ? edit.first + edit.added : -1;
    }
    return edit;
}

} // namespace

// Runs after the text has changed but before the new snapshot is taken. If the second of three
// options is deleted with the break before it, its attribute list is deleted, the third entry
// moves from 2 to 1 and a selection of 2 becomes 1.
void cSelectElement::FollowLines() {
    const cFlowEngine* engine = Nested();
    if (!engine) return;
    const cTextBuffer& text = engine->Text();
    const auto* old = reinterpret_cast<const unsigned char*>(lineSnapshot_.Bytes());
    const std::int32_t oldLength = lineSnapshot_.Length();
    const auto nowLength = static_cast<std::int32_t>(text.Length());
    if (oldLength == nowLength && (oldLength == 0 || std::memcmp(old, text.Bytes(), static_cast<std::size_t>(oldLength)) == 0))
        return;
    const cTextRange& range = engine->Selection().Range();
    // The end of the selection is what FindLineEdit tests as the end of the inserted text.
    const auto caret = static_cast<std::int32_t>(std::max(range.start.offset, range.end.offset));
    // Stands in for the null pointer of an empty snapshot; with length 0 it is never read.
    static const unsigned char kNone = 0;
    const cLineEdit edit =
        FindLineEdit(old ? old : &kNone, oldLength, text.Bytes(), nowLength, caret);

    // The entries of the edited lines, then the window they stood in
    // replaced by the new lines' (at most the two kept, the rest none).
    if (edit.first < options_.Count()) {
        const std::int32_t oldCount = std::min(edit.last - edit.first + 1, options_.Count() - edit.first);
        cDynArray window(sizeof(cAttrList*), 4);
        // With the room made first, nothing below can fail half-way; without
        // it the entries stay where they were.
        if (window.SetCount(edit.added + 1) == kNoErr &&
            options_.Reserve(edit.added + 1 - oldCount) == kNoErr) {
            // Each new line starts without attributes; only the entries that are kept are written
            // over these nulls.
            for (std::int32_t i = 0; i <= edit.added; ++i) {
                cAttrList* none = nullptr;
                window.Write(i, &none, 1);
            }
            // Each old entry is either moved into the window or deleted here, because the
            // replacement below overwrites its place in options_.
            for (std::int32_t j = edit.first; j < edit.first + oldCount; ++j) {
                cAttrList* entry = options_.At(j);
                const std::int32_t to = edit.MapLine(j);
                if (to >= 0)
                    window.Write(to - edit.first, &entry, 1);
                else
                    delete entry;
            }
            static_cast<void>(
                options_.Replace(edit.first, oldCount, window.At(0), edit.added + 1));
        }
    }
    // Runs backwards because removing an entry shifts the later ones down; going forwards would
    // skip one.
    for (std::int32_t n = selection_.Count() - 1; n >= 0; --n) {
        const std::int32_t to = edit.MapLine(GetSelected(n));
        if (to < 0)
            selection_.Remove(n, 1);
        else
            selection_.Write(n, &to, 1);
    }
}

bool cSelectElement::NestedChanged(cFlowEngine* engine) {
    if (adding_) return false;
    // Without a valid snapshot there is nothing to compare with, so entries and selection keep
    // their line numbers for this edit.
    if (snapshotValid_) FollowLines();
    TakeLineSnapshot();
    const std::int32_t count = GetOptionCount();
    // Drops selected numbers past the last line, which can remain when no snapshot was there to
    // move them.
    for (std::int32_t n = selection_.Count() - 1; n >= 0; --n)
        if (GetSelected(n) >= count) selection_.Remove(n, 1);
    return cTextFieldElement::NestedChanged(engine);
}

// ---------------------------------------------------------------- fitting and clicks

bool cSelectElement::SyncLineCount() {
    cFlowEngine* engine = Nested();
    if (!engine) return false;
    cLineHeightTable& metrics = engine->View()->Metrics();
    std::int32_t lineHeight = 0, charWidth = 0;
    GetCharCell(&lineHeight, &charWidth);
    std::int32_t wanted = size_ * lineHeight;
    if (IsSelected() && !IsPreviewMode()) wanted = std::max(wanted, metrics.TotalHeight());
    const std::int32_t width = engine->Lines().GetWidestLine() + 1;
    std::int32_t height = 0, oldWidth = 0;
    metrics.GetLimits(&height, &oldWidth);
    // Reporting false when nothing changed spares the caller a needless new layout.
    if (height == wanted && oldWidth == width) return false;
    static_cast<void>(metrics.SetLimits(wanted, width));
    return true;
}

void cSelectElement::GetChangedRegion(bool* relayout, RgnHandle region, const cShortRect* clip) {
    cFlowHostElement::GetChangedRegion(relayout, region, clip);
    // Selected, its option texts may be edited: their lines are known now.
    if (IsSelected() && !snapshotValid_) TakeLineSnapshot();
    // In preview the height does not depend on being selected, so no new layout is asked for.
    if (IsPreviewMode()) return;
    static_cast<void>(SyncLineCount());
    *relayout = true;
}

bool cSelectElement::AdjustCursor(cShortPoint point, std::uint32_t modifiers, bool entered) {
    if (!IsPreviewMode() && IsSelected() && InMarkStrip(point)) {
        SetAppCursor(LoadAppCursor(kOptionMarkCursor));
        return true;
    }
    return cTextFieldElement::AdjustCursor(point, modifiers, entered);
}

bool cSelectElement::InMarkStrip(cShortPoint point) const {
    const cShortRect& b = GetBounds();
    const std::int32_t frame = GetFieldFrameWidth();
    cShortRect margins;
    GetNestedViewOffset(&margins);
    // With the right edge at 100 and a frame of 2 the strip covers h from 87 to 97.
    return point.h >= b.right - frame - 11 && point.h < b.right - frame &&
           point.v >= b.top + frame + margins.top && point.v < b.bottom - frame - margins.bottom;
}

std::int32_t cSelectElement::OptionAtPoint(cShortPoint point) const {
    const cFlowEngine* engine = Nested();
    if (!engine) return -1;
    const std::int32_t line = engine->View()->Metrics().LineAtPoint(PackPoint(point));
    // Lines outside the option count give -1, so a press on a select without options picks
    // nothing.
    return line >= 0 && line < GetOptionCount() ? line : -1;
}

bool cSelectElement::Click(cShortPoint point, std::uint16_t modifiers, std::int32_t clickCount,
                           cTrackContext* context, std::uint32_t* result) {
    const bool preview = IsPreviewMode();
    // A list selected in the page shows all its options, so its bars are tested only in preview or
    // while it is not selected. A pop-up is never tested for them.
    if (size_ != 1 && (preview || !IsSelected()) &&
        bars_->HitTest(point, nullptr) != cFieldScrollBars::kNone) {
        if (result) *result = 0;
        return bars_->Track(point, context);
    }
    if (!preview && (!IsSelected() || !InMarkStrip(point)))
        return cTextFieldElement::Click(point, modifiers, clickCount, context, result);
    // The state before the click, for the undo the page view posts.
    std::unique_ptr<cChangeRecord> before(GetChangeRecord(cChangeRecord(kChangeSelect, 0)));
    const std::int32_t i = OptionAtPoint(point);
    bool changed = false;
    if (i >= 0 && !preview) {
        if (size_ != 1) {
            // In the page a press on a selected line takes it out again, so a list can be left
            // with nothing selected.
            if (IsSelected(i)) {
                DeselectOption(i);
            } else {
                if (!multiple_ && selection_.Count() > 0) DeselectOption(GetSelected(0));
                static_cast<void>(SelectOption(i));
            }
            changed = true;
        } else if (i != GetShownOption() || selection_.Count() == 0) {
            // Reached for a line other than the shown one, or when nothing is selected: the first
            // option is then shown but not chosen, and a press on it selects it.
            if (multiple_) {
                // A pop-up keeps MULTIPLE: its strip toggles as a list's does.
                if (IsSelected(i))
                    DeselectOption(i);
                else
                    static_cast<void>(SelectOption(i));
            } else {
                static_cast<void>(SelectOption(i));
            }
            changed = true;
        }
    } else if (i >= 0 && size_ != 1) {
        // Shift adds to the selection only with MULTIPLE; without it the old selection is emptied
        // first. On an option already selected, shift takes it out in either case.
        const bool extend = multiple_ && (modifiers & kShiftKey);
        if (!IsSelected(i)) {
            if (!extend) selection_.Truncate(0);
            static_cast<void>(SelectOption(i));
            changed = true;
        } else if (modifiers & kShiftKey) {
            DeselectOption(i);
            changed = true;
        }
    }
    if (changed) Invalidate(nullptr);
    if (result) *result = changed ? kClickFieldChanged : 0;
    // The context takes over the record from before the click. When nothing changed or there is no
    // context, the record is freed on return.
    if (changed && context && before) context->SetResult(before.release(), this, 1);
    return true;
}
