// Drag and drop in page views: the process-wide record of the drag that
// started in one of our views, the view drag state, the page's drop
// tracker and receiver, the drop action, and the decisions the page view
// makes on top of the engine's drag machinery (which files it takes, which
// effect a drop has, when the view scrolls under the pointer).
#pragma once
#include <cstdint>

#include "elements/drop_tracker.h"
#include "engine/engine_drag.h"
#include "toolbox/fourcc.h"
#include "toolbox/geometry.h"
#include "views/action.h"

class cEmbeddedElement;
class cFlowEngine;
class PCommonView;
class PPageView;

// The drag under way from one of our page views (one at a time).
struct cDragSourceRecord {
    cEmbeddedElement* host = nullptr;  // null: the page's own text
    cFlowEngine* engine = nullptr;
    cTextRange range;
    // The range is one named anchor, offered as a link to it: dropped in
    // its own page it goes in as that link, and the anchor stays.
    bool anchorLink = false;
};
cDragSourceRecord& DragSourceRecord();

// Which view a drag started from, and whether the pointer has left it or
// is over it now.
class cViewDragState {
  public:
    void Begin(PCommonView* view);
    void Reset();
    // The view under the pointer now (null: none).
    void NoteTarget(PCommonView* view);
    PCommonView* SourceView() const { return view_; }
    bool HasLeftSource() const { return hasLeftSource_ != 0; }
    bool IsOverSource() const { return overSource_ != 0; }

  private:
    PCommonView* view_ = nullptr;
    std::uint8_t hasLeftSource_ = 0;
    std::uint8_t overSource_ = 0;
};
cViewDragState& ViewDragState();

// Whether a view takes a dropped file (path length-prefixed; recordType the
// drop's type, used when the extension is not in the table), and whether
// it goes in only as a link: text files (not HTML in a page view),
// pictures, movies, scripts, applets and archives as themselves; anything
// else as a link.
bool AcceptsDroppedFile(const unsigned char* path, FourCC recordType, bool sourceView, bool* linkOnly);

// The effect a drop shows: none without a tracker, link for a link drop, a
// move within the view the drag came from (copy with Control), else copy.
std::uint32_t PageDropEffect(bool tracking, bool linkDrop, bool overOwnSource, bool control);

// Where the pointer stands for scrolling under a drag: well inside (no
// scrolling), in the 7-pixel band inside the edge (the point mapped out to
// the edge), within 16 pixels outside, or farther (no scrolling).
enum class cAutoScrollZone : std::uint8_t { kInside, kBand, kNear, kFar };
cAutoScrollZone AutoScrollZone(cShortPoint point, const cShortRect& view, cShortPoint* scrollPoint);
inline constexpr std::uint32_t kAutoScrollDelay = 250;

// Sends a dragged page range: exactly one named anchor goes as a link to
// it (within an unsaved page "#" and its name, marked as meaning nothing
// elsewhere), anything else as the engine offers it.
class cPageDragSender : public cDragSendProc {
  public:
    cPageDragSender(cFlowEngine* engine, const cTextRange& range, PPageView* view)
        : cDragSendProc(engine, range), view_(view) {}
    ResultCode PromiseFlavors(cDragRef* drag) override;

  private:
    PPageView* view_;
};

// Whether the range holds a run with a link style: text that a dropped
// URL could become the link of.
bool RangeTakesLink(cFlowEngine* engine, const cTextRange& range);

class cPageDropTracker : public cDropTracker {
  public:
    cPageDropTracker(cDragRef* drag, cFlowEngine* page, const cDragSourceRecord* source, bool sourceView,
                     PPageView* view);
    bool CanAccept(std::uint32_t item, cFlowEngine* engine, std::uint32_t flags) override;
    bool HasLeftSource() override;
    bool IsOverSource() override;
    bool LinkDrop() const { return linkDrop_; }

  private:
    cDragRef* drag_;
    PPageView* view_;
    std::uint8_t sourceView_;
    bool linkDrop_ = false;
};

// Receives a drop into an engine: accepted files as their text (text
// files) or as a link to them; everything else as the engine reads it.
class cPageDropReceiver : public cFlavorEnumerator {
  public:
    cPageDropReceiver(cFlowEngine* engine, cDragRef* drag, PPageView* view)
        : cFlavorEnumerator(engine, drag), engine_(engine), drag_(drag), view_(view) {}
    ResultCode ReceiveItem(std::uint32_t item, const cTextPos& position) override;

  private:
    cFlowEngine* engine_;
    cDragRef* drag_;
    PPageView* view_;
};

// What a drop from elsewhere inserts: one undoable replace of the empty
// range at the drop position.
class cDropTextAction : public cReplaceTextAction {
  public:
    ResultCode Init(cEmbeddedElement* host, cFlowEngine* engine, const cTextPos& position, cDragRef* drag,
                    PPageView* view);

  protected:
    ResultCode Perform() override;

  private:
    cDragRef* drag_ = nullptr;
    PPageView* view_ = nullptr;
    cEmbeddedElement* host_ = nullptr;
    cTextPos position_;
};

// Reads a dropped "hfs " record: its length-prefixed path and type. False
// when the drop carries no file.
bool ReadDroppedFile(cDragRef* drag, unsigned char* path, FourCC* type);
