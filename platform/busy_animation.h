// The "working" strip of progress windows: a band of two colours that
// slides across a rectangle of its parent window while it runs. Drawn by
// us, stepped by a timer of its own.
#pragma once
#include "platform/windows.h"

#include <cstdint>
#include <memory>

class QWidget;

namespace platform {

class BusyAnimation {
public:
    // Over `rect` of `parent` (parent coordinates); hidden until started.
    BusyAnimation(QWidget* parent, const WindowRect& rect);
    ~BusyAnimation();
    BusyAnimation(const BusyAnimation&) = delete;
    BusyAnimation& operator=(const BusyAnimation&) = delete;

    // Colours as 0xRRGGBB: the band and the ground it slides over.
    void SetColors(std::uint32_t band, std::uint32_t ground);
    void Start();
    void Stop();
    bool Running() const;
    // Steps taken since start (tests read it).
    int Step() const;
    // The colour drawn at x (strip coordinates) in the current step.
    std::uint32_t ColorAt(int x) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

class Dialog;
// An animation over an item of a dialog's window (the window must exist),
// in the system's button-face and active-caption colours; null without
// the window or the item.
std::unique_ptr<BusyAnimation> MakeBusyAnimationOver(Dialog& dialog, std::int32_t itemId);

}  // namespace platform
