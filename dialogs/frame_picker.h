// Dialog items that show a frame set's miniature (views/frame_thumbnail.h):
// CFramePickerPane, where the user picks a named frame by clicking it, and
// CMyStatic, which shows the program's shared miniature to point at the
// frame a question is about. Each is bound to a custom item of a dialog
// whose window exists; the item's text says what it shows ("thumbnail
// selected NAME" or "thumbnail selected none") for tools that read the
// dialog.
#pragma once
#include <cstdint>
#include <memory>

#include "views/frame_thumbnail.h"

namespace platform {
class DeviceContext;
class Dialog;
}  // namespace platform

class cWinDlg;

// Base of both: the item, its painting and its description.
class cThumbnailItem : public cThumbnailOwner {
public:
    ~cThumbnailItem() override;
    // The item of the dialog (its window built) draws the miniature from
    // now on; the parent hears of picks.
    void Bind(platform::Dialog& dialog, std::int32_t id, cWinDlg* parent);
    // The miniature it shows, or null.
    virtual cFrameSetThumbnail* Thumbnail() const = 0;
    // The inside of the item in its own coordinates (empty unbound).
    cShortRect ClientArea() const;

    bool ThumbnailShown() const override;
    void RedrawThumbnail() override;
    void NotifyOwner() override {}
    // The item's text follows the selection.
    void Describe();

protected:
    void Paint(platform::DeviceContext& context, int width, int height);
    // The item's mouse (platform::Dialog::ItemMouse as a number).
    virtual void OnMouse(int, int, int) {}

    platform::Dialog* dialog_ = nullptr;
    std::int32_t id_ = -1;
    cWinDlg* parent_ = nullptr;
};

class CFramePickerPane : public cThumbnailItem {
public:
    CFramePickerPane();
    ~CFramePickerPane() override;

    // Once: the miniature of the frame set over the item's inside, every
    // page drawn, this control its owner.
    void Attach(const PFramePane& root);
    cFrameSetThumbnail* Thumbnail() const override { return thumbnail_.get(); }

    // What the dialogs do with it; each keeps the item's text current.
    void SelectFrameByName(const unsigned char* name, bool redraw);
    void Deselect(bool redraw);
    const unsigned char* GetSelectedName() const;

    // The mouse on the item: a press starts the thumbnail's tracking, the
    // moves while the button is down go on with it, the release ends it;
    // a double click does nothing more than its first press did.
    void Click(cShortPoint point, std::uint16_t modifiers);
    void MakeMouseEvent(std::uint16_t flags, cShortPoint point);
    // The parent dialog hears OnItem (2104, this).
    void NotifyOwner() override;

protected:
    void OnMouse(int what, int x, int y) override;

private:
    std::unique_ptr<cFrameSetThumbnail> thumbnail_;
};

// The program's one shared miniature, made by whichever frame question is
// open and deleted after it (null between them).
cFrameSetThumbnail*& SharedFrameThumbnail();

class CMyStatic : public cThumbnailItem {
public:
    cFrameSetThumbnail* Thumbnail() const override { return SharedFrameThumbnail(); }
};
