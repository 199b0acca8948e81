// cEngineHost: one engine shown in a window of its own: the window's input
// goes to the engine (clicks with a track context that lives on the heap for
// the whole drag, keys, arrow keys, the wheel, focus and resizing) and its
// paints go to the engine's view. It stands in for the page view where a
// window needs one engine and nothing more (test equipment, the harness).
//
// While a drag runs, typed keys wait and are replayed after the drag's
// completions, and the idle tick leaves the engine alone; mouse moves and
// the 16 ms tracking tick step the drag, the release finishes it.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/flow_engine.h"
#include "engine/track_context.h"
#include "platform/window_surface.h"
#include "toolbox/input.h"
#include "toolbox/port.h"

class cEngineHost : public platform::WindowEvents, public platform::WindowPainter {
  public:
    cEngineHost(int width, int height, std::uint8_t engineFlags = 0);
    ~cEngineHost() override;
    cEngineHost(const cEngineHost&) = delete;
    cEngineHost& operator=(const cEngineHost&) = delete;

    platform::WindowSurface& Window() { return *window_; }
    cFlowEngine& Engine() { return *engine_; }
    cPort& Port() { return port_; }
    cTrackContext* Tracking() const { return tracking_.get(); }

    // A key with Control held, before the engine sees it; true when taken
    // (copy and paste, in the tools).
    std::function<bool(const cEventRecord&)> onCommandKey;
    // The engine keys go to (a field's or a cell's being edited); the host's
    // own when unset or null.
    std::function<cFlowEngine*()> keyTarget;
    // Every notice of a drag, answered false unless the hook says otherwise.
    std::function<bool(FourCC)> onNotice;
    // What the last click left: its result and the undo records taken.
    std::uint32_t lastClickResult = 0;
    std::int32_t undoRecordsTaken = 0;

    void MouseDown(platform::WindowSurface*, const cEventRecord& event) override;
    void MouseMoved(platform::WindowSurface*, const cEventRecord& event) override;
    void MouseUp(platform::WindowSurface*, const cEventRecord& event) override;
    void KeyDown(platform::WindowSurface*, const cEventRecord& event) override;
    void Wheel(platform::WindowSurface*, int dh, int dv) override;
    void FocusChanged(platform::WindowSurface*, bool focused) override;
    void Resized(platform::WindowSurface*, int width, int height) override;
    void TrackTick(platform::WindowSurface*) override;
    void IdleTick(platform::WindowSurface*) override;
    void Redraw(platform::WindowSurface*, const platform::Region& region) override;

  private:
    bool Notice(FourCC notice);
    void EndTracking();
    void TypeKey(const cEventRecord& event);

    std::unique_ptr<platform::WindowSurface> window_;
    cPort port_;
    std::unique_ptr<cFlowEngine> engine_;
    std::unique_ptr<cTrackContext> tracking_;
    std::vector<cEventRecord> queuedKeys_;
};
