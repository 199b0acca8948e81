/*
 * Shows a local folder as a tree of folders, pages, pictures and other files, with the anchors of
 * each page below it, and opens or drags the selected entry. RunOpenLocalSite or a saved state
 * record leads through the registry to CreateLocalSiteWindow, which checks the folder and has
 * CreateSite fill the tree. The tree control passes user actions back to its owner, the frame,
 * which turns an item into a path and an anchor through ItemForProgram. Two encodings meet here:
 * the tree and the file system use UTF-8, while folder_, the state records and the document calls
 * use code page 1252.
 */
#include "sites/site_frame.h"

#include <sys/stat.h>

#include <iterator>

#include "app/application.h"
#include "app/class_guid.h"
#include "app/preferences.h"
#include "app/window_registry.h"
#include "app/window_state.h"
#include "engine/engine_drag.h"
#include "platform/profile.h"
#include "platform/string_table.h"
#include "platform/text_codec.h"
#include "toolbox/anchor_names.h"
#include "toolbox/error_report.h"
#include "toolbox/file_types.h"
#include "toolbox/input.h"
#include "toolbox/memory.h"
#include "toolbox/pstring.h"

namespace {

// The values double as sort keys: CompareData puts the larger first, so folders (2) come before
// files (1) and the rest (0). Changing a number changes the order.
constexpr int kFolderData = 2;
constexpr int kFileData = 1;
constexpr int kOtherData = 0;

bool VisibleAnchors() {
    const cPreferences* prefs = GetAppPreferences();
    // Without preferences the anchors are shown; FullSiteWindow has the same default.
    return !prefs || prefs->misc.visibleAnchor != 0;
}

bool FullSiteWindow() {
    const cPreferences* prefs = GetAppPreferences();
    return !prefs || prefs->misc.fullSiteWindow != 0;
}

// Folders first, then files, then the rest.
int CompareData(int a, int b) { return b - a; }

bool IsExistingFolder(const std::string& native) {
    struct stat info {};
    // stat follows symbolic links, so a link to a folder is accepted as a folder.
    return !native.empty() && stat(native.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

namespace {

// The tree's kind image of each kind, in the order of SiteKind.
constexpr int kKindImages[] = {
    platform::FolderTree::kFolderImage, platform::FolderTree::kPageImage,  platform::FolderTree::kPictureImage,
    platform::FolderTree::kFileImage,   platform::FolderTree::kOtherImage, platform::FolderTree::kAnchorImage,
};

// The kind is used directly as an index, so a new SiteKind needs its image at the same position in
// kKindImages.
int ImageOfKind(SiteKind kind) { return kKindImages[static_cast<int>(kind)]; }

}  // namespace

// The reverse of ImageOfKind. SplitItemPath learns an item's kind only from its image, so no two
// kinds may share one; an image not in the table counts as Other.
SiteKind SiteKindOfImage(int image) {
    for (int k = 0; k < static_cast<int>(std::size(kKindImages)); ++k)
        if (kKindImages[k] == image) return static_cast<SiteKind>(k);
    return SiteKind::Other;
}

const char* SiteKindName(SiteKind kind) {
    switch (kind) {
        case SiteKind::Folder:
            return "folder";
        case SiteKind::Page:
            return "page";
        case SiteKind::Image:
            return "image";
        case SiteKind::File:
            return "file";
        case SiteKind::Anchor:
            return "anchor";
        case SiteKind::Other:
            break;
    }
    return "other";
}

SiteKind SiteKindOfFileName(const std::string& name) {
    // A Str255 holds at most 255 bytes, so a longer name is not looked up and is treated as a
    // plain file.
    if (name.empty() || name.size() > 255) return SiteKind::File;
    Str255 pname;
    PStringAssignBytes(pname, name.data(), static_cast<std::int32_t>(name.size()));
    // Stays negative if the lookup sets no row, so such a name cannot pass for a page.
    std::int32_t index = -1;
    const FourCC type = FileTypeFromName(kUnknownFileCode, pname, &index);
    // Rows 0 to 2 are the page extensions (0 also the preferred one).
    if (index >= 0 && index <= 2) return SiteKind::Page;
    if (type == MakeFourCC("GIFf") || type == MakeFourCC("JPEG") || type == MakeFourCC("DIBf")) return SiteKind::Image;
    return SiteKind::File;
}

// Turns a UTF-8 document path and an anchor into the form the document calls take. The path must
// convert to code page 1252 without loss, and neither may exceed the 255 bytes of a Str255: a
// 256-byte path gives kParamErr. On failure cpPath is empty, but cpAnchor is already set.
ResultCode SitePathsForProgram(const std::string& documentPath, const std::string& anchor, std::string& cpPath,
                               std::string& cpAnchor) {
    cpPath.clear();
    cpAnchor = anchor;  // anchors come from the page's own bytes
    if (anchor.size() > 255) return kParamErr;
    std::string path;
    if (!platform::Cp1252FromUtf8Exact(documentPath, path) || path.empty() || path.size() > 255) return kParamErr;
    cpPath = path;
    return kNoErr;
}

void cSiteTreeCtrl::ExploreDirectory(const std::string& folder, Item parent, int) {
    // The filter asked for is not used: every entry goes through AddItem.
    platform::FolderTree::ExploreDirectory(folder, parent, 0);
    // Redrawing is off during both sorts, so the user sees only the final order.
    SetRedraw(false);
    SortChildren(parent);
    // The second sort groups by kind on top of the order the first one made, so the two calls
    // cannot be swapped.
    SortChildren(parent, CompareData);
    SetRedraw(true);
}

// Classifies one directory entry, inserts it and, for a page, inserts its anchors below it.
// Returns null when the preferences hide the entry: without the full site window only folders,
// pages and pictures are listed.
cSiteTreeCtrl::Item cSiteTreeCtrl::AddItem(Item parent, const std::string& name, Entry entry, int) {
    SiteKind kind = SiteKind::Other;
    if (entry == Entry::Folder) kind = SiteKind::Folder;
    else if (entry == Entry::File) kind = SiteKindOfFileName(name);
    if (!FullSiteWindow() && kind != SiteKind::Folder && kind != SiteKind::Page && kind != SiteKind::Image)
        return nullptr;
    const int image = ImageOfKind(kind);
    const int data = kind == SiteKind::Folder ? kFolderData : entry == Entry::File ? kFileData : kOtherData;
    // The page goes into the tree before its anchors are read, because GetFullPath below works
    // from the inserted item.
    Item item = InsertItem(parent, name, image, data, kind == SiteKind::Folder);
    if (kind != SiteKind::Page || !VisibleAnchors()) return item;
    // A page whose path the program cannot name gets no anchors, as one
    // that cannot be read.
    std::string cpPath, unused;
    if (SitePathsForProgram(GetFullPath(item), std::string(), cpPath, unused) != kNoErr) return item;
    Str255 ppath;
    PStringAssignBytes(ppath, cpPath.data(), static_cast<std::int32_t>(cpPath.size()));
    char* names = nullptr;
    std::int32_t count = 0;
    if (ReadAnchorNames(ppath, &names, &count) != kNoErr) return item;  // unreadable: no anchors, no report
    // The names lie one after another, each ended by a zero byte. For "top" and "end" the count is
    // 2, and p moves 4 bytes after the first.
    const char* p = names;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::string anchor(p);
        p += anchor.size() + 1;
        static_cast<void>(InsertItem(item, anchor, kAnchorImage, 0, false));
    }
    // The block belongs to this caller once ReadAnchorNames has succeeded. Each anchor was copied
    // into a string, so nothing points into it any more.
    FreeSizedBlock(names);
    return item;
}

// Gives false, with both outputs empty, for no item and for folders. For the anchor "a/b" under
// "/site/x.htm" the outputs are "/site/x.htm" and "a/b".
bool cSiteTreeCtrl::SplitItemPath(Item item, std::string& documentPath, std::string& anchor) const {
    anchor.clear();
    documentPath.clear();
    if (!item) return false;
    const SiteKind kind = SiteKindOfImage(ImageOf(item));
    if (kind == SiteKind::Folder) return false;
    // An anchor keeps its page and its name apart: a name holding "/" or
    // ".." must not be read as a path step.
    if (kind == SiteKind::Anchor) {
        documentPath = GetFullPath(Parent(item));
        anchor = Name(item);
    } else {
        documentPath = GetFullPath(item);
    }
    return true;
}

bool cSiteTreeCtrl::OnDoubleClick(Item) {
    if (owner_) owner_->OpenSelected();
    return true;
}

bool cSiteTreeCtrl::OnReturn(Item) {
    if (owner_) owner_->OpenSelected();
    return true;
}

void cSiteTreeCtrl::OnRightPress(Item item) {
    // The menu's Open command acts on the selection, so the item under the pointer is selected
    // first. A press on empty space leaves the selection as it was.
    if (item) Select(item);
}

void cSiteTreeCtrl::OnBeginDrag(Item item) {
    if (owner_) owner_->DragItem(item);
}

void cSiteTreeCtrl::OnContextMenu(int screenX, int screenY) {
    if (owner_) owner_->ShowContextMenu(screenX, screenY);
}

CSiteFrame::CSiteFrame(platform::MainWindow& main, std::string folder)
    : CVectorFrame(main), folder_(std::move(folder)) {
    // The tree holds a pointer back to the frame and sends opening, dragging and the context menu
    // through it.
    tree_.SetOwner(this);
}

// False leaves a frame that RegisteredOrGone deletes. The folder is converted to UTF-8 for the
// tree, and the null parent puts the first entries at the top level.
bool CSiteFrame::CreateSite() {
    std::string title;
    if (!platform::LookupString(static_cast<int>(kSiteFrameResource), title)) title = "Site";
    if (!Create(FormatClassGuid(kLocalSiteWindowClass), 0, title + " - " + folder_)) return false;
    if (!tree_.Create(*this, kSiteTreeId)) return false;
    tree_.Initialize(platform::Utf8FromCp1252(folder_));
    tree_.ExploreDirectory(tree_.Root(), nullptr, 0);
    return true;
}

// The record holds the folder in code page 1252, the form CreateLocalSiteWindow and Match read
// back. A frame without a folder gives an empty record.
StateRecord CSiteFrame::GetState() {
    if (folder_.empty()) return {};
    cWindowState state;
    state.kind = 0;
    state.text = folder_;
    return state.Pack();
}

// Compares the folder text exactly, so "/a/b" and "/a/b/" count as different sites.
bool CSiteFrame::Match(const StateRecord* record, std::uint32_t) {
    if (!record) return false;
    cWindowState state;
    state.Unpack(record->data(), record->size());
    return state.text == folder_;
}

// True for files and anchors, whose data is not kFolderData. Folders leave the menu command
// disabled, although a double click or Return still toggles them through OpenSelected.
bool CSiteFrame::CanOpen() {
    cSiteTreeCtrl::Item item = tree_.Selected();
    return item && tree_.DataOf(item) != kFolderData;
}

// Joins the two steps from a tree item to program paths. No item or a folder gives false silently;
// a path that cannot be converted is reported first.
bool CSiteFrame::ItemForProgram(cSiteTreeCtrl::Item item, std::string& path, std::string& anchor) {
    std::string documentPath, name;
    if (!tree_.SplitItemPath(item, documentPath, name)) return false;
    if (const ResultCode r = SitePathsForProgram(documentPath, name, path, anchor); r != kNoErr) {
        ReportError(r);
        return false;
    }
    return true;
}

void CSiteFrame::OpenSelected() {
    cSiteTreeCtrl::Item item = tree_.Selected();
    if (item && tree_.DataOf(item) == kFolderData) {
        tree_.Toggle(item);
        return;
    }
    std::string path, cpAnchor;
    // With nothing selected the item is null, and ItemForProgram answers false without a report.
    if (!ItemForProgram(item, path, cpAnchor)) return;
    cHtmlApp* app = GetApp();
    if (!app) return;
    cBusyCursor busy;
    busy.Begin(60);
    Str255 ppath, panchor;
    // Both strings fit their Str255 because SitePathsForProgram refuses more than 255 bytes.
    PStringAssignBytes(ppath, path.data(), static_cast<std::int32_t>(path.size()));
    PStringAssignBytes(panchor, cpAnchor.data(), static_cast<std::int32_t>(cpAnchor.size()));
    // Failures are reported by the opening itself.
    static_cast<void>(app->OpenDocumentAt(ppath, cpAnchor.empty() ? nullptr : panchor, panchor[0], nullptr));
    busy.End();
}

void CSiteFrame::DragItem(cSiteTreeCtrl::Item item) {
    std::string path, cpAnchor;
    // Tested before the selection changes, so trying to drag a folder has no effect.
    if (!ItemForProgram(item, path, cpAnchor)) return;
    tree_.Select(item);
    cEventRecord event{};
    GetMouseEvent(&event);
    Str255 ppath;
    PStringAssignBytes(ppath, path.data(), static_cast<std::int32_t>(path.size()));
    // What the drop did is the target's business.
    static_cast<void>(DragUrlOut(ppath, cpAnchor.data(), static_cast<std::int32_t>(cpAnchor.size()), event));
}

void CSiteFrame::ShowContextMenu(int screenX, int screenY) {
    if (cHtmlApp* app = GetApp())
        if (platform::MainWindow* main = app->GetMainWindow()) main->TrackPopupMenu(kSiteContextMenu, 0, screenX, screenY);
}

const platform::CommandMap* CSiteFrame::GetCommandMap() const {
    // One map serves all site frames, so the handlers work on the target they are passed and
    // capture nothing.
    static const platform::CommandMap map = [base = CVectorFrame::GetCommandMap()] {
        platform::CommandMap m(base);
        m.OnDo(kSiteOpenCommand, [](platform::CommandTarget& target, std::uint32_t) {
            static_cast<CSiteFrame&>(target).OpenSelected();
        });
        m.OnState(kSiteOpenCommand, [](platform::CommandTarget& target, platform::CommandState& state) {
            state.Enable(static_cast<CSiteFrame&>(target).CanOpen());
        });
        return m;
    }();
    return &map;
}

// Called for a new window and when a workspace is restored. A missing record leaves the text empty
// and ends in null, as an empty folder does.
IRegisteredWindow* CreateLocalSiteWindow(const StateRecord* record, std::uint32_t) {
    cWindowState state;
    if (record) state.Unpack(record->data(), record->size());
    cHtmlApp* app = GetApp();
    platform::MainWindow* main = app ? app->GetMainWindow() : nullptr;
    if (state.text.empty() || !main) return nullptr;
    // A folder that is gone makes no window (and the workspace skips it).
    if (!IsExistingFolder(platform::Utf8FromCp1252(state.text))) return nullptr;
    auto* frame = new (std::nothrow) CSiteFrame(*main, state.text);
    return RegisteredOrGone(frame, frame && frame->CreateSite());
}

// Takes over the frame: either its registered interface is returned, or the frame is deleted and
// null comes back. Callers must not use their own frame pointer after a null result. Both kinds of
// site window end their creation here.
IRegisteredWindow* RegisteredOrGone(CVectorFrame* frame, bool created) {
    if (!frame) return nullptr;
    void* out = nullptr;
    if (!created || !frame->Registered()->QueryInterface(kIID_IRegisteredWindow, &out)) {
        delete frame;
        return nullptr;
    }
    return static_cast<IRegisteredWindow*>(out);
}

void RegisterLocalSiteWindowClass(IWindowRegistry& registry) {
    registry.RegisterFactory(kLocalSiteWindowClass, CreateLocalSiteWindow);
}

// Lets the user choose a folder and opens a window on it, or activates the one whose Match accepts
// the record. The chooser works in UTF-8, the record and the profile in code page 1252.
void RunOpenLocalSite() {
    platform::Profile* profile = platform::CurrentProfile();
    const std::string start = profile ? profile->GetString("Environment", "SiteSaveDirectory", "") : std::string();
    std::string chosen;
    if (platform::ChooseFolder(platform::Utf8FromCp1252(start), chosen) != 1) return;
    std::string folder;
    // A folder whose name has no exact form in code page 1252, such as one with a Greek omega, is
    // refused here because the record could not name it.
    if (!platform::Cp1252FromUtf8Exact(chosen, folder) || folder.size() > 255) {
        ReportError(kParamErr);
        return;
    }
    if (!IsExistingFolder(chosen)) {
        ReportError(kFileNotFoundErr);
        return;
    }
    cWindowState state;
    state.kind = 0;
    state.text = folder;
    const StateRecord record = state.Pack();
    IWindowRegistry* registry = GetWindowRegistry();
    if (!registry) return;
    if (!registry->OpenOrActivate(kLocalSiteWindowClass, &record, 0)) return;
    // Written only after the window has opened, so a folder that failed does not become the next
    // starting point.
    if (profile) profile->WriteString("Environment", "SiteSaveDirectory", folder);
}

// Relies on Children() listing the front window first, and skips frames that are destroyed but
// still listed.
CSiteFrame* TopmostSiteFrame() {
    cHtmlApp* app = GetApp();
    platform::MainWindow* main = app ? app->GetMainWindow() : nullptr;
    if (!main) return nullptr;
    for (platform::ChildWindow* child : main->Children())
        if (auto* site = dynamic_cast<CSiteFrame*>(child); site && !site->IsDestroyed()) return site;
    return nullptr;
}
