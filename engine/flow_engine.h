// cFlowEngine: one editable styled text (a page, a table cell or caption, a
// form field, the source view). It owns the text, the runs, the paragraph
// tree, the lines and the selection, and every change of content goes
// through Replace, which changes runs, text and blocks together, re-breaks
// the touched lines, places the caret and tells the global edit listener so
// that other views of the page can replay the edit.
//
// Drawing waits for the view; the lines are laid out through the line
// table, which measures in the engine's port (or the current one).
#pragma once
#include <cstdint>

#include <memory>

#include "engine/draw_section.h"
#include "engine/engine_globals.h"
#include "engine/flavor_stream.h"
#include "engine/float_layout.h"
#include "engine/flow_selection.h"
#include "engine/flow_view.h"
#include "engine/line_table.h"
#include "engine/paragraph_tree.h"
#include "engine/run_table.h"
#include "engine/span_edit.h"
#include "engine/text_buffer.h"
#include "engine/text_style.h"
#include "toolbox/geometry.h"

class cEmbeddedElement;
class cChangeRecord;
class cFlowView;
class cPort;
class cTrackContext;

// Engine construction flags.
enum : std::uint8_t { kEnginePlainText = 0x1, kEngineFormField = 0x2, kEngineSmallSteps = 0x4 };

// What a replace inserts; a plain record filled by the caller.
struct cInsertSpec {
    cInsertSpec() = default;
    explicit cInsertSpec(cFlavorStream* stream) : source(stream) {}
    cInsertSpec(const cDataRef& bytes, cTextStyle* textStyle, cRunTable* textRuns)
        : text(bytes), style(textStyle), runs(textRuns) {}

    cFlavorStream* source = nullptr;
    cDataRef text;
    cTextStyle* style = nullptr;
    cRunTable* runs = nullptr;
    // No selection-changed mark, no trimming; replayed unchanged in other views.
    std::uint8_t quiet = 0;
};

class cFlowEngine;
struct cBlockFormat;

// What the edit listener receives with the replaced range.
struct cEditNotice {
    static cEditNotice Insert(cFlowEngine* e, std::int32_t n, const cInsertSpec* s) {
        cEditNotice notice(e);
        notice.length = n;
        notice.spec = s;
        return notice;
    }
    static cEditNotice Change(cFlowEngine* e, const cChangeRecord* r) {
        cEditNotice notice(e);
        notice.change = r;
        return notice;
    }
    static cEditNotice Format(cFlowEngine* e, const cBlockFormat* f) {
        cEditNotice notice(e);
        notice.format = f;
        return notice;
    }
    // An element that took back saved values of its own.
    static cEditNotice Element(cFlowEngine* e, const cRunObject* element) {
        cEditNotice notice(e);
        notice.element = element;
        return notice;
    }
    static cEditNotice Other(cFlowEngine* e, std::int32_t v) {
        cEditNotice notice(e);
        notice.value = v;
        return notice;
    }

    cFlowEngine* engine = nullptr;
    const cInsertSpec* spec = nullptr;
    std::int32_t length = 0;
    const cChangeRecord* change = nullptr;
    const cBlockFormat* format = nullptr;
    const cRunObject* element = nullptr;
    std::int32_t value = 0;

  private:
    explicit cEditNotice(cFlowEngine* e) : engine(e) {}
};

class cEditListener {
  public:
    virtual ~cEditListener() = default;
    virtual void Listen(const cTextRange& range, const cEditNotice& notice) = 0;
};

// The engine-wide globals (user-interface thread only).
cFlowEngine* GetDrawEngine();
cEditListener* GetEditListener();
void SetEditListener(cEditListener* listener);
cRunObject* GetHoverObject();
void SetHoverObject(cRunObject* object);

// Where time comes from, in milliseconds; tests install their own clock.
using cMillisecondClock = std::uint32_t (*)();
void SetMillisecondClock(cMillisecondClock clock);
std::uint32_t NowMilliseconds();

class cFlowEngine {
  public:
    // A view given here is adopted and deleted with the engine; without one
    // the engine makes its own.
    cFlowEngine(cPort* port, std::uint8_t flags, cFlowView* view, std::int8_t defaultBlockKind);
    virtual ~cFlowEngine();
    cFlowEngine(const cFlowEngine&) = delete;
    cFlowEngine& operator=(const cFlowEngine&) = delete;

    virtual ResultCode Replace(const cTextRange& range, const cInsertSpec& spec);

    // Many spans replaced in one pass (engine/span_edit.h): text, runs,
    // blocks and lines end as Replace span by span leaves them, with the
    // caret after the last span, and the edit listener hears of it once, as
    // a change it cannot replay. -50, with nothing changed, for spans one
    // pass does not make: out of order or overlapping, inserting at the
    // text's end, taking out marks or elements or putting in marks, some growing
    // while others shrink, blocks that would do more than move, floats in
    // the text, or lines whose layout is suspended. Any failure leaves the
    // engine as it was.
    ResultCode ReplaceSpans(const cSpanEdit* edits, std::int32_t count);

    void Compact();
    void Key(const unsigned char* bytes, std::int32_t length);
    ResultCode ApplyChange(const cTextRange& range, const cChangeRecord& record);
    ResultCode SetBlockFormat(const cTextRange& range, const cBlockFormat& record);
    ResultCode RecalcRange(std::uint32_t start, std::int32_t length);
    // The stream part of Replace, inside the edit update the caller opened
    // (`update`, with the highlight state it saved). A failure closes the
    // update with nothing redrawn and restores suspension and highlight;
    // blocks or runs without text finish the edit here. Text that arrived
    // leaves the edit open for the caller to finish.
    ResultCode InsertStream(std::uint32_t start, std::uint32_t length, cFlavorStream& source,
                            cFlavorRequest* request, cSavedMetrics* update, std::uint8_t hilite);
    ResultCode CopyRange(const cTextRange& range, cFlavorStream& target, std::uint32_t mask,
                         FourCC kind);

    void SetSelection(const cTextRange& range, bool flag = false);
    // Input.
    // Counts a click: within the double-click time of the last one and
    // within 2 pixels of it, one more; otherwise 1. A right-button click
    // (modifier 16) always starts again.
    std::uint8_t CountClick(cShortPoint point, std::uint16_t modifiers);
    // What CountClick would count for a press now, counting nothing.
    std::uint8_t NextClickCount(cShortPoint point, std::uint16_t modifiers) const;
    std::uint8_t ClickCount() const { return clickCount_; }
    void RestartClickCount() { clickCount_ = 1; }
    // The next press is a first click, however soon it comes.
    void ForgetClicks() { clickCount_ = 0; }
    // Mouse down. A drag goes on in the track context after the call
    // returns (see engine/track_context.h); without a context nothing is
    // tracked.
    void Click(cShortPoint point, std::uint16_t modifiers, cTrackContext* context,
               std::uint32_t* result);
    cEmbeddedElement* ObjectAtPoint(cShortPoint point, bool forCursor);
    // The position under a port point; the run object there (null for text
    // when only objects are asked for).
    cRunObject* PointToPosition(cShortPoint point, cTextRange* range, bool objectsOnly);
    bool IsLeftOfText(cShortPoint point) const;
    // The line a position stands on: side 1 at a line's start is the end of
    // the line before.
    std::int32_t LineOfPosition(std::uint32_t offset, std::uint8_t side) const;
    // Document point (line top, x) and line height (spacing excluded).
    void OffsetToPoint(std::uint32_t offset, std::uint8_t side, cLongPoint* point,
                       std::int32_t* lineHeight);
    void PositionToPoint(std::uint32_t offset, std::uint8_t side, cShortPoint* point,
                         std::int32_t* lineHeight);
    bool ScrollToShow(const cShortRect& visible, bool end, std::int32_t* dv, std::int32_t* dh);
    // Sets the cursor for the mouse at a point; true when it did.
    bool AdjustCursor(cShortPoint point, std::uint16_t modifiers);
    void ArrowKey(std::uint32_t key, std::uint16_t modifiers);
    void Activate(bool active, bool flag = false);
    bool IsActive() const;
    void Idle();
    std::uint32_t GetIdleInterval() const;
    cTextStyle& GetCurrentStyle(bool forTyping = true);
    void FindWord(std::uint32_t offset, std::uint8_t side, cTextRange* range,
                  bool withSeparators) const;
    int CanMove(std::uint32_t offset, bool forward) const;
    void FixPositionSide(cTextPos* position) const;

    bool SetActiveObject(cEmbeddedElement* element, bool flag = false);
    void ActivateObject(cEmbeddedElement* element, bool activate, bool wasActive,
                        bool flag = false);
    cEmbeddedElement* SelectedObject(const cTextRange* range = nullptr) const;
    cEmbeddedElement* ActiveObject() const { return activeObject_; }

    cTextBuffer& Text() { return text_; }
    const cTextBuffer& Text() const { return text_; }
    cRunTable& Runs() { return runs_; }
    const cRunTable& Runs() const { return runs_; }
    cParagraphTree& Tree() { return tree_; }
    const cParagraphTree& Tree() const { return tree_; }
    cLineTable& Lines() { return lines_; }
    const cLineTable& Lines() const { return lines_; }
    cFloatLayout& Floats() { return floats_; }
    cFlowSelection& Selection() { return selection_; }
    const cFlowSelection& Selection() const { return selection_; }
    cTextStyle& TypingStyle() { return typingStyle_; }
    std::uint8_t Flags() const { return flags_; }
    bool IsPlainText() const { return (flags_ & kEnginePlainText) != 0; }
    bool SelectionChanged() const { return selectionChanged_ != 0; }
    void MarkSelectionChanged() { selectionChanged_ = 1; }
    cPort* Port() const { return port_; }
    // A nested engine follows its host into another engine's port.
    void SetPort(cPort* port) { port_ = port; }
    cFlowView* View() const { return view_.get(); }

    // The element whose nested text this engine is (a table cell's host, a
    // form field), or null for a top-level engine.
    cEmbeddedElement* HostElement() const { return hostElement_; }
    void SetHostElement(cEmbeddedElement* host) { hostElement_ = host; }

    // Drawing: the offscreen port while it is in use, the current port while
    // printing, else the engine's port (the screen port when it has none).
    cPort* GetDrawPort() const;
    bool BeginDraw(cDrawSection* record, bool full);
    bool EndDraw(cDrawSection* record, bool full);
    std::uint8_t DrawCount() const { return drawCount_; }

  private:
    friend class cRangeFlavorSource;
    // The edit's steps that cannot fail once Prepare has succeeded.
    struct cEditPlan {
        cTextStyle* style = nullptr; // a pooled reference for the new text's run
    };
    ResultCode PrepareRuns(std::uint32_t start, const cInsertSpec& spec, cEditPlan* plan);
    void FinishEdit(cSavedMetrics* update, std::uint32_t caret, bool moveCaret, std::uint8_t hilite,
                    std::int32_t firstLine, std::int32_t lastLine);
    void BeginEdit(cSavedMetrics* update, std::uint8_t* hilite);
    void AbortEdit(cSavedMetrics* update, std::uint8_t hilite);
    void Notify(const cTextRange& range, const cEditNotice& notice);
    // Lays out the last line of the outer block holding offset when it lies
    // past lastLine, which grows to cover it.
    ResultCode RecalcJoinedBlockEnd(std::uint32_t offset, std::int32_t* lastLine);

    cPort* port_;
    std::unique_ptr<cFlowView> view_;
    cEmbeddedElement* hostElement_ = nullptr;
    cTextBuffer text_;
    cRunTable runs_;
    cFloatLayout floats_;
    cFlowSelection selection_;
    cLineTable lines_;
    cParagraphTree tree_;
    std::uint8_t flags_;
    std::uint8_t drawCount_ = 0;
    std::uint8_t selectionChanged_ = 0;
    std::uint8_t clickCount_ = 0;
    cShortPoint clickPoint_{};
    std::uint32_t clickTime_ = 0;
    cTextStyle typingStyle_;
    cEmbeddedElement* activeObject_ = nullptr;
};

// Test and debug builds: runs cover the text exactly, the paragraph tree
// ends at the text length with every leaf after a mark, the selection lies
// inside the text, the lines cover the text as their own check asks. `merged` also asks for no
// mergeable neighbouring blocks (true after edits, not for a reader's output).
bool CheckInvariants(const cFlowEngine& engine, bool merged = true, const char** why = nullptr);
