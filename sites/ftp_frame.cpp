/*
 * Runs an FTP window from connection record to destruction. RunOpenFtpSite packs the dialog's
 * answers into a record, the registry passes it to CreateFtpSiteWindow, and CreateFtp builds the
 * panes and starts two connections with the same settings, one for the tree and one in pipe_.
 * Commands arrive through the command map and queue tasks or send single requests on pipe_;
 * results come back through Sink::OnPipeEvent. The two halves meet in the flags busy, transfer,
 * refreshAfterTransfer and pendingRequest: a command that starts no work has to put its flags back
 * itself, because OnClose refuses while busy or transfer is set.
 */
#include "sites/ftp_frame.h"

#include <cerrno>
#include <sys/stat.h>

#include "app/application.h"
#include "app/class_guid.h"
#include "app/window_registry.h"
#include "platform/prompts.h"
#include "platform/string_table.h"
#include "platform/text_codec.h"
#include "sites/ftp_paths.h"
#include "sites/site_frame.h"

using namespace platform;

namespace {

std::string Lookup(std::uint32_t id) {
    std::string text;
    // A string that is not in the table becomes empty text, so callers need no error path for it.
    if (!LookupString(static_cast<int>(id), text)) text.clear();
    return text;
}

std::string TitleFor(const std::string& host) { return FormatFtpMessage(27121, host); }

// Writes the length as four bytes, lowest first, and then the bytes without a terminator: "abc"
// becomes 03 00 00 00 61 62 63. ReadField depends on exactly this layout.
void AppendField(StateRecord& record, const std::string& text) {
    const auto n = static_cast<std::uint32_t>(text.size());
    for (int i = 0; i < 4; ++i) record.push_back(static_cast<unsigned char>(n >> (8 * i)));
    record.insert(record.end(), text.begin(), text.end());
}

// Reads one field at the offset and moves the offset past it. On false the text is untouched,
// though the offset may already stand behind the length.
bool ReadField(const StateRecord& record, std::size_t& at, std::string& text) {
    if (record.size() - at < 4 || at > record.size()) return false;
    std::uint32_t n = 0;
    for (int i = 0; i < 4; ++i) n |= static_cast<std::uint32_t>(record[at + static_cast<std::size_t>(i)]) << (8 * i);
    at += 4;
    // The length comes from the record itself, so it is compared with the bytes that remain before
    // anything is copied. With 7 bytes in the record and 4 read, a length of 3 passes and a length
    // of 4 fails.
    if (record.size() - at < n) return false;
    text.assign(reinterpret_cast<const char*>(record.data() + at), n);
    at += n;
    return true;
}

// mkdir that counts a folder already there as made.
int MakeLocalFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0777) == 0) return 0;
    // The stat call below can overwrite errno, so the mkdir error is saved first.
    const int error = errno;
    struct stat info {};
    // EEXIST is also what mkdir gives when a plain file has the name; only a folder counts as
    // success, and otherwise EEXIST goes back to the caller.
    if (error == EEXIST && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return 0;
    // Zero means success to the callers, so a failure that left no errno is returned as EIO.
    return error ? error : EIO;
}

// Local paths are UTF-8 file-system bytes; the server's names are joined
// to them only as single components.
std::string LocalJoin(const std::string& base, const std::string& name) { return CloneInetPath(base) + name; }

}  // namespace

StateRecord PackConnectionInfo(const cConnectionInfo& info) {
    StateRecord record;
    // The order host, directory, user, password is the only thing that identifies a field;
    // UnpackConnectionInfo must read in the same order.
    for (const std::string* field : {&info.host, &info.directory, &info.user, &info.password}) AppendField(record, *field);
    return record;
}

// Stops at the first field that does not fit, so after false the earlier fields of info may
// already be filled and it should not be used. Bytes after the fourth field are ignored.
bool UnpackConnectionInfo(const StateRecord& record, cConnectionInfo& info) {
    std::size_t at = 0;
    return ReadField(record, at, info.host) && ReadField(record, at, info.directory) &&
           ReadField(record, at, info.user) && ReadField(record, at, info.password);
}

cFtpFrame::cFtpFrame(platform::MainWindow& main, const cConnectionInfo& info) : CVectorFrame(main), info_(info) {
    // The window starts out busy because its first connection is still to be made; OnClose refuses
    // until the flag is cleared.
    busy = true;
    transfer = false;
    refreshAfterTransfer = false;
    pendingRequest = 0;
}

cFtpFrame::~cFtpFrame() {
    *alive_ = false;
    // Gives back each wait-cursor level StartBusy took, so a window destroyed in the middle of an
    // operation does not leave the wait cursor on.
    while (waitLevels_ > 0) {
        --waitLevels_;
        EndWaitCursor();
    }
    animation_.reset();
    // sink_ is declared after tree_ and pipe_ and is therefore destroyed before them. Both must
    // let go of it here, or they would be left holding a pointer to a dead sink.
    tree_.Unadvise(&sink_);
    if (pipe_) pipe_->Unadvise(&sink_);
    pipe_.reset();
}

// On false the half-built frame is of no further use; CreateFtpSiteWindow passes the result to
// RegisteredOrGone, which deletes it.
bool cFtpFrame::CreateFtp() {
    if (!Create(FormatClassGuid(kFtpSiteWindowClass), kFtpSharedMenu, TitleFor(info_.host))) return false;
    const std::vector<std::uint32_t> buttons = {kFtpDownloadCommand, kFtpPublishCommand, kFtpCancelCommand, 0,
                                                kFtpSetRootCommand,  0,                  kFtpNewFolderCommand,
                                                kFtpRenameCommand,   kFtpDeleteCommand,  0,
                                                kFtpRefreshCommand};
    if (!panes_.Create(*this, buttons, tree_, list_)) return false;
    // The weak pointer expires when the frame's alive_ member is destroyed, so a toolbar command
    // that arrives later is dropped before it touches this.
    std::weak_ptr<bool> alive = alive_;
    panes_.onCommand = [this, alive](std::uint32_t id) {
        if (alive.expired()) return;
        CommandRouter router({this});
        static_cast<void>(router.DoIfEnabled(id));  // a disabled button does nothing
    };
    panes_.onState = [this](std::uint32_t, CommandState& state) { CommandRouter({this}).UpdateState(state); };
    panes_.onDeleteKey = [this] { OnDelete(); };
    panes_.onCancelKey = [this] {
        if (!transfer) return false;  // otherwise the key does what it always does
        OnCancel();
        return true;
    };
    panes_.onContextMenu = [](int x, int y) {
        if (cHtmlApp* app = GetApp())
            if (platform::MainWindow* main = app->GetMainWindow()) main->TrackPopupMenu(kFtpContextMenu, 0, x, y);
    };
    list_.Initialize(1);
    list_.onActivate = [this](int row) { OnListActivated(row); };
    // The sink is attached before Connect, here and for the pipe below, so that no event of the
    // connection attempt goes unheard.
    tree_.Advise(&sink_);
    tree_.SetFileList(&list_);
    tree_.Connect(info_.Settings(), 1);
    // A second connection with the same settings as the tree's, so transfers and listings do not
    // share one pipe.
    pipe_ = std::make_unique<FtpPipe>(info_.Settings());
    pipe_->Advise(&sink_);
    // From now on the settings are asked of the tree or the pipe.
    info_ = cConnectionInfo{};
    panes_.UpdateButtons();
    return true;
}

// A connection that does not exist counts as idle, so this can also be asked before CreateFtp has
// made the pipe.
bool cFtpFrame::ConnectionsIdle() const {
    const bool treeIdle = !tree_.Pipe() || tree_.Pipe()->Idle();
    return treeIdle && (!pipe_ || pipe_->Idle());
}

// Takes the events of both connections, the tree's and the window's own; source tells them apart.
// HandleFtpEvent does the work, and the code around it keeps a failure message in view and the
// buttons up to date.
void cFtpFrame::Sink::OnPipeEvent(FtpPipe& source, const FtpEvent& event) {
    const std::uint32_t n = event.code - kFtpEventBase;
    const bool failure = n == kFtpConnectFailed || n == kFtpRequestFailed || n == kFtpDownloadFailed ||
                         n == kFtpUploadFailed || n == kFtpRequestRefused || n == kFtpDeleteFailed;
    const bool listing = n == kFtpListed || n == kFtpReadingFolder || n == kFtpLoggedIn;
    HandleFtpEvent(frame_, source, event);
    // Handling an event can run a dialog or end in the window's destruction, so the panes are
    // touched only after this test.
    if (frame_.IsDestroyed()) return;
    // The failure text is read back from the status bar, which is why this must follow
    // HandleFtpEvent. If a refused upload is followed by a re-listing, the listing events write
    // their own text and the branch below puts the failure back, until ForgetFailure clears it at
    // the next command.
    if (failure) frame_.failureText_ = frame_.panes_.StatusText();
    else if (listing && !frame_.failureText_.empty()) frame_.SetStatusText(frame_.failureText_);
    if (!frame_.IsDestroyed()) frame_.panes_.UpdateButtons();
}

void cFtpFrame::OnClose() {
    // Closing waits for the work to end (Cancel stops a transfer).
    if (busy || transfer) return;
    Destroy();
}

// The Refresh command calls ForgetFailure before this. This method does not, so a refresh that
// comes from the event side leaves the failure message standing.
void cFtpFrame::OnRefresh() {
    busy = true;
    // The listing that starts here is the one the flag asks for, so clearing it avoids a second
    // one.
    refreshAfterTransfer = false;
    tree_.Refresh();
}

void cFtpFrame::UpdateFolderBar() {
    panes_.SetFolderBarText(FormatFtpMessage(22007, tree_.GetFullPath(tree_.Selected())));
}

// Creates the animation on first use, since it needs the status bar widget as its parent; without
// a status bar there is neither animation nor wait cursor.
void cFtpFrame::StartBusy() {
    if (!animation_) {
        QWidget* bar = panes_.StatusBarWidget();
        if (!bar) return;
        animation_ = std::make_unique<BusyAnimation>(bar, panes_.AnimationRect());
        animation_->SetColors(0xA0A0A0, 0xF0F0F0);
    }
    // One wait-cursor level per running animation, however often started.
    if (animation_->Running()) return;
    animation_->Start();
    ++waitLevels_;
    BeginWaitCursor();
}

// Undoes one StartBusy. If the animation exists but is not running, the level has already been
// given back, so extra calls do not disturb wait-cursor levels that other code holds.
void cFtpFrame::StopBusy() {
    if (animation_ && animation_->Running()) animation_->Stop();
    else if (animation_) return;
    if (waitLevels_ > 0) {
        --waitLevels_;
        EndWaitCursor();
    }
}

void cFtpFrame::SetStatusText(const std::string& text) { panes_.SetStatusText(text); }

void cFtpFrame::ShowSystemError(std::uint32_t error) { platform::ShowSystemError(static_cast<int>(error)); }

void cFtpFrame::ExclamationBeep() { platform::Beep(); }

void cFtpFrame::TreeUrl(std::string& server, std::string& folder) const { tree_.ConnectedUrl(server, folder); }

void cFtpFrame::PipeUrl(std::string& server, std::string& folder) const {
    server = "ftp://" + (pipe_ ? pipe_->GetConnectionInfo().host : std::string());
    folder = pipe_ ? pipe_->LoginDir() : std::string();
}

// Asks for new connection settings after a failure. The dialog is filled from the pipe that
// reported, or from the tree's connection when source is null. OK gives the new settings to both
// connections, so they stay on the same server and login; anything else closes the window.
void cFtpFrame::Reconnect(FtpPipe* source) {
    const FtpSettings settings = source ? source->GetConnectionInfo() : tree_.GetConnectionInfo();
    cConnectionInfo info = cConnectionInfo::From(settings);
    // The other connection's failure is the same failure: one dialog.
    if (pipe_) pipe_->Reconnect(settings, 1);
    if (tree_.Pipe()) tree_.Pipe()->Reconnect(settings, 1);
    cFtpSiteDlg dialog(info, FormatFtpMessage(22003, info.host));
    if (dialog.DoModal() == kDialogOk) {
        busy = true;
        SetTitle(TitleFor(dialog.Info().host));
        if (pipe_) pipe_->Reconnect(dialog.Info().Settings(), 1);
        tree_.Connect(dialog.Info().Settings(), 1);
        return;
    }
    // OnClose refuses while busy is set, so the flag is cleared before the close is requested.
    busy = false;
    std::weak_ptr<bool> alive = alive_;
    // The close is posted, not made here, because Reconnect can be running inside OnPipeEvent,
    // which still uses the frame after the handler returns. The weak pointer ties the posted call
    // to the frame's lifetime.
    PostCall([this] { RequestClose(); }, alive);
}

// ---- commands ----

void cFtpFrame::OnCancel() {
    if (pipe_) pipe_->Abort();
}

// Downloads the selected list rows when the list is the active pane, and otherwise the folder
// selected in the tree. Each item becomes one task on pipe_, all with the same mode from the
// dialog.
void cFtpFrame::OnDownload() {
    ForgetFailure();
    RemoteFolderTree::Item folder = tree_.Selected();
    const bool listActive = panes_.ActivePane() == 2;
    const std::vector<int> rows = list_.SelectedRows();
    if (!folder || (listActive && rows.empty())) {
        SetStatusText(Lookup(22092));
        return;
    }
    const std::string remote = tree_.GetFullPath(folder);
    std::string localFolder;
    int mode = kFtpReplace;
    if (RunDownloadDialog(Lookup(22032), localFolder, mode) != 1) return;
    BeginWaitCursor();
    // Both flags are set before anything is queued, so the events of the first task already find
    // them. Each way out that queues nothing must clear them and end the wait cursor.
    transfer = true;
    busy = true;
    const std::string base = CloneInetPath(localFolder);
    if (!listActive) {
        std::string local = localFolder;
        // The root's contents go straight into the chosen folder. Any other folder gets a
        // subfolder of its own name: "/pub/docs" downloaded to "/home/me" lands in
        // "/home/me/docs".
        if (folder != tree_.Root()) {
            const std::string& name = tree_.Name(folder);
            // The name comes from the server and is about to become part of a local path, so it is
            // tested before it is joined.
            if (!IsSafeFtpName(name)) {
                transfer = busy = false;
                EndWaitCursor();
                return;
            }
            local = LocalJoin(base, name);
            if (const int error = MakeLocalFolder(local); error != 0) {
                platform::ShowSystemError(error);
                transfer = busy = false;
                EndWaitCursor();
                return;
            }
        }
        FtpTask task;
        task.kind = kFtpDownloadFolder;
        task.item = {remote, kFtpFolderItem, -1, 0};
        task.local = local;
        task.mode = mode;
        static_cast<void>(pipe_->QueueTask(task));  // the transfer reports through its events
    } else {
        const std::string remoteBase = CloneInetPath(remote);
        bool queued = false;
        for (int index : rows) {
            const RemoteFileList::Row& row = list_.RowAt(index);
            // A rejected name drops only its own row; the other rows are still downloaded.
            if (!IsSafeFtpName(row.name)) continue;
            const std::string local = LocalJoin(base, row.name);
            FtpTask task;
            task.item = {remoteBase + row.name, row.kind, row.size, row.time};
            task.local = local;
            task.mode = mode;
            if (IsFtpFolderKind(row.kind)) {
                // The local folder must exist before its task is queued. A failure is shown and
                // the loop goes on, so one bad folder does not stop the rest.
                if (MakeLocalFolder(local) != 0) {
                    ShowBox(BoxIcon::Stop, BoxButtons::Ok, FormatFtpMessage(22018, Cp1252FromUtf8(local)));
                    continue;
                }
                task.kind = kFtpDownloadFolder;
            } else if (row.kind == kFtpLinkItem) {
                continue;  // a link is never followed
            } else {
                task.kind = kFtpDownloadFile;
            }
            static_cast<void>(pipe_->QueueTask(task));
            queued = true;
        }
        // Nothing queued: nothing will end it, so the flags go back now.
        if (!queued) transfer = busy = false;
    }
    EndWaitCursor();
}

// Uploads the chosen local files and folders into the folder selected in the tree, or into the one
// folder selected in the list. With "/www" in the tree and the folder "img" selected in the list,
// "/home/me/x.png" goes to "/www/img/x.png". A single selected file does not change the
// destination; more than one row is refused because the destination would be unclear.
void cFtpFrame::OnPublish() {
    ForgetFailure();
    RemoteFolderTree::Item folder = tree_.Selected();
    const std::vector<int> rows = list_.SelectedRows();
    if (!folder || rows.size() > 1) {
        platform::Beep();
        SetStatusText(Lookup(22062));
        return;
    }
    std::string destination = tree_.GetFullPath(folder);
    if (rows.size() == 1 && IsFtpFolderKind(list_.RowAt(rows.front()).kind))
        destination = CloneInetPath(destination) + list_.RowAt(rows.front()).name;
    std::vector<std::string> chosen;
    if (RunUploadDialog(chosen) != 1 || chosen.empty()) return;
    BeginWaitCursor();
    busy = true;
    // Uploads change the remote folder, so a new listing is asked for once they end.
    refreshAfterTransfer = true;
    const std::string remoteBase = CloneInetPath(destination);
    bool queued = false;
    for (const std::string& local : chosen) {
        const std::string name = local.substr(GetNameOffset(local));
        struct stat info {};
        // A path that ends in a separator has no last component to name the remote item, and an
        // entry that cannot be examined is passed over; neither stops the others.
        if (name.empty() || ::stat(local.c_str(), &info) != 0) continue;
        FtpTask task;
        task.kind = S_ISDIR(info.st_mode) ? kFtpUploadFolder : kFtpUploadFile;
        task.item = {remoteBase + name, S_ISDIR(info.st_mode) ? kFtpFolderItem : kFtpFileItem, -1, 0};
        task.local = local;
        static_cast<void>(pipe_->QueueTask(task));
        queued = true;
    }
    // Only queued tasks produce the events that end a transfer, so with an empty queue all three
    // flags go back to false.
    transfer = queued;
    if (!queued) busy = refreshAfterTransfer = false;
    EndWaitCursor();
}

void cFtpFrame::OnNewFolder() {
    ForgetFailure();
    BeginWaitCursor();
    RemoteFolderTree::Item parent = tree_.Selected();
    std::string name = Lookup(25907);
    if (!parent || RunLineInput(Lookup(20002), Lookup(20018), name) != 1) {
        EndWaitCursor();
        return;
    }
    const std::string path = tree_.GetFullPath(parent);
    pendingRequest = pipe_->CreateFolder(name, path);
    // Result 1 means the folder is already made: it is added to the tree and the list here,
    // without a new listing.
    if (pendingRequest == 1) {
        busy = false;
        static_cast<void>(tree_.AddItem(parent, name, kFtpNewFolderItem, 0));
        list_.AddFileItem(name, kFtpNewFolderItem);
    } else {
        busy = true;
    }
    EndWaitCursor();
}

// Works on the active pane: the tree's folder as a queued task, one list row as a folder removal
// or a single request, several rows as one batch. Each way asks the user first. Cut runs this too.
void cFtpFrame::OnDelete() {
    ForgetFailure();
    RemoteFolderTree::Item folder = tree_.Selected();
    if (!folder) {
        // Nothing is listed yet: nothing to delete.
        platform::Beep();
        return;
    }
    const std::string path = tree_.GetFullPath(folder);
    const int pane = panes_.ActivePane();
    BeginWaitCursor();
    if (pane == 1) {
        if (ShowBox(BoxIcon::Question, BoxButtons::YesNo, FormatFtpMessage(27106, path)) == BoxAnswer::Yes) {
            busy = true;
            const bool isRoot = folder == tree_.Root();
            // Moves the selection to the parent first, so it does not rest on a folder that is
            // being deleted. The root has no parent; task.root marks that case for the pipe.
            if (!isRoot) tree_.Select(tree_.Parent(folder));
            transfer = true;
            refreshAfterTransfer = true;
            FtpTask task;
            task.kind = kFtpDeleteFolder;
            task.item = {path, kFtpFolderItem, -1, 0};
            task.root = isRoot;
            static_cast<void>(pipe_->QueueTask(task));
        }
    } else {
        const std::vector<int> rows = list_.SelectedRows();
        if (rows.size() == 1) {
            // A copy, because RemoveRow below is given the name of the very row it removes.
            const RemoteFileList::Row row = list_.RowAt(rows.front());
            if (ShowBox(BoxIcon::Question, BoxButtons::YesNo, FormatFtpMessage(27106, row.name)) == BoxAnswer::Yes) {
                const std::string target = CloneInetPath(path) + row.name;
                if (IsFtpFolderKind(row.kind)) {
                    refreshAfterTransfer = true;
                    transfer = true;
                    static_cast<void>(pipe_->RemoveFolder(target, 1));  // ends with its queue's events
                } else {
                    pendingRequest = pipe_->DeleteFile(target);
                    if (pendingRequest == 1) list_.RemoveRow(row.name);
                }
            }
        } else if (rows.size() > 1) {
            if (ShowBox(BoxIcon::Question, BoxButtons::YesNo,
                        FormatFtpMessage(27107, std::to_string(rows.size()))) == BoxAnswer::Yes) {
                busy = true;
                std::vector<FtpItem> items;
                // The items carry bare names; the folder they belong to goes to DeleteItems
                // separately as path.
                for (int index : rows) items.push_back({list_.RowAt(index).name, list_.RowAt(index).kind, -1, 0});
                pendingRequest = pipe_->DeleteItems(path, items);
                if (pendingRequest >= 2) {
                    refreshAfterTransfer = true;
                } else {
                    refreshAfterTransfer = false;
                    for (const FtpItem& item : items) {
                        list_.RemoveRow(item.path);
                        if (item.kind == kFtpFolderItem)
                            for (RemoteFolderTree::Item child : tree_.Children(folder))
                                if (tree_.Name(child) == item.path) {
                                    tree_.RemoveItem(child);
                                    // RemoveItem has just changed the children being walked, so
                                    // the loop must not take another step.
                                    break;
                                }
                    }
                }
            }
            // No: the refresh a running Publish asked for is left alone.
        }
    }
    panes_.FocusActivePane();
    // Clears busy when the user said No or the request finished at once. A running transfer or a
    // request number of 2 or more is still outstanding and keeps it.
    if (!transfer && pendingRequest < 2) busy = false;
    EndWaitCursor();
}

// Only a non-folder row of the list can be renamed, and only while the window is idle. The command
// map uses this to enable the button.
bool cFtpFrame::CanRename() const {
    if (!Idle() || panes_.ActivePane() != 2) return false;
    const int row = list_.SelectedRow();
    return row >= 0 && !IsFtpFolderKind(list_.RowAt(row).kind);
}

void cFtpFrame::OnRename() {
    ForgetFailure();
    const int index = list_.SelectedRow();
    // The index is tested before RowAt is called, since no selected row is reported as a negative
    // number.
    if (index < 0 || IsFtpFolderKind(list_.RowAt(index).kind)) return;
    // Copied because the row's old name is still needed while RenameRow or RemoveRow changes the
    // list.
    const RemoteFileList::Row row = list_.RowAt(index);
    const std::string folder = tree_.GetFullPath(tree_.Selected());
    cRenameRemoteDlg dialog;
    dialog.oldName = CloneInetPath(folder) + row.name;
    dialog.newName = Lookup(22049);
    if (dialog.DoModal() != kDialogOk) {
        panes_.SetActivePane(2);
        return;
    }
    // A new name without a separator stays in the same folder: "b.htm" in "/www" becomes
    // "/www/b.htm" and the row is renamed. One with a separator, such as "/old/a.htm", is used as
    // it stands, and the row is removed because the item has left this folder.
    const bool separated = dialog.newName.find_first_of("/\\") != std::string::npos;
    const std::string target = separated ? dialog.newName : CloneInetPath(folder) + dialog.newName;
    pendingRequest = pipe_->RenameItem(dialog.oldName, target);
    if (pendingRequest == 1) {
        if (!separated) list_.RenameRow(row.name, dialog.newName);
        else list_.RemoveRow(row.name);
    } else if (pendingRequest >= 2) {
        busy = true;
        refreshAfterTransfer = true;
    }
    panes_.SetActivePane(2);
}

// Asks again until the tree accepts the folder or the user cancels. The text is kept between
// rounds, so a rejected path can be corrected instead of typed anew.
void cFtpFrame::OnSetRoot() {
    ForgetFailure();
    std::string text = tree_.Root() ? tree_.GetFullPath(tree_.Root()) : std::string();
    // Keeps OnClose from destroying the window while the input dialog is up.
    busy = true;
    while (RunLineInput(Lookup(27112), Lookup(22014), text) == 1) {
        if (tree_.SetWorkingFolder(text) == 0) {
            // The pipe follows only after the tree has accepted the folder, so both connections
            // keep the same root.
            if (pipe_) pipe_->SetRootFolder(text);
            break;
        }
    }
    busy = false;
}

// Opens a folder row by selecting the child of the same name in the tree. File rows and
// out-of-range indexes do nothing; if the tree has no such child, only the focus moves.
void cFtpFrame::OnListActivated(int row) {
    if (row < 0 || row >= list_.RowCount() || !IsFtpFolderKind(list_.RowAt(row).kind)) return;
    const std::string name = list_.RowAt(row).name;
    for (RemoteFolderTree::Item child : tree_.Children(tree_.Selected()))
        if (tree_.Name(child) == name) {
            // The old rows go before the new folder is selected, so they are not shown under its
            // name while its listing is fetched.
            list_.Clear();
            tree_.Select(child);
            break;
        }
    panes_.SetActivePane(2);
}

const platform::CommandMap* cFtpFrame::GetCommandMap() const {
    // Built once, on the first call, from a copy of the base class's map and then shared by all
    // frames. The handlers therefore capture no frame and cast the target they are given.
    static const platform::CommandMap map = [base = CVectorFrame::GetCommandMap()] {
        platform::CommandMap m(base);
        m.OnDo(kFtpCancelCommand, [](platform::CommandTarget& t, std::uint32_t) { static_cast<cFtpFrame&>(t).OnCancel(); });
        m.OnDo(kFtpDeleteCommand, [](platform::CommandTarget& t, std::uint32_t) { static_cast<cFtpFrame&>(t).OnDelete(); });
        m.OnDo(kFtpCutCommand, [](platform::CommandTarget& t, std::uint32_t) { static_cast<cFtpFrame&>(t).OnDelete(); });
        m.OnDo(kFtpDownloadCommand,
               [](platform::CommandTarget& t, std::uint32_t) { static_cast<cFtpFrame&>(t).OnDownload(); });
        m.OnDo(kFtpNewFolderCommand,
               [](platform::CommandTarget& t, std::uint32_t) { static_cast<cFtpFrame&>(t).OnNewFolder(); });
        m.OnDo(kFtpPublishCommand, [](platform::CommandTarget& t, std::uint32_t) { static_cast<cFtpFrame&>(t).OnPublish(); });
        m.OnDo(kFtpRefreshCommand, [](platform::CommandTarget& t, std::uint32_t) {
            static_cast<cFtpFrame&>(t).ForgetFailure();
            static_cast<cFtpFrame&>(t).OnRefresh();
        });
        m.OnDo(kFtpRenameCommand, [](platform::CommandTarget& t, std::uint32_t) { static_cast<cFtpFrame&>(t).OnRename(); });
        m.OnDo(kFtpSetRootCommand, [](platform::CommandTarget& t, std::uint32_t) { static_cast<cFtpFrame&>(t).OnSetRoot(); });
        m.OnState(kFtpCancelCommand, [](platform::CommandTarget& t, platform::CommandState& s) {
            s.Enable(static_cast<cFtpFrame&>(t).transfer);
        });
        // Covers the id range 27114 to 27120, so these seven ids must stay contiguous. Cancel,
        // 27113, lies outside because it is enabled exactly when the others should rest: during a
        // transfer.
        m.OnState(kFtpDeleteCommand, kFtpSetRootCommand, [](platform::CommandTarget& t, platform::CommandState& s) {
            auto& f = static_cast<cFtpFrame&>(t);
            if (s.Id() == kFtpRenameCommand) s.Enable(f.CanRename());
            else s.Enable(f.Idle());
        });
        return m;
    }();
    return &map;
}

// Returns null for a missing or damaged record and when there is no main window. A failed
// allocation also ends in null, because RegisteredOrGone accepts a null frame.
IRegisteredWindow* CreateFtpSiteWindow(const StateRecord* record, std::uint32_t) {
    cConnectionInfo info;
    if (!record || !UnpackConnectionInfo(*record, info)) return nullptr;
    cHtmlApp* app = GetApp();
    platform::MainWindow* main = app ? app->GetMainWindow() : nullptr;
    if (!main) return nullptr;
    auto* frame = new (std::nothrow) cFtpFrame(*main, info);
    return RegisteredOrGone(frame, frame && frame->CreateFtp());
}

void RegisterFtpSiteWindowClass(IWindowRegistry& registry) {
    registry.RegisterFactory(kFtpSiteWindowClass, CreateFtpSiteWindow);
}

// The registry reaches CreateFtpSiteWindow through the class registered above. cFtpFrame::Match
// answers false to each record, so an open window is not reused for the same server.
void RunOpenFtpSite() {
    cFtpSiteDlg dialog;
    if (dialog.DoModal() != kDialogOk) return;
    const StateRecord record = PackConnectionInfo(dialog.Info());
    if (IWindowRegistry* registry = GetWindowRegistry())
        static_cast<void>(registry->OpenOrActivate(kFtpSiteWindowClass, &record, 0));  // a failure makes no window
}

// Takes the first match, so the result is the topmost window only as long as Children() lists the
// front window first. Frames already destroyed but still listed are passed over.
cFtpFrame* TopmostFtpFrame() {
    cHtmlApp* app = GetApp();
    platform::MainWindow* main = app ? app->GetMainWindow() : nullptr;
    if (!main) return nullptr;
    for (platform::ChildWindow* child : main->Children())
        if (auto* ftp = dynamic_cast<cFtpFrame*>(child); ftp && !ftp->IsDestroyed()) return ftp;
    return nullptr;
}
