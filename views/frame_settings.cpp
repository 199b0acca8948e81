/*
 * Changes a frame's settings through an action that can be undone. A record holds values plus a
 * mask telling which of them are set; the action fills a second record with the view's current
 * values for the same mask, and Do writes the new record to the view and its panes. Undo swaps the
 * two records and runs Do again. The page view's commands at the end build a record and post the
 * action, or remove the frame. The action keeps a plain pointer to the view, so it must not
 * outlive it.
 */
#include "views/frame_settings.h"

#include <cstring>
#include <new>

#include "app/html_doc.h"
#include "platform/window_surface.h"
#include "toolbox/error_report.h"
#include "toolbox/file_chooser.h"
#include "toolbox/paths.h"
#include "views/frame_layout.h"
#include "views/frame_pane.h"
#include "views/page_view.h"

// ---------------------------------------------------------------- the record

void cFrameSettings::SetSource(const unsigned char* path) {
    // The bit is set for a null path too: an empty source is a value to apply, unlike a source
    // that was never set.
    mask_ |= kFrameSettingSource;
    if (path) std::memcpy(source_, path, static_cast<std::size_t>(path[0]) + 1);
    else source_[0] = 0;
}

bool cFrameSettings::GetSource(unsigned char* path) const {
    if (!(mask_ & kFrameSettingSource)) return false;
    // Copies the length byte and the text, so the caller's buffer needs room for up to 256 bytes.
    std::memcpy(path, source_, static_cast<std::size_t>(source_[0]) + 1);
    return true;
}

void cFrameSettings::SetName(const unsigned char* name) {
    mask_ |= kFrameSettingName;
    // The record keeps its own copy, length byte included. A null name leaves no copy but keeps
    // the bit, which Do applies as no name.
    name_.reset();
    if (!name) return;
    name_.reset(new (std::nothrow) unsigned char[static_cast<std::size_t>(name[0]) + 1]);
    if (name_) std::memcpy(name_.get(), name, static_cast<std::size_t>(name[0]) + 1);
}

// The pointer handed out belongs to the record and lasts until the next SetName or the record's
// end. It can be null even when the result is true.
bool cFrameSettings::GetName(const unsigned char** name) const {
    if (!(mask_ & kFrameSettingName)) return false;
    *name = name_.get();
    return true;
}

void cFrameSettings::SetScrolling(std::int32_t scrolling) {
    mask_ |= kFrameSettingScrolling;
    scrolling_ = scrolling;
}

bool cFrameSettings::GetScrolling(std::int32_t& scrolling) const {
    if (!(mask_ & kFrameSettingScrolling)) return false;
    scrolling = scrolling_;
    return true;
}

void cFrameSettings::SetMargins(std::int16_t width, std::int16_t height) {
    mask_ |= kFrameSettingMargins;
    marginWidth_ = width;
    marginHeight_ = height;
}

bool cFrameSettings::GetMargins(std::int16_t& width, std::int16_t& height) const {
    if (!(mask_ & kFrameSettingMargins)) return false;
    width = marginWidth_;
    height = marginHeight_;
    return true;
}

void cFrameSettings::SetResizable(std::uint8_t resizable) {
    mask_ |= kFrameSettingResizable;
    resizable_ = resizable;
}

bool cFrameSettings::GetResizable(std::uint8_t& resizable) const {
    if (!(mask_ & kFrameSettingResizable)) return false;
    resizable = resizable_;
    return true;
}

void cFrameSettings::SetFrameSize(double size, bool relative) {
    mask_ |= kFrameSettingFrameSize;
    frameSize_ = size;
    frameRelative_ = relative;
}

bool cFrameSettings::GetFrameSize(double& size, bool& relative) const {
    if (!(mask_ & kFrameSettingFrameSize)) return false;
    size = frameSize_;
    relative = frameRelative_;
    return true;
}

void cFrameSettings::SetFrameSetSize(double size, bool relative) {
    mask_ |= kFrameSettingFrameSetSize;
    frameSetSize_ = size;
    frameSetRelative_ = relative;
}

bool cFrameSettings::GetFrameSetSize(double& size, bool& relative) const {
    if (!(mask_ & kFrameSettingFrameSetSize)) return false;
    size = frameSetSize_;
    relative = frameSetRelative_;
    return true;
}

bool FrameHasSource(const PPageView& view, const unsigned char* path) {
    Str255 shown;
    const bool hasPath = view.GetBaseURL(shown);
    // A null or empty path asks for an empty frame, so it matches only a view that has no path.
    if (!path || path[0] == 0) return !hasPath;
    return hasPath && PathsEqual(shown, path);
}

// ---------------------------------------------------------------- the action

namespace {

// Sizes count as the same when they show as the same whole number.
bool SameSize(double a, bool aRelative, double b, bool bRelative) {
    // The unit must match as well: 50 percent and 50 pixels are different sizes.
    return aRelative == bRelative && NearestPixel(a) == NearestPixel(b);
}

}  // namespace

// The old values are read here, so the action must be built before anything changes the view.
// Without memory for them old_ stays null: Do still works, and Undo does nothing.
cFrameSettingsAction::cFrameSettingsAction(PPageView* view, std::unique_ptr<cFrameSettings> settings)
    : cAction(kActionFrameSettings), view_(view), new_(std::move(settings)) {
    if (!new_) return;
    old_.reset(new (std::nothrow) cFrameSettings(new_->Mask()));
    if (old_) SnapshotCurrent(*old_);
}

void cFrameSettingsAction::SnapshotCurrent(cFrameSettings& record) const {
    if (!view_) return;
    // The mask given at construction picks the fields to read, so undoing touches just the
    // settings the action changed.
    const std::uint32_t mask = record.Mask();
    if (mask & kFrameSettingSource) {
        Str255 path;
        // A frame without a path is recorded as an empty source, which lets Undo return the frame
        // to having none.
        if (!view_->GetBaseURL(path)) path[0] = 0;
        record.SetSource(path);
    }
    if (mask & kFrameSettingName) {
        const unsigned char* name = view_->FrameName();
        record.SetName(name && name[0] ? name : nullptr);
    }
    if (mask & kFrameSettingScrolling) record.SetScrolling(view_->Scrolling());
    if (mask & kFrameSettingMargins) {
        std::int16_t width = -1, height = -1;
        view_->GetMargins(width, height);
        record.SetMargins(width, height);
    }
    if (mask & kFrameSettingResizable) record.SetResizable(view_->Resizable());
    if (mask & kFrameSettingFrameSize) {
        double size = 100;
        bool relative = true;
        view_->GetFrameSize(size, relative);
        record.SetFrameSize(size, relative);
    }
    if (mask & kFrameSettingFrameSetSize) {
        double size = 100;
        bool relative = true;
        if (PFramePane* pane = PFramePane::PaneOf(view_)) pane->GetSize(size, relative);
        record.SetFrameSetSize(size, relative);
    }
}

void cFrameSettingsAction::ApplyFrameSize() {
    double size = 0;
    bool relative = true;
    if (!new_->GetFrameSize(size, relative)) return;
    PFramePane* pane = PFramePane::PaneOf(view_);
    if (!pane) return;
    double current = 0;
    bool currentRelative = true;
    view_->GetFrameSize(current, currentRelative);
    // An unchanged size returns before SetChildSize, which would lay the pane out again and
    // replace the exact size with one that shows the same.
    if (SameSize(size, relative, current, currentRelative)) return;
    pane->SetChildSize(view_, size, relative);
    pane->Window()->Invalidate();
}

// The size belongs to the pane holding the view, but it is the pane's parent that shares out the
// space, so the change goes through the parent.
void cFrameSettingsAction::ApplyFrameSetSize() {
    double size = 0;
    bool relative = true;
    if (!new_->GetFrameSetSize(size, relative)) return;
    PFramePane* pane = PFramePane::PaneOf(view_);
    // The outermost frame set has no size of its own.
    PFramePane* outer = pane ? pane->ParentPane() : nullptr;
    if (!outer) return;
    double current = 0;
    bool currentRelative = true;
    pane->GetSize(current, currentRelative);
    if (SameSize(size, relative, current, currentRelative)) return;
    outer->SetChildSize(pane, size, relative);
    outer->Window()->Invalidate();
    outer->RedrawAllFrames();
}

bool cFrameSettingsAction::ApplySource() {
    Str255 path;
    // False means the source was not set or is already showing. True means a load was started,
    // even if it failed, and tells Do to skip its own relayout.
    if (!new_->GetSource(path) || FrameHasSource(*view_, path)) return false;
    // A page that cannot be loaded is reported by the view.
    static_cast<void>(view_->SetFrameSource(path, askToSave_));
    return true;
}

// The source comes last so that a new page loads with the name, scrolling, sizes and margins
// already in place. Fields missing from the record are left alone.
ResultCode cFrameSettingsAction::Do() {
    if (!view_ || !new_) return kNoErr;
    const cFrameSettings& s = *new_;
    if (const unsigned char* name = nullptr; s.GetName(&name))
        view_->SetFrameName(name ? name + 1 : nullptr, name ? name[0] : 0);
    if (std::uint8_t resizable = 0; s.GetResizable(resizable)) view_->SetResizable(resizable);
    bool relayout = false;
    if (std::int32_t scrolling = 0; s.GetScrolling(scrolling)) {
        view_->SetScrolling(scrolling, true);
        // Setting the scrolling asks for a relayout even when the value is the same, while margins
        // do so only when they differ.
        relayout = true;
    }
    ApplyFrameSize();
    ApplyFrameSetSize();
    if (std::int16_t width = 0, height = 0; s.GetMargins(width, height)) {
        std::int16_t oldWidth = 0, oldHeight = 0;
        // The old margins have to be read before SetMargins overwrites them, or the comparison
        // below would find no change.
        view_->GetMargins(oldWidth, oldHeight);
        view_->SetMargins(width, height);
        relayout = relayout || width != oldWidth || height != oldHeight;
    }
    // A new page is laid out as it loads.
    if (!ApplySource() && relayout) view_->Relayout(true, false);
    view_->SelectionChanged(false);
    return kNoErr;
}

ResultCode cFrameSettingsAction::Undo() {
    // Without the old values there is nothing to go back to.
    if (!view_ || !old_) return kNoErr;
    if (platform::WindowSurface* surface = view_->Surface()) surface->TakeFocus();
    // After the swap Do applies the old values and old_ holds the new ones, so a second Undo works
    // as a redo. With margins changed from 4 to 10, the first call sets 4 and the next sets 10
    // again.
    new_.swap(old_);
    // Passed on to SetFrameSource by ApplySource. It stays set, so later runs of this action ask
    // too.
    askToSave_ = true;
    return Do();
}

// ---------------------------------------------------------------- the page view's side

void PPageView::ApplyFrameSettings(std::unique_ptr<cFrameSettings> settings) {
    // In a document of another kind the request is dropped, and the settings are freed on return.
    auto* document = dynamic_cast<PHtmlDoc*>(Document());
    if (!settings || !document) return;
    auto* action = new (std::nothrow) cFrameSettingsAction(this, std::move(settings));
    if (!action) {
        ReportError(kMemFullErr);
        return;
    }
    document->PostAction(action, true);
}

void PPageView::RemoveFrame() {
    auto* document = dynamic_cast<PHtmlDoc*>(Document());
    // Both pointers are fetched before the removal, since a view on the pending list no longer
    // points to a document.
    PFramePane* pane = PFramePane::PaneOf(this);
    if (!document || !pane) return;
    // Saving comes first because it can fail or be cancelled; at this point the frame and its
    // actions are still untouched.
    if (const ResultCode code = document->SaveFrame(this, true, false); code != kNoErr) {
        ReportError(code);
        return;
    }
    // Actions of the frame set may point to this frame: none survives.
    ClearLastAction(true);
    // The view waits in the pending list until the next tick.
    static_cast<void>(pane->RemoveChild(this, true));
    document->MarkModified(true);
}

void PPageView::SetFrameSourceCommand() {
    auto* document = dynamic_cast<PHtmlDoc*>(Document());
    if (!document) return;
    cChooserReply reply;
    if (!ChooseHtmlFile(&reply) || !reply.chosen) return;
    // The frame's edits would go with its old page; a cancelled question
    // (reported silently) keeps the frame as it is.
    if (const ResultCode code = document->SaveFrame(this, true, false); code != kNoErr) {
        ReportError(code);
        return;
    }
    std::unique_ptr<cFrameSettings> settings(new (std::nothrow) cFrameSettings);
    if (!settings) {
        ReportError(kMemFullErr);
        return;
    }
    // Only the source is set, so the action leaves the frame's other settings as they are.
    settings->SetSource(reply.path);
    ApplyFrameSettings(std::move(settings));
}
