// cRunTable: which run object applies to each byte of an engine's text, as a
// partition of the text into runs, each holding one reference to its object.
// Every element is a run of length 1 of its own; every style is the pooled
// one, and a span set to a style joins a neighbouring run of the same style.
// The table also counts its inline and floating elements so that layout can
// skip element searches in texts that have none.
//
// cRunIterator walks the runs in order, or only the elements (inline,
// floating or both), forwards or backwards.
#pragma once
#include <cstdint>

#include "engine/run_object.h"
#include "engine/span_edit.h"
#include "toolbox/dyn_array.h"
#include "toolbox/geometry.h"

class cFlowEngine;
class cTextStyle;
class cEmbeddedElement;

class cRunTable : public cOffsetArray {
public:
    cRunTable(cFlowEngine* engine, std::int32_t growStep);
    ~cRunTable() override;

    // The old span at offset becomes a span of newLength of the object. With
    // retain set (styles only) the caller keeps its reference and the table
    // takes the pooled equal style; with retain clear the table takes over
    // the caller's reference. A new length of 0 deletes the span.
    ResultCode Insert(std::uint32_t offset, std::uint32_t oldLength, std::uint32_t newLength, cRunObject* object,
                      bool retain);
    // Replaces the span by all runs of another table (styles only).
    ResultCode InsertFrom(std::uint32_t offset, std::uint32_t oldLength, const cRunTable& other);
    // Replaces the runs of the span at offset by all runs of another table
    // (styles only) of the span's length: nothing after the span moves, and
    // the entries change by one move at most. A failure changes nothing.
    ResultCode ReplaceSpanRuns(std::uint32_t offset, const cRunTable& other);
    // Every span of a one-pass edit at once (offsets in the table as it
    // was). An edit without styles of its own takes its entry of `plain`
    // (one reference each, taken over; null for an empty span). The spans
    // hold only styles. A failure changes nothing and releases `plain`.
    ResultCode ReplaceSpans(const cSpanEdit* edits, std::int32_t count, cRunObject* const* plain);
    // Appends a style run ending at `end`, taking the caller's reference
    // (released when there is no room). For tables built run by run.
    ResultCode AppendStyle(std::uint32_t end, cRunObject* style);
    // One raw entry; the object's reference is released when it finds no place.
    ResultCode InsertOne(std::int32_t index, std::uint32_t end, cRunObject* object);
    ResultCode ApplyChange(std::uint32_t offset, std::uint32_t length, const cChangeRecord& record);

    // With the side set, an offset on a run boundary belongs to the earlier run.
    cRunObject* RunAt(std::uint32_t offset, bool side, std::uint32_t* remaining) const;
    cTextStyle* StyleAt(std::uint32_t offset, bool side) const;
    std::int32_t OffsetOfObject(const cRunObject* element) const;
    std::int32_t CountRuns(std::uint32_t offset, std::uint32_t length) const;
    // Always face 0 over the whole text: no double-byte text is handled.
    std::int8_t RunBoundsAt(std::uint32_t offset, bool side, std::uint32_t* start, std::uint32_t* length) const;
    bool RangeHasFlags(const cTextRange& range, std::uint32_t mask) const;
    // Releases this table's runs and takes over the other's entries (styles only).
    void TakeStorage(cRunTable& other);
    // Releases the entries' objects and updates the element counts.
    std::int32_t Remove(std::int32_t first, std::int32_t count) override;

    std::uint32_t TextLength() const { return Count() ? EntryEnd(Count() - 1) : 0; }
    cRunObject* ObjectAt(std::int32_t index) const { return EntryAt(index).object; }
    std::int32_t InlineElementCount() const { return inlineCount_; }
    std::int32_t FloatingElementCount() const { return floatingCount_; }
    cFlowEngine* Engine() const { return engine_; }
    // Grows whenever a floating element comes or goes (or starts or stops
    // floating), so that the float layout's list of floats knows when to
    // look again; text edits leave it alone.
    std::uint32_t FloatSetVersion() const { return floatSetVersion_; }

    // The table's invariants against a text length: lengths sum to it, no
    // empty run, no equal neighbouring styles, every style pooled, elements
    // alone in runs of 1, element counts equal a recount.
    bool CheckInvariants(std::uint32_t textLength) const;

private:
    struct Entry {
        std::uint32_t end;
        cRunObject* object;
    };
    // The entry as stored: its end may lag by a pending shift, so ends are
    // read through EntryEnd and written through SetEntry, never here.
    Entry& EntryAt(std::int32_t i) { return *static_cast<Entry*>(RawAt(i)); }
    const Entry& EntryAt(std::int32_t i) const { return *static_cast<const Entry*>(RawAt(i)); }

    // The run that holds offset, the one that begins there at a boundary,
    // the last at the end of the text.
    std::int32_t RunHolding(std::uint32_t offset) const;
    // Makes a run boundary at offset; the index of the run beginning there.
    std::int32_t SplitAt(std::uint32_t offset);
    // Sets [start, end) to the object (one reference, already interned);
    // returns the index of the entry that holds the span, or -1.
    std::int32_t SetSpan(std::uint32_t start, std::uint32_t end, cRunObject* object);
    void DeleteSpan(std::uint32_t start, std::uint32_t length);
    void JoinAt(std::int32_t index);
    cRunObject* MakeReference(cRunObject* object, bool retain);
    void CountObject(cRunObject* object, int delta);

    cFlowEngine* engine_;
    std::int32_t inlineCount_ = 0;
    std::int32_t floatingCount_ = 0;
    std::uint32_t floatSetVersion_ = 0;
};

class cRunIterator {
public:
    enum : std::uint32_t { kRuns = 0x1, kInline = 0x2, kFloating = 0x4, kBackward = 0x8 };

    cRunIterator(const cRunTable& table, std::uint32_t offset, std::uint32_t mode);
    void Seek(std::uint32_t offset);
    void Next();
    void Prev();

    cRunObject* Object() const { return object_; }
    std::uint32_t Offset() const { return offset_; }
    std::uint32_t Length() const { return length_; }
    std::int32_t Index() const { return index_; }
    bool Done() const { return object_ == nullptr; }

private:
    bool WalksRuns() const { return (mode_ & kRuns) != 0; }
    bool Wanted(const cRunObject* object) const;
    void Settle(std::int32_t index, int step);
    void End() {
        object_ = nullptr;
        length_ = 0;
    }

    const cRunTable& table_;
    cRunObject* object_ = nullptr;
    std::uint32_t offset_ = 0;
    std::uint32_t length_ = 0;
    std::int32_t index_ = -1;
    std::uint32_t mode_;
    std::int32_t elementsLeft_ = 0;
};
