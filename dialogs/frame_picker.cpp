/*
 * Shows a frame set's miniature inside a custom dialog item and turns mouse events on that item
 * into frame picks. Bind hooks painting and mouse callbacks to the item; Attach then builds the
 * miniature to the item's size, so it has to follow Bind. A press travels from OnMouse to the
 * miniature's tracking, and a pick comes back through NotifyOwner to the parent dialog. The dialog
 * and parent are held as plain pointers and are not owned.
 */
#include "dialogs/frame_picker.h"

#include <new>
#include <string>

#include "dialogs/win_dlg.h"
#include "platform/device_context.h"
#include "platform/dialog.h"
#include "resources/dialogs/dialog_ids.h"
#include "toolbox/port.h"

// ---------------------------------------------------------------- cThumbnailItem

cThumbnailItem::~cThumbnailItem() {
    // The dialog may outlive the control: its item must not call back.
    if (dialog_ && dialog_->HasWindow()) {
        // Both callbacks captured this control's address, so they are cleared before it goes. The
        // dialog object itself must still exist here, since its pointer is read.
        dialog_->SetItemPainter(id_, nullptr);
        dialog_->SetItemMouseHandler(id_, nullptr);
    }
}

void cThumbnailItem::Bind(platform::Dialog& dialog, std::int32_t id, cWinDlg* parent) {
    dialog_ = &dialog;
    id_ = id;
    parent_ = parent;
    dialog.SetItemPainter(id, [this](platform::DeviceContext& context, int width, int height) {
        Paint(context, width, height);
    });
    dialog.SetItemMouseHandler(id, [this](platform::Dialog::ItemMouse what, int x, int y) {
        OnMouse(static_cast<int>(what), x, y);
    });
    // Comes last because it needs the dialog and id stored above. A picker not yet attached reads
    // "thumbnail selected none".
    Describe();
}

cShortRect cThumbnailItem::ClientArea() const {
    int width = 0, height = 0;
    if (dialog_) dialog_->CustomItemSize(id_, width, height);
    // The rectangle is ordered top, left, bottom, right: an item 200 wide and 120 high gives {0,
    // 0, 120, 200}.
    return cShortRect{0, 0, static_cast<std::int16_t>(height), static_cast<std::int16_t>(width)};
}

bool cThumbnailItem::ThumbnailShown() const {
    return dialog_ && dialog_->HasWindow() && dialog_->IsShown() && dialog_->ItemShown(id_);
}

void cThumbnailItem::RedrawThumbnail() {
    Describe();
    if (dialog_) dialog_->InvalidateItem(id_);
}

void cThumbnailItem::Describe() {
    if (!dialog_) return;
    const cFrameSetThumbnail* thumbnail = Thumbnail();
    const unsigned char* name = thumbnail ? thumbnail->GetSelectedName() : nullptr;
    std::string text = "thumbnail selected ";
    // The name is length-prefixed: a count byte of 4 followed by "main" gives "thumbnail selected
    // main".
    if (name) text.append(reinterpret_cast<const char*>(name + 1), name[0]);
    else text += "none";
    dialog_->SetItemText(id_, text);
}

void cThumbnailItem::Paint(platform::DeviceContext& context, int width, int height) {
    cFrameSetThumbnail* thumbnail = Thumbnail();
    if (!thumbnail) return;
    cPort port;
    port.AttachDC(&context, width, height);
    {
        // Declared after the port, the saver ends before the port does.
        cPortSaver saver(&port);
        thumbnail->Draw();
    }
}

// ---------------------------------------------------------------- CFramePickerPane

CFramePickerPane::CFramePickerPane() = default;

CFramePickerPane::~CFramePickerPane() = default;

// A second call changes nothing once a miniature exists. If memory ran out the pointer is still
// null, so a later call tries again.
void CFramePickerPane::Attach(const PFramePane& root) {
    if (thumbnail_) return;
    thumbnail_.reset(new (std::nothrow) cFrameSetThumbnail(root, ClientArea(), nullptr, this));
    RedrawThumbnail();
}

void CFramePickerPane::SelectFrameByName(const unsigned char* name, bool redraw) {
    if (thumbnail_) thumbnail_->SelectFrameByName(name, redraw);
    // Runs even when redraw is false, so the item's text follows a selection that is not painted
    // yet.
    Describe();
}

void CFramePickerPane::Deselect(bool redraw) {
    if (thumbnail_) thumbnail_->Deselect(redraw);
    Describe();
}

const unsigned char* CFramePickerPane::GetSelectedName() const {
    return thumbnail_ ? thumbnail_->GetSelectedName() : nullptr;
}

void CFramePickerPane::Click(cShortPoint point, std::uint16_t) {
    if (thumbnail_) thumbnail_->TrackClick(point);
}

void CFramePickerPane::MakeMouseEvent(std::uint16_t flags, cShortPoint point) { Click(point, flags); }

void CFramePickerPane::OnMouse(int what, int x, int y) {
    if (!thumbnail_) return;
    // The vertical coordinate comes first in the point: x 30, y 12 becomes {12, 30}.
    const cShortPoint point{static_cast<std::int16_t>(y), static_cast<std::int16_t>(x)};
    switch (static_cast<platform::Dialog::ItemMouse>(what)) {
        case platform::Dialog::ItemMouse::Down: MakeMouseEvent(0, point); break;
        case platform::Dialog::ItemMouse::Moved: thumbnail_->TrackMoved(point); break;
        case platform::Dialog::ItemMouse::Up: thumbnail_->TrackReleased(); break;
        case platform::Dialog::ItemMouse::DoubleClick: break;  // the first press did it all
    }
}

void CFramePickerPane::NotifyOwner() {
    // The text is brought up to date before the parent hears of the pick, so a handler that reads
    // the item finds the new name.
    Describe();
    if (parent_) parent_->OnItem(static_cast<std::uint32_t>(kFramePickerItem), this);
}

// ---------------------------------------------------------------- the shared miniature

cFrameSetThumbnail*& SharedFrameThumbnail() {
    // Returned by reference, so callers set and clear the pointer itself; nothing here deletes
    // what it points to.
    static cFrameSetThumbnail* shared = nullptr;
    return shared;
}
