// Drag and drop on the platform, in the program's flavors (clipboard forms,
// as on the clipboard). The sending side offers flavors ready or promised
// and renders promised ones on demand; the receiving side sees a drop's
// flavors through DropData.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {

enum : std::uint32_t { kDropEffectNone = 0, kDropEffectCopy = 1, kDropEffectMove = 2, kDropEffectLink = 4 };

class DropData {
  public:
    virtual ~DropData() = default;
    virtual bool Has(std::uint32_t flavor) const = 0;
    virtual bool Get(std::uint32_t flavor, std::string* block) const = 0;
    // The drag was started by this process.
    virtual bool FromThisProcess() const = 0;
    virtual std::uint32_t AllowedEffects() const = 0;
};

struct DragOffer {
    std::vector<std::pair<std::uint32_t, std::string>> ready;
    std::vector<std::uint32_t> promised;
    // Renders a promised flavor in its clipboard form; false when it cannot.
    std::function<bool(std::uint32_t flavor, std::string* block)> render;
    std::uint32_t allowed = kDropEffectCopy | kDropEffectMove | kDropEffectLink;
};

// The one nested loop of a drag; the effect a target accepted.
std::uint32_t RunDrag(const DragOffer& offer);

// Tests replace the loop (the offscreen platform has none): the hook sees
// the drag as a drop of this process and answers the effect.
using DragLoopHook = std::function<std::uint32_t(const DropData& data)>;
void SetDragLoopHook(DragLoopHook hook);
// Test equipment that plays the pointer itself, sending Qt's drag events to
// windows: the hook gets the drag's data as Qt's (a QMimeData*) and the
// effects the sender allows, and answers the effect of the drop. Windows
// see the drag as one of this process, as in the real loop.
using DragMimeHook = std::function<std::uint32_t(void* mimeData, std::uint32_t allowed)>;
void SetDragMimeHook(DragMimeHook hook);

// Waits, with the primary button held after a press, until the pointer
// leaves the start rectangle (true: a drag begins) or the button comes up
// inside it (false: an ordinary click, whose release then reaches its
// window as usual). Mouse input meanwhile goes to no window. With a drag
// loop hook installed, scripted drags begin at once; a start hook answers
// in place of the pointer.
bool WaitForDragStart();
using DragStartHook = std::function<bool()>;
void SetDragStartHook(DragStartHook hook);

// A drop from another program: MIME types and their bytes.
std::unique_ptr<DropData> MakeForeignDrop(std::vector<std::pair<std::string, std::string>> formats,
                                          std::uint32_t allowed);

}  // namespace platform
