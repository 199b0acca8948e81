// PCommonWindow: the frame window of a document. For now only its side
// the documents lean on: the count of changes since the last save, the
// active view, and the title taken from a path. The window itself, its
// last undoable action and its drag and drop join it with the child frame.
#pragma once
#include <cstdint>
#include <string>

#include "app/command_handler.h"

class PCommonDoc;
class PCommonView;

class PCommonWindow : public cCommandHandler {
public:
    PCommonWindow() = default;
    PCommonWindow(const PCommonWindow&) = delete;
    PCommonWindow& operator=(const PCommonWindow&) = delete;
    ~PCommonWindow() override = default;

    virtual void SetActiveView(PCommonView* view) { activeView_ = view; }
    PCommonView* GetActiveView() const { return activeView_; }

    // True raises a counter of 0 to 1 and leaves a larger one; false clears
    // it (after a save, and when the document's modified flag is cleared).
    void SetChanged(bool changed);
    std::int32_t ChangeCount() const { return changeCount_; }

    // The path's file name becomes the active document's title, or the
    // window text when the frame has no document.
    void SetTitleFromPath(const unsigned char* path);
    const std::string& WindowText() const { return windowText_; }
    // The window shows a new title (the document's or its own text).
    virtual void ShowTitle(const std::string&) {}
    // The window is drawn again.
    virtual void InvalidateWindow() {}

    // The document the frame shows (set by the document when it takes the
    // frame).
    void SetActiveDocument(PCommonDoc* document) { document_ = document; }
    PCommonDoc* GetActiveDocument() const { return document_; }

protected:
    PCommonView* activeView_ = nullptr;
    std::int32_t changeCount_ = 0;

private:
    PCommonDoc* document_ = nullptr;
    std::string windowText_;
};
