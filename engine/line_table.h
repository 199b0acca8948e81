// cLineTable: the display lines of one engine, each given by the offset
// where it ends, the width its content takes, its left and right indents and
// a few flags, and the line breaker that fills it: the text with its styles,
// tabs, marks, inline, block and floating elements is cut into lines no
// wider than the wrap width, each line's height, spacing and baseline go to
// the line-metrics table, and after an edit only the lines it touched are
// laid out again.
//
// Widths and indents are 32-bit: a wide table or an indented preformatted
// line passes 16 bits.
#pragma once
#include <cstdint>

#include "engine/draw_context.h"
#include "engine/line_height_table.h"
#include "engine/paragraph_tree.h"
#include "engine/span_edit.h"
#include "engine/text_buffer.h"
#include "toolbox/dyn_array.h"
#include "toolbox/result.h"

class cFlowEngine;
class cRunIterator;
class cRunObject;
class cPort;

// Measuring needs a port with fonts: the engine's own, else the current
// one, else the screen port. It is current for the section's life, and
// the font it had is put back afterwards.
class cMeasureSection {
  public:
    explicit cMeasureSection(cFlowEngine* engine);
    ~cMeasureSection();
    cMeasureSection(const cMeasureSection&) = delete;
    cMeasureSection& operator=(const cMeasureSection&) = delete;

  private:
    cPort* port_ = nullptr;
    cPort* previous_;
    std::int32_t index_ = 0;
    std::int32_t size_ = 0;
    std::uint8_t style_ = 0;
};

// Line entry flags.
enum : std::uint8_t {
    kLineUnwrapped = 0x01,    // preformatted, never wrapped
    kLineBreakMark = 0x02,    // ends with a break mark
    kLineBlockElement = 0x04, // a block element stands on the line or ends it
    kLineBlockStart = 0x08,   // begins with a block element (the element's own line)
};

struct cLineEntry {
    std::uint32_t end = 0; // offset just past the line's last byte
    std::int32_t width = 0;
    std::int32_t leftIndent = 0;
    std::int32_t rightIndent = 0;
    std::uint8_t flags = 0;
    // Set when the next line begins with a block element: the public flags
    // then carry 0x04 too. Kept apart so that it follows the next line.
    std::uint8_t beforeBlock = 0;
    // The height the line had before it was measured again beside a float
    // starting below its top (0 when it was not): how far down a float's
    // coming or going can change it.
    std::int32_t reach = 0;
    // The block's own indents, before floats widened them.
    std::int32_t blockLeft = 0;
    std::int32_t blockRight = 0;

    std::uint8_t Flags() const {
        return static_cast<std::uint8_t>(flags | (beforeBlock ? kLineBlockElement : 0));
    }
};

// Set while the HTML reader fills engines: new line tables start empty and
// the reader lays them out when it is done.
void SetReaderFilling(bool filling);
bool IsReaderFilling();

class cLineTable : public cOffsetArray {
  public:
    static constexpr std::int32_t kNoWrapWidth = 32767;

    explicit cLineTable(std::uint8_t engineFlags = 0);
    ~cLineTable() override;

    // Binds the engine; unless the reader is filling engines, adds the empty
    // first line.
    void AttachEngine(cFlowEngine* engine);
    // The metrics table the lines write (the view's); null gives back the
    // table's own. The caller lays the lines out again.
    void SetMetricsTable(cLineHeightTable* metrics);
    cLineHeightTable& Metrics() { return *metrics_; }
    const cLineHeightTable& Metrics() const { return *metrics_; }

    void SetWrap(bool noWrap);
    bool IsNoWrap() const { return noWrap_ != 0; }
    std::int32_t WrapWidth() const { return wrapWidth_; }

    ResultCode RecalcAfterEdit(std::uint32_t start, std::uint32_t oldLength,
                               std::uint32_t newLength, std::int32_t* firstLine,
                               std::int32_t* lastLine);
    // After a one-pass edit of many spans (offsets before it; the text, runs
    // and blocks hold the result): the lines as RecalcAfterEdit span by span
    // leaves them, every line end moved once.
    ResultCode RecalcAfterSpans(const cSpanEdit* edits, std::int32_t count, std::int32_t* firstLine,
                                std::int32_t* lastLine);
    // Lays out again the lines holding [start, end].
    ResultCode RecalcRange(std::uint32_t start, std::uint32_t end, std::int32_t* firstLine,
                           std::int32_t* lastLine);
    ResultCode RecalcAll();

    // Start offset of a line, with its length.
    std::uint32_t GetLineBounds(std::int32_t line, std::uint32_t* length = nullptr) const;
    // The line holding an offset (a line start belongs to the line it starts).
    std::int32_t LineOfOffset(std::uint32_t offset) const;
    const cLineEntry& Line(std::int32_t line) const {
        return *static_cast<const cLineEntry*>(At(line));
    }
    std::int32_t LineCount() const { return Count(); }
    // Largest width plus both indents over all lines (cached).
    std::int32_t GetWidestLine();

    // Commands that make several edits in a row suspend recalculation.
    std::int32_t Suspension() const { return suspension_; }
    void Suspend() { --suspension_; }
    void Resume() { ++suspension_; }
    std::uint8_t Flags() const { return engineFlags_; }
    cFlowEngine* Engine() const { return engine_; }

    // Ascent + descent + leading of the block kind's font in the default
    // font set; the ascent too.
    static std::int32_t LineHeightForFont(std::int32_t blockKind, std::int32_t* ascent);

    // Whether a line's indents are no longer those the floats where they
    // are now give it (a float moved after the line was laid out).
    bool FloatMarginsStale(std::int32_t line) const;

    // How many lines the last recalculation laid out (benchmarks count them).
    std::int32_t LinesLaidOut() const { return laidOut_; }

    // Test and debug builds: ends ascending and ending at the text length, no
    // empty line but the final one after a break mark or the one line of an
    // empty text, as many metrics as lines, the total height their sum.
    bool CheckInvariants(const char** why = nullptr) const;

  private:
    friend class cFloatLayout;
    struct cMeasure; // one line's measuring state

    cLineEntry& EntryAt(std::int32_t line) { return *static_cast<cLineEntry*>(At(line)); }
    // The entry as stored, for its fields after the end (which may lag by a
    // pending shift): reading them settles nothing.
    const cLineEntry& Stored(std::int32_t line) const {
        return *static_cast<const cLineEntry*>(RawAt(line));
    }

    void ResetLayoutState();
    // Lays out the line starting at start: its entry and metrics, whether no
    // float touched it; returns its length.
    std::uint32_t LayoutLine(std::int32_t line, std::uint32_t start, cRunIterator& runs,
                             cLineEntry* entry, cLineMetrics* metrics, bool* floatsFree);
    std::uint32_t MeasureSpan(std::uint32_t start, std::uint32_t limit, cRunIterator& runs,
                              cLineEntry* entry, cLineMetrics* metrics);
    std::int64_t MeasureSegment(cRunObject* object, cMeasure& m, std::uint32_t position,
                                std::uint32_t count, int* code);
    std::int32_t FitObject(cRunObject* object, cMeasure& m, std::uint32_t position,
                           std::uint32_t count, int* code);
    // Positions the mark cursor on the first mark at or after offset,
    // scanning again when the marks scanned do not cover it.
    void SeekMarks(std::uint32_t offset);
    void SelectBlockAt(std::uint32_t offset);

    std::uint32_t ReplaceLine(std::int32_t line, const cLineEntry& entry,
                              const cLineMetrics& metrics);
    ResultCode InsertLine(std::int32_t line, const cLineEntry& entry, const cLineMetrics& metrics);
    void DeleteLines(std::int32_t line, std::int32_t count);
    bool AddFinalEmptyLine();
    void NoteWidth(const cLineEntry& entry);
    // The "next line begins with a block element" marks of lines first..last.
    void UpdateBlockMarks(std::int32_t first, std::int32_t last);

    cFlowEngine* engine_ = nullptr;
    cLineHeightTable ownMetrics_;
    cLineHeightTable* metrics_ = &ownMetrics_;
    std::uint8_t engineFlags_;
    std::uint8_t noWrap_ = 0;
    std::int32_t suspension_ = 0;
    cBlockEntry block_{};
    std::uint8_t listDepth_ = 0;
    float available_ = 0.0f;
    std::int32_t wrapWidth_ = 0;
    std::int32_t widest_ = 0;
    // The largest reach of any line laid out since the last full layout.
    std::int32_t maxReach_ = 0;

    // Layout state of one recalculation.
    std::uint32_t blockEnd_ = 0;
    bool blockKnown_ = false;
    bool styleReady_ = false;
    const cRunObject* selectedStyle_ = nullptr;
    std::int32_t styleHeight_ = 0;
    std::int32_t styleAscent_ = 0;
    cMarkTable marks_;
    std::uint32_t scanFrom_ = 0;
    std::uint32_t scanLimit_ = 0;
    bool scanFull_ = false; // the scan stopped because the table was full
    std::int32_t laidOut_ = 0;
};
