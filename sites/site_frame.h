// The local site window: one folder of the disk as a tree of its
// sub-folders, its pages (with each page's named anchors as children), its
// images and, with "Full site window" on, its other files. A page or an
// anchor opens from the tree, or is dragged out as a link. The window keeps
// only its folder, which is its record in the workspace.
#pragma once
#include <cstdint>
#include <string>

#include "app/vector_frame.h"
#include "platform/folder_tree.h"
#include "toolbox/result.h"

inline constexpr std::uint32_t kSiteFrameResource = 557;
inline constexpr std::uint32_t kSiteContextMenu = 559;
inline constexpr std::uint32_t kSiteOpenCommand = 27122;
inline constexpr int kSiteTreeId = 12;

// What an item of the tree stands for; the kind image the tree draws.
enum class SiteKind { Folder, Page, Image, File, Other, Anchor };
SiteKind SiteKindOfImage(int image);
const char* SiteKindName(SiteKind kind);
// The kind of a regular file by its name: page, image or file.
SiteKind SiteKindOfFileName(const std::string& name);

class cSiteTreeCtrl : public platform::FolderTree {
public:
    using Item = platform::FolderTree::Item;

    void ExploreDirectory(const std::string& folder, Item parent, int filter) override;
    Item AddItem(Item parent, const std::string& name, Entry entry, int data) override;

    // The document and the anchor an item opens (the file system's bytes);
    // false for a folder or none.
    bool SplitItemPath(Item item, std::string& documentPath, std::string& anchor) const;

    // Set by the frame: what Open and the start of a drag do.
    class Owner {
    public:
        virtual ~Owner() = default;
        virtual void OpenSelected() = 0;
        virtual void DragItem(Item item) = 0;
        virtual void ShowContextMenu(int screenX, int screenY) = 0;
    };
    void SetOwner(Owner* owner) { owner_ = owner; }

protected:
    bool OnDoubleClick(Item item) override;
    bool OnReturn(Item item) override;
    void OnRightPress(Item item) override;
    void OnBeginDrag(Item item) override;
    void OnContextMenu(int screenX, int screenY) override;

private:
    Owner* owner_ = nullptr;
};

// The two forms the program hands on: Windows-1252, at most 255 bytes each;
// -50 for a name that does not fit or cannot be spelt (a cut or "?" path
// would name another file).
ResultCode SitePathsForProgram(const std::string& documentPath, const std::string& anchor, std::string& cpPath,
                               std::string& cpAnchor);

class CSiteFrame : public CVectorFrame, private cSiteTreeCtrl::Owner {
public:
    CSiteFrame(platform::MainWindow& main, std::string folder);

    // The window with its tree on the folder; false when it cannot be had.
    bool CreateSite();

    StateRecord GetState() override;
    bool Match(const StateRecord* record, std::uint32_t flags) override;
    const platform::CommandMap* GetCommandMap() const override;

    const std::string& Folder() const { return folder_; }
    cSiteTreeCtrl& Tree() { return tree_; }

    // Opens the selected page or anchor; a folder opens or closes.
    void OpenSelected() override;
    void DragItem(cSiteTreeCtrl::Item item) override;
    void ShowContextMenu(int screenX, int screenY) override;
    // Open is enabled while a page, file or anchor is selected.
    bool CanOpen();

private:
    // The item's document and anchor as the program takes them; false for
    // a folder, and with -50 reported for a name that cannot be handed on.
    bool ItemForProgram(cSiteTreeCtrl::Item item, std::string& path, std::string& anchor);

    std::string folder_;  // Windows-1252, as chosen
    cSiteTreeCtrl tree_;
};

// The registry's factory of the local site window: the record's text is
// the folder; none for an empty text or a folder that is no folder.
IRegisteredWindow* CreateLocalSiteWindow(const StateRecord* record, std::uint32_t flags);
void RegisterLocalSiteWindowClass(IWindowRegistry& registry);
// What a site window factory answers for a frame it made: its registered
// interface, or none with the frame deleted when it was not created.
IRegisteredWindow* RegisteredOrGone(CVectorFrame* frame, bool created);

// File > Open Local Site...: asks for a folder, starting at the last one,
// and opens its window or brings it forward.
void RunOpenLocalSite();

// The topmost site window, or none.
CSiteFrame* TopmostSiteFrame();
