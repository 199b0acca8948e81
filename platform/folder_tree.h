// FolderTree: a tree of one folder of the disk, listed lazily: a folder
// shows an expander and is read at its first expansion. The program's class
// decides what each entry becomes (AddItem) and how a folder is listed
// (ExploreDirectory); the tree keeps each item's name bytes, kind image and
// data, and reports double clicks, Return, right presses and the start of a
// drag. Names and paths here are the file system's own bytes; the text shown
// is the name read as UTF-8 (else Windows-1252), control bytes as \xHH.
//
// FolderChooser: asks for one folder, starting at a folder; the answer is
// absolute and clean (no trailing "/", no "." or ".." steps).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class ChildWindow;

class FolderTree {
public:
    struct Node;
    using Item = Node*;  // null: the top level

    // The kind images the tree draws.
    enum Image : int { kFolderImage = 0, kPageImage, kPictureImage, kFileImage, kOtherImage, kAnchorImage };
    // What an entry of a listing is, a symbolic link counting as what it
    // names (a dangling one as other).
    enum class Entry { Folder, File, Other };

    FolderTree();
    virtual ~FolderTree();
    FolderTree(const FolderTree&) = delete;
    FolderTree& operator=(const FolderTree&) = delete;

    // Makes the tree widget, filling the client area of the window.
    bool Create(ChildWindow& host, int id);
    // Empties the tree and roots it at the folder.
    void Initialize(const std::string& folder);
    const std::string& Root() const { return root_; }

    // Reads the folder (names beginning with "." left out) and calls AddItem
    // for each entry, in the order the system gives them.
    virtual void ExploreDirectory(const std::string& folder, Item parent, int filter);
    // Adds the entry with the image of its entry type; none for nothing added.
    virtual Item AddItem(Item parent, const std::string& name, Entry entry, int data);

    // A new last child of parent; a folder item lists at its first expansion.
    Item InsertItem(Item parent, const std::string& name, int image, int data, bool folder);
    // The root, then "/" and each name from the top down to the item.
    std::string GetFullPath(Item item) const;

    const std::string& Name(Item item) const;
    int ImageOf(Item item) const;
    int DataOf(Item item) const;
    Item Parent(Item item) const;
    std::vector<Item> Children(Item parent) const;
    bool IsFolder(Item item) const;
    bool IsListed(Item item) const;
    bool IsExpanded(Item item) const;
    // The text shown for a name.
    static std::string DisplayText(const std::string& name);

    // By name: ASCII letters folded to lower case, then the bytes.
    void SortChildren(Item parent);
    // Stable, by a comparison of the items' data (negative: a first).
    void SortChildren(Item parent, int (*compare)(int dataA, int dataB));
    void SetRedraw(bool on);

    void Toggle(Item item);
    void Expand(Item item);
    void Select(Item item);
    Item Selected() const;
    // The item at a point of the tree's viewport, or none.
    Item HitTest(int x, int y) const;
    // The middle of the item's row in the viewport; false when not shown.
    bool ItemPoint(Item item, int& x, int& y) const;
    // The tree's native widget (a QTreeWidget).
    void* Widget() const;

    // What the user does, already reported to the program; handlers that
    // answer true keep the tree's own reaction from running.
    virtual bool OnDoubleClick(Item) { return false; }
    virtual bool OnReturn(Item) { return false; }
    virtual void OnRightPress(Item item) { Select(item); }
    virtual void OnBeginDrag(Item) {}
    virtual void OnContextMenu(int /*screenX*/, int /*screenY*/) {}

    // Drive the same paths as the user's actions, for scripted runs.
    bool DoubleClick(Item item);
    bool PressReturn(Item item);
    void RightPress(Item item);

private:
    struct Impl;
    friend struct Impl;
    Impl* impl_ = nullptr;  // owned by the widget when there is one
    std::string root_;
};

// 1 with the chosen folder (the file system's bytes), 0 when cancelled.
// Scripted runs answer through the prompt hook.
int ChooseFolder(const std::string& start, std::string& folder);

// The folder as one record names it: absolute, no "." or ".." steps, no
// trailing "/" (but "/" itself).
std::string CleanFolderPath(const std::string& folder);

}  // namespace platform
