// Undoable actions. Every change the user can take back is an action: the
// view that makes the change builds one, initialises it (which saves what
// Undo needs before anything changes), posts it to its frame window, and
// the frame's Undo command then undoes and redoes it alternately, one level
// deep. This file holds the base and the family of actions that edit a
// styled-text engine: style and element changes ("runs"), paragraph
// formats ("blks"), typing ("key "), replacing a range ("rplc") and moving
// text by drag ("move").
#pragma once
#include <cstdint>

#include "engine/flow_engine.h"
#include "toolbox/geometry.h"
#include "toolbox/result.h"

class cChangeRecord;
class cEmbeddedElement;
class cMemoryStream;
class cRunObject;
class cRunsWriter;

inline constexpr std::uint32_t kActionRuns = MakeFourCC("runs");
inline constexpr std::uint32_t kActionBlocks = MakeFourCC("blks");
inline constexpr std::uint32_t kActionTyping = MakeFourCC("key ");
inline constexpr std::uint32_t kActionReplace = MakeFourCC("rplc");
inline constexpr std::uint32_t kActionMove = MakeFourCC("move");

class cAction {
  public:
    explicit cAction(std::uint32_t code) : code_(code) {}
    virtual ~cAction() = default;
    cAction(const cAction&) = delete;
    cAction& operator=(const cAction&) = delete;

    virtual ResultCode Do() = 0;
    virtual ResultCode Undo() = 0;
    virtual ResultCode Redo() = 0;

    std::uint32_t Code() const { return code_; }
    // Clear when the action did nothing that can be taken back; the frame
    // then keeps Undo disabled.
    bool IsUndoable() const { return undoable_ != 0; }
    void SetUndoable(bool undoable) { undoable_ = undoable ? 1 : 0; }

  protected:
    std::uint32_t code_;
    std::uint8_t undoable_ = 1;
};

class cEditActionBase : public cAction {
  public:
    cEditActionBase() : cAction(0) {}
};

// The content of a range saved for Undo: a memory stream written through a
// runs writer (1 text, 2 runs, 4 paragraph blocks), holding references to
// the run objects it names. Null when the copy fails or leaves too little
// memory.
cMemoryStream* SaveRangeToStream(cFlowEngine& engine, const cTextRange& range, std::uint32_t mask);
// Releases what a saved stream references and deletes it.
void DiscardSavedStream(cMemoryStream* stream);

class cTextEditAction : public cEditActionBase {
  public:
    cTextEditAction() = default;
    ~cTextEditAction() override;

    // A change of the runs of the selection. With alreadyApplied the record
    // is the change made already (by the mouse), kept to undo it.
    ResultCode InitRuns(cFlowEngine* engine, cChangeRecord* record, bool alreadyApplied);
    // A change of the runs of a range other than the selection (an element
    // that takes a table change while its cells are what is selected).
    ResultCode InitRunsAt(cFlowEngine* engine, const cTextRange& range, cChangeRecord* record);
    // A paragraph format of the selection's paragraphs (copied).
    ResultCode InitBlocks(cFlowEngine* engine, const cBlockFormat& format);

    ResultCode Do() override;
    ResultCode Undo() override;
    ResultCode Redo() override;

    cFlowEngine* Engine() const { return engine_; }
    const cTextRange& Range() const { return range_; }
    cTextPos EndAfter() const { return endAfter_; }
    std::int32_t ExtraLength() const { return extraLength_; }

  protected:
    ResultCode Init(cFlowEngine* engine, std::uint32_t code, const cTextRange* range);
    virtual ResultCode Perform();
    virtual ResultCode Prepare();
    virtual cTextRange SelectionBefore() const;
    virtual cTextRange SelectionAfter() const;
    // Whether the change may take away the mark between two paragraphs.
    virtual bool MayJoinParagraphs() const;
    // Where the change reaches now: from the range's start to where the
    // selection ended plus the extra character (whole paragraphs for "blks").
    cTextRange Reach() const;
    // Puts the selection to show around a change, hiding the hilite while
    // it changes; Finish puts the selection and the hilite back on success.
    void BeginShow(const cTextRange& show);
    void FinishShow(ResultCode result);

    cFlowEngine* engine_ = nullptr;
    cChangeRecord* changeRecord_ = nullptr;
    bool ownRange_ = false;  // InitRunsAt: the range is not the selection
    cChangeRecord* undoRecord_ = nullptr;
    cRunObject* savedElement_ = nullptr;
    cBlockFormat* blockFormat_ = nullptr;
    cMemoryStream* oldContent_ = nullptr;
    cMemoryStream* newContent_ = nullptr;
    cTextRange paragraphRange_;
    std::int32_t extraLength_ = 0;
    cTextRange range_;
    cTextPos endAfter_;
    // Characters of the range after the selection's end that the change
    // does not touch (an action covering more than the selection).
    std::uint32_t tail_ = 0;
    // Characters before the range's start saved with it, so that a block
    // with attributes of its own is put back whole.
    std::uint32_t head_ = 0;

  private:
    cTextRange show_;
    bool showDiffers_ = false;
    std::uint8_t formerHilite_ = 0;
};

class cReplaceTextAction : public cTextEditAction {
  public:
    // The insert spec is read by the first Do only, so it need not outlive it.
    ResultCode InitReplace(cFlowEngine* engine, const cTextRange& range, const cInsertSpec* spec);
    cTextRange GetReplaceRange() const { return replacementRange_; }

  protected:
    ResultCode Perform() override;

  private:
    cTextRange replacementRange_;
    const cInsertSpec* insertSpec_ = nullptr;
};

class cTypingAction : public cTextEditAction {
  public:
    // count 0: the first key deletes (Backspace, Escape over a selection).
    ResultCode Init(cFlowEngine* engine, const unsigned char* bytes, std::int32_t count);
    // Offers the action one more key: the first is always taken; later
    // ones only at the caret where the last one left it (a deleting key not
    // at the range's start). A taken key is typed.
    bool AddKey(const unsigned char* bytes, std::int32_t count);
    // The same over a wider range than the selection (cover: whole blocks
    // around it) when the key goes on to reformat them: Undo then gives
    // back those blocks as they were.
    ResultCode InitCovering(cFlowEngine* engine, const unsigned char* bytes, std::int32_t count,
                            const cTextRange& cover);
    ResultCode Undo() override;

    // No later key joins the action.
    void Close() { closed_ = 1; }
    bool IsClosed() const { return closed_ != 0; }
    std::int32_t LowestStart() const { return lowestStart_; }
    std::int32_t KeysTaken() const { return keysTaken_; }

  protected:
    ResultCode Prepare() override;
    cTextRange SelectionBefore() const override;
    cTextRange SelectionAfter() const override;
    // Deleting keys may go back across any mark before the caret.
    bool MayJoinParagraphs() const override { return lowestStart_ >= 0 || cTextEditAction::MayJoinParagraphs(); }

  private:
    std::uint8_t firstKey_ = 1;
    std::int32_t lowestStart_ = -1;
    std::uint8_t closed_ = 0;
    std::int32_t keysTaken_ = 0;
    cTextRange cover_;
    bool covering_ = false;
    cTextRange before_;  // the selection the keys began on
};

// Text moved (or copied) by a drag between or within engines of one page.
// The source and destination hosts are the elements whose nested engines
// take part (null: the page's own text).
class cMoveTextAction : public cEditActionBase {
  public:
    cMoveTextAction() { code_ = kActionMove; }
    ~cMoveTextAction() override;

    ResultCode Init(cFlowEngine* pageEngine, cEmbeddedElement* sourceHost, cFlowEngine* sourceEngine,
                    const cTextRange& sourceRange, cEmbeddedElement* destinationHost,
                    cFlowEngine* destinationEngine, std::uint32_t destination, bool copy);
    ResultCode Do() override;
    ResultCode Undo() override;
    ResultCode Redo() override;

    std::uint32_t Destination() const { return destination_; }

  private:
    void Activate(cEmbeddedElement* host, cFlowEngine* engine);
    void FreeInsertParts();

    cFlowEngine* pageEngine_ = nullptr;
    cEmbeddedElement* sourceHost_ = nullptr;
    cEmbeddedElement* destinationHost_ = nullptr;
    cReplaceTextAction* deleteHalf_ = nullptr;
    cInsertSpec* deleteSpec_ = nullptr;
    cReplaceTextAction* insertHalf_ = nullptr;
    cInsertSpec* insertSpec_ = nullptr;
    cMemoryStream* dragged_ = nullptr;
    cRunsWriter* draggedReader_ = nullptr;
    std::uint32_t destination_ = 0;
};
