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

}  // namespace platform
