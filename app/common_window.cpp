#include "app/common_window.h"

#include "views/frame_pane.h"
#include "views/image_view.h"
#include "views/page_view.h"

#include <new>

#include "app/common_doc.h"
#include "app/window_registry.h"
#include "toolbox/error_report.h"
#include "toolbox/input.h"
#include "toolbox/paths.h"
#include "toolbox/pstring.h"
#include "views/action.h"
#include "views/common_view.h"
#include "toolbox/drag_ref.h"
#include "views/page_drag.h"
#include "views/page_view.h"

PCommonWindow::PCommonWindow(platform::MainWindow& main) : CVectorFrame(main) {}

PCommonWindow::~PCommonWindow() { delete lastAction_; }

const platform::CommandMap* PCommonWindow::GetCommandMap() const {
    // The base's map is one static of its own, whichever frame asks.
    static const platform::CommandMap map = [this] {
        platform::CommandMap m(CVectorFrame::GetCommandMap());
        cCommandHandler::Bridge<PCommonWindow>(m, kUndoCommand, kUndoCommand);
        return m;
    }();
    return &map;
}

bool PCommonWindow::CanUndo() const { return lastAction_ && lastAction_->IsUndoable(); }

std::int32_t PCommonWindow::GetCommandState(std::uint32_t id, bool& enabled, bool& usesCheck, std::uint16_t& mark,
                                            unsigned char* itemText) {
    if (id != kUndoCommand) return cCommandHandler::GetCommandState(id, enabled, usesCheck, mark, itemText);
    usesCheck = false;
    mark = 0;
    enabled = CanUndo();
    // A disabled item keeps the text it had.
    if (enabled) LoadStringP(itemText, kUndoTextBase, !lastAction_ || undoDone_ ? 16 : 17);
    return 0;
}

bool PCommonWindow::DoCommand(std::uint32_t id, std::int32_t parameter) {
    if (id != kUndoCommand) return cCommandHandler::DoCommand(id, parameter);
    if (!lastAction_) return true;
    const bool done = undoDone_ != 0;
    try {
        if (actionView_) {
            actionView_->UndoRedo(done);
        } else {
            const ResultCode r = done ? lastAction_->Undo() : lastAction_->Redo();
            if (r != kNoErr) {
                ReportError(r);
                SetLastAction(nullptr, nullptr);
            }
        }
    } catch (ResultCode code) {
        ReportError(code);
        SetLastAction(nullptr, nullptr);
    }
    changeCount_ += done ? -1 : 1;
    undoDone_ = done ? 0 : 1;
    return true;
}

void PCommonWindow::SetLastAction(cAction* action, PCommonView* owner) {
    // Where the saved text lies once this action replaces the last one:
    // before the new action when the text is the saved one now, else out
    // of reach of Undo and Redo.
    const bool atSaved = AtSavedText();
    delete lastAction_;
    lastAction_ = action;
    actionView_ = action ? owner : nullptr;
    undoDone_ = 1;
    savedReachable_ = atSaved;
    savedAction_ = action;
    savedDone_ = false;
    if (action) ++changeCount_;
}

void PCommonWindow::SetChanged(bool changed) {
    if (!changed)
        changeCount_ = 0;
    else if (changeCount_ <= 0)
        changeCount_ = 1;
}

void PCommonWindow::NoteActionExtended() {
    if (changeCount_ <= 0) changeCount_ = 1;
    if (AtSavedText()) savedReachable_ = false;  // the saved text lies inside the action
}

void PCommonWindow::NoteSaved() {
    savedAction_ = lastAction_;
    savedDone_ = undoDone_ != 0;
    savedReachable_ = true;
}

bool PCommonWindow::AtSavedText() const {
    if (!savedReachable_) return false;
    if (!savedAction_) return !lastAction_;
    return savedAction_ == lastAction_ && savedDone_ == (undoDone_ != 0);
}

bool PCommonWindow::HasUnsavedChanges() const { return changeCount_ > 0 || !AtSavedText(); }

void PCommonWindow::BringToFront() { static_cast<void>(ActivateFrame(this)); }

bool PCommonWindow::LoadFrame(const std::string& classGuid, std::uint32_t menuId, const std::string& title,
                              PCommonDoc* document, PCommonView* view) {
    if (!Create(classGuid, menuId, title)) return false;
    if (view) view->SetParentFrame(this);
    if (document) {
        document->SetFrame(this);
        if (view) document->SetActiveView(view);
    } else if (view) {
        SetActiveView(view);
    }
    return true;
}

void PCommonWindow::SetTitleFromPath(const unsigned char* path) {
    // Room for a whole file name of 255 bytes and its NUL.
    char name[256];
    const std::string text = PStringText(path);
    if (ExtractFileName(text.c_str(), name, sizeof name) != 0) name[0] = 0;
    if (document_)
        document_->SetTitle(name);
    else {
        windowText_ = name;
        ShowTitle(windowText_);
    }
}

cChildViewIter::cChildViewIter(const PCommonWindow& frame) {
    if (const auto* root = dynamic_cast<const PFramePane*>(frame.GetFrameSetView())) {
        cFrameIterator frames(*root);
        while (PPageView* view = frames.Next()) views_.push_back(view);
    } else if (PCommonView* view = frame.GetActiveView()) {
        views_.push_back(view);
    }
}

PCommonView* cChildViewIter::Next() { return next_ < views_.size() ? views_[next_++] : nullptr; }

// Drops on the window

void PCommonWindow::CreateDropTarget() {
    if (dropTarget_) return;
    // Pages and pictures take drops; a frame set's own window, which goes
    // before the frame, takes none.
    PCommonView* view = dynamic_cast<PPageView*>(activeView_);
    if (!view) view = dynamic_cast<ImageView*>(activeView_);
    auto* window = view ? dynamic_cast<platform::WindowSurface*>(view->Surface()) : nullptr;
    if (!window) return;
    dropTarget_.reset(new (std::nothrow) cDragRef(DropTracking, DropReceive, this, this));
    if (dropTarget_) dropTarget_->AttachToWindow(window);
}

void PCommonWindow::SetActiveView(PCommonView* view) {
    activeView_ = view;
    // A drop target left without a window by a frame taken out takes the
    // next active frame's.
    if (dropTarget_ && !dropTarget_->AttachedWindow())
        if (auto* page = dynamic_cast<PPageView*>(view); page && page->Surface())
            dropTarget_->AttachToWindow(page->Surface());
}

void PCommonWindow::ViewLeaving(PCommonView* view) {
    if (!dropTarget_ || !view || dropTarget_->AttachedWindow() != view->Surface()) return;
    auto* heir = dynamic_cast<PPageView*>(activeView_);
    dropTarget_->AttachToWindow(heir && heir != view ? heir->Surface() : nullptr);
}

void PCommonWindow::DestroyDropTarget() {
    dropTarget_.reset();
    dragView_ = nullptr;
}

PCommonView* PCommonWindow::ViewAtPoint(cDragRef* drag) const {
    const cShortPoint point = drag->DropPoint();
    cChildViewIter views(*this);
    while (PCommonView* view = views.Next()) {
        auto* page = dynamic_cast<PPageView*>(view);
        // A window of one view that is not a page (an image) is that view.
        if (!page) return view;
        cShortRect rect{};
        // The drop point and the rectangle both in the window's client
        // coordinates: the view's scroll position plays no part.
        if (!page || !page->ClientRect(&rect)) continue;
        if (point.h >= rect.left - 16 && point.h <= rect.right + 16 && point.v >= rect.top - 16 &&
            point.v <= rect.bottom + 16)
            return view;
    }
    return nullptr;
}

std::uint32_t PCommonWindow::DragEnter(cDragRef* drag) {
    PCommonView* view = ViewAtPoint(drag);
    ViewDragState().NoteTarget(view);
    if (!view) {
        dragView_ = nullptr;
        return kDropNone;
    }
    if (view == dragView_) return kDropNone;
    dragView_ = view;
    return view->DragTrack(kTrackEnter, drag);
}

void PCommonWindow::DragLeave(cDragRef* drag) {
    if (dragView_) static_cast<void>(dragView_->DragTrack(kTrackLeave, drag));  // leaving answers none
    dragView_ = nullptr;
}

std::uint32_t PCommonWindow::DropOnView(cDragRef* drag) {
    PCommonView* view = dragView_;
    // The next drag enters afresh whatever this one did.
    dragView_ = nullptr;
    const std::uint32_t effect = view ? view->Drop(drag) : kDropNone;
    if (effect == kDropNone) return effect;
    // The window that took the drop comes to the front with the view.
    static_cast<void>(ActivateMainWindow());  // false: no main window to raise
    if (!IsActive()) Activate();
    if (platform::WindowSurface* surface = view->Surface()) surface->TakeFocus();
    return effect;
}

std::uint32_t PCommonWindow::DropTracking(std::int16_t message, void*, void* refCon, cDragRef* drag) {
    auto* frame = static_cast<PCommonWindow*>(refCon);
    try {
        if (message == kTrackEnter) return frame->DragEnter(drag);
        if (message == kTrackLeave) {
            frame->DragLeave(drag);
            return kDropNone;
        }
        PCommonView* view = frame->ViewAtPoint(drag);
        ViewDragState().NoteTarget(view);
        if (!view) {
            frame->DragLeave(drag);
            return kDropNone;
        }
        if (view != frame->dragView_) {
            frame->DragLeave(drag);
            static_cast<void>(frame->DragEnter(drag));  // the move below answers
        }
        return frame->dragView_ ? frame->dragView_->DragTrack(message, drag) : kDropNone;
    } catch (ResultCode code) {
        ReportError(code);
        return kDropNone;
    }
}

std::uint32_t PCommonWindow::DropReceive(void*, void* refCon, cDragRef* drag) {
    auto* frame = static_cast<PCommonWindow*>(refCon);
    try {
        return frame->DropOnView(drag);
    } catch (ResultCode code) {
        ReportError(code);
        return kDropNone;
    }
}
