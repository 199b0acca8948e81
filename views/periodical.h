// cPeriodical: the idle-time side of a view. A view with deferred work puts
// itself on the application's periodic list (StartIdling) and is called at
// each periodic tick (SpendTime) until it takes itself off (StopIdling).
// The list itself belongs to the application (app/periodic.h).
//
// The resize flag: set when a page view is resized or invalidated, read
// while drawing, cleared by every periodic tick.
#pragma once

class cPeriodical {
public:
    cPeriodical() = default;
    cPeriodical(const cPeriodical&) = delete;
    cPeriodical& operator=(const cPeriodical&) = delete;
    // Off the list, so that a tick never calls a deleted object.
    virtual ~cPeriodical() { StopIdling(); }

    virtual void SpendTime() = 0;
    // On the list unless it is there already.
    void StartIdling();
    void StopIdling();
};

inline bool gViewResized = false;

// Gives the view holding an engine the drawing focus before one of its
// timed objects takes its step; installed by the page views (null: none).
class cFlowView;
using FocusHostViewHook = void (*)(cFlowView* host);
inline FocusHostViewHook gFocusHostView = nullptr;
