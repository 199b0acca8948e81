// The widgets of the FTP site window. RemoteFolderTree: the server's
// folders, listed lazily through an FtpPipe of its own; selecting a folder
// lists it into the attached RemoteFileList. RemoteFileList: a folder's
// entries (name, size, date, kind), folders first. FtpPanes: what fills the
// window: a toolbar of command buttons, a folder bar under it, the tree and
// the list side by side in a splitter (a quarter and three quarters), and a
// status bar of two panes (the busy animation, the status text).
//
// Names keep the server's bytes for requests and show as UTF-8, else
// Windows-1252, as plain text.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ftp_pipe.h"
#include "platform/windows.h"

class QWidget;

namespace platform {

class RemoteFileList {
public:
    struct Row {
        std::string name;
        int kind = kFtpFileItem;
        std::int64_t size = -1;
        std::int64_t time = 0;
    };

    RemoteFileList();
    ~RemoteFileList();
    RemoteFileList(const RemoteFileList&) = delete;
    RemoteFileList& operator=(const RemoteFileList&) = delete;

    void Initialize(int columns);
    void Clear();
    void SetEntries(const std::vector<FtpEntry>& entries);
    void AddFileItem(const std::string& name, int kind);
    // False when no row bears the name.
    bool RemoveRow(const std::string& name);
    bool RenameRow(const std::string& from, const std::string& to);
    int RowCount() const;
    const Row& RowAt(int index) const;
    std::vector<int> SelectedRows() const;  // in list order
    // Rows by exact name; others unselected. False when one is missing.
    bool SelectNames(const std::vector<std::string>& names);
    // The first selected row, or -1.
    int SelectedRow() const;
    void* Widget() const;
    // A row activated (double click, Return): message 0x1402 of the window.
    std::function<void(int row)> onActivate;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

class RemoteFolderTree : private FtpSink {
public:
    struct Node;
    using Item = Node*;

    RemoteFolderTree();
    ~RemoteFolderTree() override;
    RemoteFolderTree(const RemoteFolderTree&) = delete;
    RemoteFolderTree& operator=(const RemoteFolderTree&) = delete;

    // The window's sink hears every event of the tree's connection, after
    // the tree has taken what it needs of it.
    void Advise(FtpSink* sink) { sink_ = sink; }
    void Unadvise(FtpSink* sink) {
        if (sink_ == sink) sink_ = nullptr;
    }
    void SetFileList(RemoteFileList* list) { list_ = list; }
    // Roots the tree at the settings' folder (the login folder when none)
    // and lists it.
    void Connect(const FtpSettings& settings, int flags);
    const FtpSettings& GetConnectionInfo() const { return settings_; }
    FtpPipe* Pipe() const { return pipe_.get(); }

    // 0 when the folder was taken (an absolute path of plain names); the
    // tree then lists it, and a folder the server refuses brings the old
    // root back.
    int SetWorkingFolder(const std::string& folder);
    // Re-lists the selected folder.
    void Refresh();

    Item Root() const;
    Item Selected() const;
    void Select(Item item);
    std::string GetFullPath(Item item) const;
    const std::string& Name(Item item) const;
    Item Parent(Item item) const;
    std::vector<Item> Children(Item item) const;
    Item AddItem(Item parent, const std::string& name, int kind, int data);
    void RemoveItem(Item item);
    // The item at a path, or none.
    Item Find(const std::string& path) const;
    // The tree's connected URL as two parts: "ftp://host" and the path of
    // the selected folder.
    void ConnectedUrl(std::string& server, std::string& folder) const;
    void* Widget() const;
    // Items in tree order with their depth (0 the root).
    std::vector<std::pair<Item, int>> Walk() const;

private:
    void OnPipeEvent(FtpPipe& source, const FtpEvent& event) override;
    void ListInto(Item item);

    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::unique_ptr<FtpPipe> pipe_;
    FtpSettings settings_;
    FtpSink* sink_ = nullptr;
    RemoteFileList* list_ = nullptr;
};

class FtpPanes {
public:
    FtpPanes();
    ~FtpPanes();
    FtpPanes(const FtpPanes&) = delete;
    FtpPanes& operator=(const FtpPanes&) = delete;

    // Fills the window's client area; `buttons` are command ids, 0 a
    // separator. False when something could not be made.
    bool Create(ChildWindow& host, const std::vector<std::uint32_t>& buttons, RemoteFolderTree& tree,
                RemoteFileList& list);
    void SetFolderBarText(const std::string& text);  // Windows-1252
    std::string FolderBarText() const;
    void SetStatusText(const std::string& text);  // pane 1, repainted at once
    std::string StatusText() const;
    // Pane 0 of the status bar, for the busy animation; and where the
    // animation goes in the status bar (pane 0, 2 pixels in).
    QWidget* StatusBarWidget() const;
    WindowRect AnimationRect() const;
    // 0 none, 1 the tree, 2 the list.
    int ActivePane() const;
    void SetActivePane(int pane);
    void FocusActivePane();
    // Asks the command router for every button's state.
    void UpdateButtons();
    bool ButtonEnabled(std::uint32_t command) const;
    // What the command buttons run (the window's command handling).
    std::function<void(std::uint32_t)> onCommand;
    std::function<void(std::uint32_t, CommandState&)> onState;
    // The Delete key in the tree or the list; the context menu.
    std::function<void()> onDeleteKey;
    // Character 3 (Ctrl+C, Ctrl+Break) in a pane: true when it was taken.
    std::function<bool()> onCancelKey;
    std::function<void(int, int)> onContextMenu;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The FTP window's dialogs, answered by the prompt hook when one is
// installed. Download: a local folder (UTF-8) and a mode (kFtpReplace or
// kFtpSkipExisting). Upload: local files and folders. Line input: a text
// (Windows-1252). 1 when accepted, 0 when cancelled.
int RunDownloadDialog(const std::string& title, std::string& folder, int& mode);
int RunUploadDialog(std::vector<std::string>& paths);
int RunLineInput(const std::string& title, const std::string& prompt, std::string& text);
// The system's text of an errno, in the stop box.
void ShowSystemError(int error);
// Runs the call from the event loop, under the guard, unless `alive` is
// false by then.
void PostCall(std::function<void()> call, std::weak_ptr<bool> alive);

// Wait-cursor levels of the whole program: a level begins and ends here.
void BeginWaitCursor();
void EndWaitCursor();
int WaitCursorLevels();

}  // namespace platform
