// A list of text lines scrolling upward by a timer, in the caption colours
// (highlighted text on the highlight colour), as a child control of a
// dialog. It starts stopped and hidden.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/windows.h"

namespace platform {

class Dialog;

class TextScroller {
public:
    // Made in the dialog's window at the rectangle (the window's
    // coordinates), with a border; null without the window.
    static std::unique_ptr<TextScroller> Create(Dialog& dialog, std::int32_t id, const WindowRect& rect);
    ~TextScroller();
    TextScroller(const TextScroller&) = delete;
    TextScroller& operator=(const TextScroller&) = delete;

    std::int32_t Id() const { return id_; }
    void SetTextItems(const std::vector<std::string>& lines);  // Windows-1252
    void Start();
    void Stop();
    bool IsRunning() const;
    void Show(bool show);
    bool IsShown() const;
    // How far the lines have moved up, in pixels.
    int Offset() const;
    // One timer step, as the clock gives it.
    void Step();

private:
    struct Impl;
    TextScroller(std::int32_t id, std::unique_ptr<Impl> impl);
    std::int32_t id_;
    std::unique_ptr<Impl> impl_;
};

// The dialog's scroller of that id; null for none.
TextScroller* FindTextScroller(Dialog& dialog, std::int32_t id);
// Every scroller of the dialog, by id.
std::vector<TextScroller*> TextScrollersOf(Dialog& dialog);

}  // namespace platform
