// cSourceFlowEngine: the engine of a source window. Its text is plain HTML
// source; after every replacement the stretch around the change is read
// again as tokens and its runs rebuilt in the five source styles, so the
// colours follow typing without colouring the whole text again.
//
// cSourceFlowView: the engine's view; it recolours when the edit's changed
// lines come to be drawn, so that the lines it reaches beyond them are
// drawn in the same pass.
//
// The colouring trusts the colours already in the text to know what state
// the reading is in outside the stretch: it starts at the nearest point
// before the change where the old colours say plain text (after a tag's ">",
// at a comment's start, or at a plain character) and stops at the first
// point at or after the change's end where the new reading and the old
// colours both stand in plain text.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/flow_engine.h"
#include "engine/flow_view.h"
#include "views/source_styles.h"

class cSourceFlowView : public cFlowView {
public:
    void SetPendingStart(const cTextPos& position, std::uint32_t tailLength);
    bool RecolourPending() const { return pendingRecolour_ != 0; }
    // Recolours the pending stretch now, without drawing.
    void RecolourNow();
    void LinesChanged(const cSavedMetrics& saved, std::int32_t firstLine, std::int32_t lastLine,
                      bool floatsUnchanged) override;

private:
    // The widened stretch recoloured, or false for nothing to do.
    bool RecolourPendingStretch(std::uint32_t* start, std::uint32_t* end);

    std::uint8_t pendingRecolour_ = 0;
    cTextPos pendingStart_{};
    // The bytes after the replaced range; the stretch ends that far before
    // the text's end, which is the caret after the inserted text.
    std::uint32_t pendingTail_ = 0;
};

class cSourceFlowEngine : public cFlowEngine {
public:
    cSourceFlowEngine(cPort* port, std::uint8_t flags, std::int8_t defaultBlockKind);

    ResultCode Replace(const cTextRange& range, const cInsertSpec& spec) override;
    cSourceFlowView* SourceView() const { return static_cast<cSourceFlowView*>(View()); }

    // The rebuilt runs of one colouring pass: count more bytes in a source
    // style, or with kSourceStyleContinues in the last run's.
    void StyleRun(std::uint32_t count, int style);
    // Starts and ends the pass's fresh run table (the end releases it).
    ResultCode BeginStyling(std::int32_t expectedRuns = 32);
    cRunTable* StyledRuns() const { return styled_.get(); }
    ResultCode StylingResult() const { return styleResult_; }
    void EndStyling();

private:
    std::unique_ptr<cRunTable> styled_;
    int lastStyle_ = -1;
    std::uint32_t styledEnd_ = 0;
    cTextStyle* styles_[kSourceStyleCount] = {};  // the source styles, taken at the pass's start
    ResultCode styleResult_ = kNoErr;
};

// The colouring pass, one by one (engine, offsets into its text).
void ColorTag(cSourceFlowEngine& engine, std::uint32_t start, std::uint32_t length);
void ColorComment(cSourceFlowEngine& engine, std::uint32_t start, std::uint32_t length);
// Colours from `start` (a point in plain text); stops at the first point
// at or after `minimumEnd` where the reading stands in plain text and the
// old colours there do too, else at the text's end. Returns where it
// stopped.
std::uint32_t ColorRange(cSourceFlowEngine& engine, std::uint32_t start, std::uint32_t minimumEnd);
// The point before the stretch start at which the old colours stand in
// plain text.
std::uint32_t FindRecolorStart(const cFlowEngine& engine, std::uint32_t stretchStart);
// The earliest point the pass may stop at: when the character before the
// stretch lies in a comment, the end of the first "-->" that begins at or
// after the stretch's end (the text's end without one); else just past the
// stretch's end.
std::uint32_t FindRecolorEnd(const cFlowEngine& engine, std::uint32_t stretchStart,
                             std::uint32_t stretchEnd);
// Recolours the stretch, widened; false for an empty text or when the
// source styles do not exist.
bool RecolorStretch(cSourceFlowEngine& engine, std::uint32_t* start, std::uint32_t* end);
// Whether the character at the position is coloured as a comment; at the
// text start, whether the text opens a comment.
bool IsCommentAt(std::uint32_t position, const cFlowEngine& engine);
