// A small floating frame (a tool window of fixed size) that hosts one
// dialog: it moves, and it asks its listener before it closes. Property
// panes live in these.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/windows.h"

namespace platform {

class Dialog;

class ToolFrameListener {
public:
    virtual ~ToolFrameListener() = default;
    // A close request (the close box, or RequestClose): true lets the frame
    // be destroyed.
    virtual bool OnFrameCloseRequest() = 0;
    // The frame's window is gone; the hosted dialog's window with it.
    virtual void OnFrameDestroyed() = 0;
};

class ToolFrame {
public:
    ToolFrame(ToolFrameListener& listener, const std::string& caption);
    ~ToolFrame();
    ToolFrame(const ToolFrame&) = delete;
    ToolFrame& operator=(const ToolFrame&) = delete;

    bool HasWindow() const;
    // Puts the dialog's window inside the frame and sizes the frame to it;
    // the dialog must have no window yet.
    bool Host(Dialog& dialog);
    void Show(bool show);
    bool IsShown() const;
    // Left and top of the frame on the screen.
    void MoveTo(int left, int top);
    WindowRect Frame() const;
    // As the close box: asks the listener, destroys when it agrees.
    void RequestClose();
    void Destroy();
    // The frame as it shows, its hosted dialog drawn in, as a PNG file.
    bool RenderPng(const std::string& path);

    struct Impl;

private:
    ToolFrameListener& listener_;
    std::unique_ptr<Impl> impl_;
};

// Told of every left-button press on what a tool frame holds: true before
// the press is handled, false once it has been. Null for none.
void SetToolFramePressObserver(std::function<void(bool)> observer);

}  // namespace platform
