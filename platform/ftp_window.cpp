/*
 * Puts together the window for a remote FTP site: a folder tree, a file list, and the toolbar,
 * labels and status bar around them, with the dialogs, wait cursor and deferred call that go with
 * it. The tree owns the connection. Selecting a folder sends a listing request and notes its id
 * against the tree node; the reply comes back through OnPipeEvent, which brings the child folders
 * up to date, fills the list if that node is still selected, and passes the event on to the
 * window's sink. Names stay as the server's bytes in nodes and rows, so lookups and paths use
 * those and not the displayed texts. The tree and list make their widgets first, and
 * FtpPanes::Create then places them in the window.
 */
#include "platform/ftp_window.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QTimer>
#include <cstring>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPixmap>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

#include "platform/commands.h"
#include "platform/guard.h"
#include "platform/prompts.h"
#include "platform/text_codec.h"
#include "platform/windows_internal.h"

namespace platform {

using window_parts::FromQt;
using window_parts::ToQt;

namespace {

// Nesting depth of wait-cursor requests. The cursor changes on the steps 0 to 1 and 1 to 0, so
// nested work does not flicker. It is a plain int, so begin and end belong on the GUI thread.
int g_waitLevels = 0;

// A server name as shown: UTF-8 when it is, else Windows-1252.
QString Shown(const std::string& name) {
    const QByteArray bytes(name.data(), static_cast<qsizetype>(name.size()));
    QString text = QString::fromUtf8(bytes);
    // fromUtf8 puts U+FFFD in place of bytes it cannot decode, so one bad byte sends the whole
    // name through the second decoding. The bytes 63 61 66 E9 are not valid UTF-8 and come out as
    // "café".
    if (text.contains(QChar::ReplacementCharacter)) text = ToQt(name);
    QString out;
    // Control characters, such as a newline inside a name, become a visible replacement mark, so a
    // name cannot break up its row. This affects the display text alone; the stored name keeps its
    // bytes.
    for (QChar c : text) out += c.unicode() < 0x20 || c.unicode() == 0x7F ? QChar(0xFFFD) : c;
    return out;
}

// A negative size means unknown and gives an empty cell, while an empty file still shows 0.
QString SizeText(std::int64_t size) { return size < 0 ? QString() : QString::number(size); }

// Takes seconds since 1970 and applies no time zone shift. Zero stands for an unknown time, so it
// and negative values give an empty cell.
QString TimeText(std::int64_t time) {
    if (time <= 0) return {};
    std::int64_t days = time / 86400, secs = time % 86400;
    // Civil date from days (proleptic Gregorian), so no locale enters.
    days += 719468;
    // The calculation counts years from 1 March, which puts the leap day at the end of the year.
    // An era is 400 such years, or 146097 days, and doe is the day within it.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t doe = days - era * 146097;
    // The divisions take out the leap days gathered so far, so that dividing by 365 gives the year
    // of the era, 0 to 399, even on the last day of a leap year.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0; the five months from March to July have 153 days, and that
    // pattern repeats. For time 951782400, days is 11016 and then 730484, doe 146096, yoe 399, doy
    // 365 and mp 11, which gives 29 February 2000.
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the March-based year that began the year before, so they need
    // one more.
    const std::int64_t y = yoe + era * 400 + (m <= 2);
    return QString::asprintf("%04d-%02d-%02d %02d:%02d", static_cast<int>(y), m, d, static_cast<int>(secs / 3600),
                             static_cast<int>(secs % 3600 / 60));
}

// Reports the Delete key and focus changes of one pane.
class PaneFilter : public QObject {
public:
    std::function<void()> onDelete;
    std::function<void()> onFocus;
    // Returns whether the key was taken. On false the event goes on, and the pane handles the key
    // as usual.
    std::function<bool()> onCancel;
    // Runs before the pane sees the event. Returning true swallows it, and an unset callback
    // leaves the event to the pane.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && onCancel) {
            // Character 3: Ctrl+C, or Ctrl+Break.
            auto* key = static_cast<QKeyEvent*>(event);
            const bool control = key->modifiers() & Qt::ControlModifier;
            // onCancel stands last in the condition so that it runs just for a matching key;
            // calling it may already cancel something.
            if (control && (key->key() == Qt::Key_C || key->key() == Qt::Key_Pause || key->key() == Qt::Key_Cancel) &&
                onCancel())
                return true;
        }
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete && onDelete) {
            onDelete();
            return true;
        }
        // Focus is merely observed. The event must still reach the pane, or the widget would not
        // learn that it has the focus.
        if (event->type() == QEvent::FocusIn && onFocus) onFocus();
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void BeginWaitCursor() {
    // The level is counted even without a QApplication, where there is no cursor to set, so begin
    // and end calls stay paired in a program without a GUI.
    if (g_waitLevels++ == 0 && qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

void EndWaitCursor() {
    if (g_waitLevels == 0) return;  // never below zero
    // The outermost end takes the override off again. Qt keeps override cursors on a stack, so one
    // restore must match the one set in BeginWaitCursor.
    if (--g_waitLevels == 0 && qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::restoreOverrideCursor();
}

int WaitCursorLevels() { return g_waitLevels; }

// An installed hook answers in place of both dialogs, and its result is returned as it is.
int RunDownloadDialog(const std::string& title, std::string& folder, int& mode) {
    if (PromptHook* hook = CurrentPromptHook()) return hook->AnswerDownloadDialog(title, folder, mode);
    const QString chosen = QFileDialog::getExistingDirectory(nullptr, ToQt(title));
    if (chosen.isEmpty()) return 0;
    // folder is written before the second question, so a Cancel there returns 0 with folder
    // already changed. Callers should use the outputs only after a result of 1.
    folder = chosen.toUtf8().toStdString();
    const auto answer = QMessageBox::question(nullptr, "Quillet", "Replace files that exist already?",
                                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Cancel) return 0;
    mode = answer == QMessageBox::Yes ? kFtpReplace : kFtpSkipExisting;
    return 1;
}

int RunUploadDialog(std::vector<std::string>& paths) {
    if (PromptHook* hook = CurrentPromptHook()) return hook->AnswerUploadDialog(paths);
    const QStringList chosen = QFileDialog::getOpenFileNames(nullptr, "Publish");
    if (chosen.isEmpty()) return 0;
    // The caller's list is replaced, not extended, and a cancelled dialog leaves it as it was.
    paths.clear();
    for (const QString& path : chosen) paths.push_back(path.toUtf8().toStdString());
    return 1;
}

int RunLineInput(const std::string& title, const std::string& prompt, std::string& text) {
    if (PromptHook* hook = CurrentPromptHook()) return hook->AnswerLineInput(title, prompt, text);
    bool ok = false;
    const QString answer = QInputDialog::getText(nullptr, ToQt(title), ToQt(prompt), QLineEdit::Normal, ToQt(text), &ok);
    // ok tells a cancelled dialog from an accepted empty text. The empty text counts as an answer
    // and is stored.
    if (!ok) return 0;
    text = FromQt(answer);
    return 1;
}

void ShowSystemError(int error) {
    // The text of the C library, never translated by the locale.
    const char* text = strerrordesc_np(error);
    // strerrordesc_np returns null for a number it does not know; the box then shows the bare
    // number, for example "error 9999".
    ShowBox(BoxIcon::Stop, BoxButtons::Ok, text ? std::string(text) : "error " + std::to_string(error));
}

// Returns before the call has run. The weak pointer lets an owner go away in the meantime without
// the timer keeping its flag in existence.
void PostCall(std::function<void()> call, std::weak_ptr<bool> alive) {
    QTimer::singleShot(0, [call = std::move(call), alive] {
        // The check happens when the timer fires, not when the call is posted. The call is dropped
        // both when the flag's owner is gone and when the flag has been set to false.
        if (const auto living = alive.lock(); living && *living) Guarded(call);
    });
}

// ---- the list ----

struct RemoteFileList::Impl {
    QTreeWidget* widget = nullptr;
    // Row i here is top-level item i of the widget. Selection, activation and removal all turn one
    // index into the other, so a change to one side must be made to the other too.
    std::vector<Row> rows;

    void Rebuild() {
        // Folders come first, then names in byte order, so "Zed" stands before "abc". Rows with
        // equal names keep their relative order.
        std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
            const bool fa = IsFtpFolderKind(a.kind), fb = IsFtpFolderKind(b.kind);
            if (fa != fb) return fa;
            return a.name < b.name;
        });
        // Clearing drops the selection as well, so whatever goes through Rebuild leaves no row
        // selected.
        widget->clear();
        for (const Row& row : rows) {
            auto* item = new QTreeWidgetItem(widget);
            item->setText(0, Shown(row.name));
            item->setText(1, IsFtpFolderKind(row.kind) ? QString() : SizeText(row.size));
            item->setText(2, TimeText(row.time));
            item->setText(3, IsFtpFolderKind(row.kind) ? QStringLiteral("Folder")
                             : row.kind == kFtpLinkItem ? QStringLiteral("Link")
                                                        : QStringLiteral("File"));
        }
    }
};

RemoteFileList::RemoteFileList() : impl_(std::make_unique<Impl>()) {
    impl_->widget = new QTreeWidget;
    impl_->widget->setRootIsDecorated(false);
    impl_->widget->setSelectionMode(QAbstractItemView::ExtendedSelection);
    impl_->widget->setHeaderLabels({"Name", "Size", "Date", "Kind"});
    impl_->widget->setObjectName("ftpList");
    // The lambda looks up onActivate when a row is activated, so the callback may be set or
    // changed after construction. It captures this, which is why the destructor has to disconnect
    // it.
    QObject::connect(impl_->widget, &QTreeWidget::itemActivated, impl_->widget, [this](QTreeWidgetItem* item, int) {
        const int row = impl_->widget->indexOfTopLevelItem(item);
        if (onActivate && row >= 0) onActivate(row);
    });
}

RemoteFileList::~RemoteFileList() {
    // The window may outlive this object by a moment: it hears nothing more.
    QObject::disconnect(impl_->widget, nullptr, nullptr, nullptr);
    // Once the widget sits in the splitter, its Qt parent deletes it; without a parent it is
    // deleted here. The widget must still exist at this point, so this object has to go before the
    // window that holds it.
    if (impl_->widget && !impl_->widget->parent()) delete impl_->widget;
}

void RemoteFileList::Initialize(int) { Clear(); }

void RemoteFileList::Clear() {
    impl_->rows.clear();
    impl_->widget->clear();
}

void RemoteFileList::SetEntries(const std::vector<FtpEntry>& entries) {
    impl_->rows.clear();
    for (const FtpEntry& e : entries) impl_->rows.push_back({e.name, e.kind, e.size, e.time});
    impl_->Rebuild();
}

void RemoteFileList::AddFileItem(const std::string& name, int kind) {
    // Size -1 and time 0 are the unknown values and show as blank cells.
    impl_->rows.push_back({name, kind, -1, 0});
    impl_->Rebuild();
}

// Removes the first row with that exact name. It avoids Rebuild, so the other rows keep their
// selection.
bool RemoteFileList::RemoveRow(const std::string& name) {
    auto it = std::find_if(impl_->rows.begin(), impl_->rows.end(), [&](const Row& r) { return r.name == name; });
    if (it == impl_->rows.end()) return false;
    const int index = static_cast<int>(it - impl_->rows.begin());
    impl_->rows.erase(it);
    // takeTopLevelItem gives up ownership of the item, so it has to be deleted here. The index was
    // taken before the erase and still fits the widget.
    delete impl_->widget->takeTopLevelItem(index);
    return true;
}

bool RemoteFileList::RenameRow(const std::string& from, const std::string& to) {
    for (Row& r : impl_->rows)
        if (r.name == from) {
            r.name = to;
            // Rebuild sorts the vector that this loop walks, so the loop must end at once. Row
            // indexes obtained earlier may now mean other rows.
            impl_->Rebuild();
            return true;
        }
    return false;
}

int RemoteFileList::RowCount() const { return static_cast<int>(impl_->rows.size()); }
// An index out of range throws std::out_of_range; a negative one turns into a huge unsigned value
// and throws too. The reference holds until the rows next change.
const RemoteFileList::Row& RemoteFileList::RowAt(int index) const { return impl_->rows.at(static_cast<std::size_t>(index)); }

std::vector<int> RemoteFileList::SelectedRows() const {
    std::vector<int> rows;
    for (int i = 0; i < impl_->widget->topLevelItemCount(); ++i)
        if (impl_->widget->topLevelItem(i)->isSelected()) rows.push_back(i);
    return rows;
}

// An empty list of names just clears the selection and returns true. When a name is missing, the
// rows found for the others stay selected although the result is false.
bool RemoteFileList::SelectNames(const std::vector<std::string>& names) {
    impl_->widget->clearSelection();
    bool all = true;
    for (const std::string& name : names) {
        bool found = false;
        for (int i = 0; i < RowCount(); ++i)
            if (impl_->rows[static_cast<std::size_t>(i)].name == name) {
                impl_->widget->topLevelItem(i)->setSelected(true);
                // NoUpdate moves the current item without touching the selection; the default
                // behaviour would drop the rows selected so far.
                impl_->widget->setCurrentItem(impl_->widget->topLevelItem(i), 0, QItemSelectionModel::NoUpdate);
                found = true;
            }
        all = all && found;
    }
    return all;
}

int RemoteFileList::SelectedRow() const {
    const std::vector<int> rows = SelectedRows();
    return rows.empty() ? -1 : rows.front();
}

void* RemoteFileList::Widget() const { return impl_->widget; }

// ---- the tree ----

struct RemoteFolderTree::Node {
    // The root holds its whole path here, the other nodes a single folder name. GetFullPath
    // depends on this difference.
    std::string name;
    Node* parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;
    // Null for the root until its first listing arrives. Other nodes get their item in AddItem.
    QTreeWidgetItem* item = nullptr;
    bool listed = false;
};

struct RemoteFolderTree::Impl {
    QTreeWidget* widget = nullptr;
    std::unique_ptr<Node> root;
    Node* selected = nullptr;
    std::string oldRoot;     // the root to go back to when a new one is refused
    std::uint32_t rootListing = 0;
    // Requests still waiting for a reply, by task id, with the node each was sent for. A null node
    // means it was removed meanwhile, and the reply then leaves the tree alone.
    std::map<std::uint32_t, Node*> listings;
    // True while the code itself moves the current item, so that the signal handler does not take
    // it for a user's choice and request the same listing again.
    bool selecting = false;
};

RemoteFolderTree::RemoteFolderTree() : impl_(std::make_unique<Impl>()) {
    impl_->widget = new QTreeWidget;
    impl_->widget->setHeaderHidden(true);
    impl_->widget->setObjectName("ftpTree");
    QObject::connect(impl_->widget, &QTreeWidget::currentItemChanged, impl_->widget,
                     [this](QTreeWidgetItem* current, QTreeWidgetItem*) {
                         // The current item can be null, for instance when the widget has been
                         // emptied.
                         if (impl_->selecting || !current) return;
                         for (auto& [item, depth] : Walk())
                             if (item->item == current) {
                                 Select(item);
                                 return;
                             }
                     });
}

RemoteFolderTree::~RemoteFolderTree() {
    // The pipe outlives this body, as members are destroyed after it, so the tree stops listening
    // first.
    if (pipe_) pipe_->Unadvise(this);
    QObject::disconnect(impl_->widget, nullptr, nullptr, nullptr);
    if (impl_->widget && !impl_->widget->parent()) delete impl_->widget;
}

// Starts afresh with a new pipe and frees all nodes, so an Item obtained before this call must not
// be used afterwards.
void RemoteFolderTree::Connect(const FtpSettings& settings, int) {
    settings_ = settings;
    if (pipe_) pipe_->Unadvise(this);
    pipe_ = std::make_unique<FtpPipe>(settings);
    pipe_->Advise(this);
    impl_->widget->clear();
    impl_->root.reset();
    // The selection and the waiting requests hold plain pointers into the nodes just freed, so
    // they must be reset together with the root.
    impl_->selected = nullptr;
    impl_->listings.clear();
    if (list_) list_->Clear();
    impl_->rootListing = 0;
    std::string folder = settings.folder;
    if (folder.empty()) {
        // The login folder is known after the first answer: the root is
        // made when the first listing comes back.
        impl_->rootListing = pipe_->List("");
        return;
    }
    auto root = std::make_unique<Node>();
    root->name = folder;
    impl_->root = std::move(root);
    impl_->rootListing = pipe_->List(folder);
    // The id is entered after List returns, so the reply has to arrive later than that to find its
    // node.
    impl_->listings[impl_->rootListing] = impl_->root.get();
}

// Checks the path piece by piece before anything changes, so a -1 leaves the connection and the
// tree as they were. For "/pub/docs" the pieces are "pub" and "docs"; "/" has none and passes, and
// a closing slash adds none.
int RemoteFolderTree::SetWorkingFolder(const std::string& folder) {
    if (folder.empty() || folder.front() != '/') return -1;
    std::size_t start = 1;
    while (start < folder.size()) {
        std::size_t end = folder.find('/', start);
        if (end == std::string::npos) end = folder.size();
        if (!IsSafeFtpName(folder.substr(start, end - start))) return -1;
        start = end + 1;
    }
    // Kept as a path, because Connect frees the nodes. Without a root it is empty, and a refusal
    // then has nothing to go back to.
    impl_->oldRoot = impl_->root ? GetFullPath(impl_->root.get()) : std::string();
    FtpSettings next = settings_;
    // A closing slash is dropped, so "/pub/" becomes "/pub", but the lone "/" stays.
    next.folder = folder.size() > 1 && folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder;
    const std::string keep = impl_->oldRoot;
    Connect(next, 1);
    impl_->oldRoot = keep;
    return 0;
}

// Falls back to the root when nothing is selected, and connects again with the same settings when
// there is no root yet. Before the first Connect it does nothing.
void RemoteFolderTree::Refresh() {
    Node* node = impl_->selected ? impl_->selected : impl_->root.get();
    if (!pipe_) return;
    if (!node) {
        Connect(settings_, 1);
        return;
    }
    ListInto(node);
}

// Needs a pipe, which the callers check. Several requests for one node may be waiting at once, as
// each has its own id.
void RemoteFolderTree::ListInto(Item item) {
    const std::uint32_t id = pipe_->List(GetFullPath(item));
    impl_->listings[id] = item;
}

RemoteFolderTree::Item RemoteFolderTree::Root() const { return impl_->root.get(); }
RemoteFolderTree::Item RemoteFolderTree::Selected() const { return impl_->selected; }

void RemoteFolderTree::Select(Item item) {
    if (!item) return;
    impl_->selected = item;
    impl_->selecting = true;
    impl_->widget->setCurrentItem(item->item);
    impl_->selecting = false;
    // Emptied before the request goes out, so the old folder's files do not stand under the new
    // folder while the reply is on its way.
    if (list_) list_->Clear();
    if (pipe_) ListInto(item);
}

std::string RemoteFolderTree::GetFullPath(Item item) const {
    if (!item) return {};
    if (!item->parent) return item->name;
    const std::string parent = GetFullPath(item->parent);
    // The slash is added only where the parent path lacks one: root "/" with child "pub" gives
    // "/pub", and "docs" below that gives "/pub/docs".
    return (parent.empty() || parent.back() != '/' ? parent + "/" : parent) + item->name;
}

const std::string& RemoteFolderTree::Name(Item item) const {
    // Static, so the reference returned for a null item stays valid.
    static const std::string none;
    return item ? item->name : none;
}

RemoteFolderTree::Item RemoteFolderTree::Parent(Item item) const { return item ? item->parent : nullptr; }

std::vector<RemoteFolderTree::Item> RemoteFolderTree::Children(Item item) const {
    std::vector<Item> out;
    if (item)
        for (auto& child : item->children) out.push_back(child.get());
    return out;
}

RemoteFolderTree::Item RemoteFolderTree::AddItem(Item parent, const std::string& name, int, int) {
    if (!parent) return nullptr;
    auto node = std::make_unique<Node>();
    node->name = name;
    node->parent = parent;
    // The parent must already have its widget item, which the root lacks until its first listing.
    // Existing names are not checked here; OnPipeEvent does that before calling.
    node->item = new QTreeWidgetItem(parent->item);
    node->item->setText(0, Shown(name));
    Node* raw = node.get();
    // Kept in name order, as listings put them.
    auto at = std::find_if(parent->children.begin(), parent->children.end(),
                           [&](const std::unique_ptr<Node>& c) { return name < c->name; });
    const int index = static_cast<int>(at - parent->children.begin());
    // The constructor put the item at the end, so it is taken out and inserted at the node's own
    // index. Adding "b" between "a" and "c" uses index 1 on both sides.
    parent->item->removeChild(node->item);
    parent->item->insertChild(index, node->item);
    parent->children.insert(at, std::move(node));
    return raw;
}

void RemoteFolderTree::RemoveItem(Item item) {
    // The root cannot be removed this way; Connect replaces it.
    if (!item || !item->parent) return;
    Node* parent = item->parent;
    // A reply for this item may still come. Its entry is kept with a null node, so OnPipeEvent
    // does not reach a freed one.
    for (auto& [id, node] : impl_->listings)
        if (node == item) node = nullptr;
    if (impl_->selected == item) impl_->selected = parent;
    // Deleting the widget item also deletes the items below it. The erase that follows frees the
    // node and its descendants, so the item must be deleted while the node can still be read.
    delete item->item;
    parent->children.erase(std::remove_if(parent->children.begin(), parent->children.end(),
                                          [&](const std::unique_ptr<Node>& c) { return c.get() == item; }),
                           parent->children.end());
}

// Compares exact bytes, so with a root of "/" the path "/pub/" does not find the folder "/pub".
RemoteFolderTree::Item RemoteFolderTree::Find(const std::string& path) const {
    for (auto& [item, depth] : Walk())
        if (GetFullPath(item) == path) return item;
    return nullptr;
}

void RemoteFolderTree::ConnectedUrl(std::string& server, std::string& folder) const {
    server = "ftp://" + settings_.host;
    folder = GetFullPath(impl_->selected ? impl_->selected : impl_->root.get());
}

void* RemoteFolderTree::Widget() const { return impl_->widget; }

// Lists a parent before its children, in their stored order. The result is a copy of plain
// pointers, valid as long as those nodes exist.
std::vector<std::pair<RemoteFolderTree::Item, int>> RemoteFolderTree::Walk() const {
    std::vector<std::pair<Item, int>> out;
    std::function<void(Node*, int)> visit = [&](Node* node, int depth) {
        out.push_back({node, depth});
        for (auto& child : node->children) visit(child.get(), depth + 1);
    };
    if (impl_->root) visit(impl_->root.get(), 0);
    return out;
}

void RemoteFolderTree::OnPipeEvent(FtpPipe& source, const FtpEvent& event) {
    // The subtraction is unsigned: a code below the base wraps round to a huge number and falls
    // through to the sink.
    const std::uint32_t number = event.code - kFtpEventBase;
    if (number == kFtpListed || number == kFtpRequestRefused) {
        auto it = impl_->listings.find(event.taskId);
        const bool isRootListing = event.taskId == impl_->rootListing;
        Node* node = it == impl_->listings.end() ? nullptr : it->second;
        // A request is answered once, so its entry goes before the reply is handled, whatever the
        // outcome.
        if (it != impl_->listings.end()) impl_->listings.erase(it);
        if (number == kFtpRequestRefused && isRootListing && !impl_->oldRoot.empty()) {
            // The new root was refused: the old one comes back.
            FtpSettings back = settings_;
            back.folder = impl_->oldRoot;
            // Cleared before connecting again, so that a refusal of the old root as well does not
            // start an endless round of reconnects.
            impl_->oldRoot.clear();
            // The sink hears of the refusal first, because Connect then replaces the pipe that
            // source refers to.
            if (sink_) sink_->OnPipeEvent(source, event);
            Connect(back, 1);
            return;
        }
        if (number == kFtpListed && event.entries) {
            // The connection was made without a folder, so the first reply tells where the login
            // landed, and the root is made from it.
            if (isRootListing && !impl_->root) {
                auto root = std::make_unique<Node>();
                root->name = event.text.empty() ? pipe_->LoginDir() : event.text;
                impl_->root = std::move(root);
                node = impl_->root.get();
            }
            // The new root has been listed and is settled; a later refusal no longer brings the
            // old one back.
            if (isRootListing) impl_->oldRoot.clear();
            if (node) {
                if (!node->item) {
                    node->item = new QTreeWidgetItem(impl_->widget);
                    node->item->setText(0, Shown(node->name));
                }
                // Folders of the listing become the node's children; known
                // ones stay (with what is listed under them).
                std::vector<std::string> folders;
                for (const FtpEntry& e : *event.entries)
                    if (IsFtpFolderKind(e.kind)) folders.push_back(e.name);
                // Sorted because binary_search below requires it.
                std::sort(folders.begin(), folders.end());
                // Children returns a copy, which matters because RemoveItem changes node->children
                // during the loop.
                for (Node* child : Children(node))
                    if (!std::binary_search(folders.begin(), folders.end(), child->name)) RemoveItem(child);
                // With "a" and "b" known and "b" and "c" listed, "a" has been removed, "b" keeps
                // its node and what lies under it, and "c" is added.
                for (const std::string& name : folders) {
                    bool known = false;
                    for (auto& child : node->children) known = known || child->name == name;
                    if (!known) AddItem(node, name, kFtpFolderItem, 0);
                }
                node->listed = true;
                node->item->setExpanded(true);
                // The first listing selects its own node. This is done by hand and not through
                // Select, which would clear the list and ask for the same folder again.
                if (!impl_->selected) {
                    impl_->selected = node;
                    impl_->selecting = true;
                    impl_->widget->setCurrentItem(node->item);
                    impl_->selecting = false;
                }
                // The user may have moved on while the reply was under way; a late listing then
                // updates the tree but not the list.
                if (list_ && impl_->selected == node) list_->SetEntries(*event.entries);
            }
        }
        if (sink_) sink_->OnPipeEvent(source, event);
        // sink_ is tested again, since the sink may have withdrawn itself during the call above.
        if (number == kFtpRequestRefused && sink_) {
            // A folder that cannot be read leaves the window as it was.
            FtpEvent settled = event;
            settled.code = kFtpEventBase + kFtpListed;
            settled.text.clear();
            settled.entries = nullptr;
            sink_->OnPipeEvent(source, settled);
        }
        return;
    }
    if (sink_) sink_->OnPipeEvent(source, event);
}

// ---- the panes ----

struct FtpPanes::Impl {
    // The widgets belong to their Qt parents. These pointers stay null until Create has run, which
    // the accessors below test for.
    QToolBar* toolbar = nullptr;
    QLabel* folderBar = nullptr;
    QSplitter* splitter = nullptr;
    QStatusBar* status = nullptr;
    QLabel* pane0 = nullptr;
    QLabel* pane1 = nullptr;
    QWidget* tree = nullptr;
    QWidget* list = nullptr;
    std::map<std::uint32_t, QAction*> buttons;
    int active = 0;
    PaneFilter* treeFilter = nullptr;
    PaneFilter* listFilter = nullptr;
};

FtpPanes::FtpPanes() : impl_(std::make_unique<Impl>()) {}
// The connected lambdas and filters capture this object, and the widgets may live longer, so all
// of them are cut off here. The actions and panes must still exist at this point.
FtpPanes::~FtpPanes() {
    Impl& d = *impl_;
    for (auto& [id, action] : d.buttons) QObject::disconnect(action, nullptr, nullptr, nullptr);
    for (QWidget* pane : {d.tree, d.list})
        if (pane) QObject::disconnect(pane, &QWidget::customContextMenuRequested, nullptr, nullptr);
    if (d.tree && d.treeFilter) d.tree->removeEventFilter(d.treeFilter);
    if (d.list && d.listFilter) d.list->removeEventFilter(d.listFilter);
    // The filter is also a child of its pane. Deleting a child takes it off its parent, so the
    // pane does not delete it a second time.
    delete d.treeFilter;
    delete d.listFilter;
}

namespace {

// Our own small button images: a shape per command, drawn once.
QIcon ButtonIcon(std::uint32_t command) {
    // The same 16 by 15 pixels as the toolbar's icon size, so the drawing is not scaled.
    QPixmap pixmap(16, 15);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(0x20, 0x20, 0x60));
    switch (command) {
    case 27115:  // download: an arrow down
        p.drawLine(8, 1, 8, 11), p.drawLine(4, 7, 8, 11), p.drawLine(12, 7, 8, 11), p.drawLine(2, 13, 14, 13);
        break;
    case 27117:  // publish: an arrow up
        p.drawLine(8, 3, 8, 13), p.drawLine(4, 7, 8, 3), p.drawLine(12, 7, 8, 3), p.drawLine(2, 1, 14, 1);
        break;
    case 27113:  // cancel: a cross
        p.setPen(QColor(0xB0, 0x10, 0x10));
        p.drawLine(3, 2, 13, 12), p.drawLine(13, 2, 3, 12);
        break;
    case 27120:  // root folder: a folder with a bar
        p.drawRect(2, 4, 12, 8), p.drawLine(2, 2, 7, 2), p.drawLine(5, 8, 11, 8);
        break;
    case 27116:  // new folder: a folder with a plus
        p.drawRect(2, 4, 12, 8), p.drawLine(8, 6, 8, 10), p.drawLine(6, 8, 10, 8);
        break;
    case 27119:  // rename: a page with a line
        p.drawRect(4, 1, 8, 12), p.drawLine(6, 5, 10, 5), p.drawLine(6, 8, 10, 8);
        break;
    case 27114:  // delete: a bin
        p.drawRect(4, 4, 8, 9), p.drawLine(3, 3, 13, 3), p.drawLine(7, 6, 7, 11), p.drawLine(9, 6, 9, 11);
        break;
    case 27118:  // refresh: a circle with a tick
        p.drawEllipse(3, 2, 10, 10), p.drawLine(12, 2, 13, 5);
        break;
    // A command without a drawing gets a fully transparent icon.
    default:
        break;
    }
    return QIcon(pixmap);
}

}  // namespace

// Returns false before making anything when the host has no inner widget. Call it once: a QWidget
// holds one layout, and a second run would overwrite the pointers kept here.
bool FtpPanes::Create(ChildWindow& host, const std::vector<std::uint32_t>& buttons, RemoteFolderTree& tree,
                      RemoteFileList& list) {
    auto* sub = static_cast<QMdiSubWindow*>(host.Widget());
    if (!sub || !sub->widget()) return false;
    QWidget* client = sub->widget();
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Impl& d = *impl_;
    d.toolbar = new QToolBar(client);
    d.toolbar->setIconSize(QSize(16, 15));
    for (std::uint32_t id : buttons) {
        if (id == 0) {
            d.toolbar->addSeparator();
            continue;
        }
        QAction* action = d.toolbar->addAction(ButtonIcon(id), ToQt(window_parts::Tip(id)));
        action->setStatusTip(ToQt(window_parts::Prompt(id)));
        action->setProperty(window_parts::kIdProperty, id);
        // onCommand is looked up at the click, so it may be set after Create.
        QObject::connect(action, &QAction::triggered, d.toolbar, [this, id] {
            if (onCommand) onCommand(id);
        });
        // UpdateButtons and ButtonEnabled find the button through this map, which holds one action
        // per id, so an id should appear once in the list.
        d.buttons[id] = action;
    }
    d.folderBar = new QLabel(client);
    // Plain text, so a folder name that looks like markup is shown as it is and not interpreted.
    d.folderBar->setTextFormat(Qt::PlainText);
    d.folderBar->setContentsMargins(4, 1, 4, 1);
    d.splitter = new QSplitter(Qt::Horizontal, client);
    d.tree = static_cast<QWidget*>(tree.Widget());
    d.list = static_cast<QWidget*>(list.Widget());
    // The splitter becomes the parent and so the owner; the tree and list then leave the deletion
    // to it.
    d.splitter->addWidget(d.tree);
    d.splitter->addWidget(d.list);
    // A client that has not been laid out yet may report a small width, so at least 400 is
    // assumed. That gives 100 and 300, which the splitter scales to the real width.
    const int w = std::max(client->width(), 400);
    d.splitter->setSizes({w / 4, 3 * (w / 4)});
    d.status = new QStatusBar(client);
    d.status->setSizeGripEnabled(false);
    d.pane0 = new QLabel(QStringLiteral(" "), d.status);
    d.pane0->setMinimumWidth(w / 4);
    d.pane1 = new QLabel(ToQt(window_parts::Prompt(27111)), d.status);
    d.pane1->setTextFormat(Qt::PlainText);
    d.status->addWidget(d.pane0);
    d.status->addWidget(d.pane1, 1);
    layout->addWidget(d.toolbar);
    layout->addWidget(d.folderBar);
    layout->addWidget(d.splitter, 1);
    layout->addWidget(d.status);
    d.treeFilter = new PaneFilter;
    d.listFilter = new PaneFilter;
    d.treeFilter->setParent(d.tree);
    d.listFilter->setParent(d.list);
    // Set when focus arrives and not reset when it leaves, so the last used pane stays known while
    // the focus is elsewhere and FocusActivePane can return to it.
    d.treeFilter->onFocus = [this] { impl_->active = 1; };
    d.listFilter->onFocus = [this] { impl_->active = 2; };
    d.treeFilter->onDelete = d.listFilter->onDelete = [this] {
        if (onDeleteKey) onDeleteKey();
    };
    // Without a callback this gives false, and Ctrl+C keeps its usual effect in the pane.
    d.treeFilter->onCancel = d.listFilter->onCancel = [this] { return onCancelKey && onCancelKey(); };
    d.tree->installEventFilter(d.treeFilter);
    d.list->installEventFilter(d.listFilter);
    for (QWidget* pane : {d.tree, d.list}) {
        pane->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(pane, &QWidget::customContextMenuRequested, pane, [this, pane](const QPoint& at) {
            // The callback receives screen coordinates, so it does not need to know which pane was
            // clicked.
            const QPoint global = pane->mapToGlobal(at);
            if (onContextMenu) onContextMenu(global.x(), global.y());
        });
    }
    return true;
}

void FtpPanes::SetFolderBarText(const std::string& text) {
    if (impl_->folderBar) impl_->folderBar->setText(ToQt(text));
}

std::string FtpPanes::FolderBarText() const { return impl_->folderBar ? FromQt(impl_->folderBar->text()) : std::string(); }

void FtpPanes::SetStatusText(const std::string& text) {
    if (!impl_->pane1) return;
    impl_->pane1->setText(ToQt(text));
    // Paints at once without waiting for the event loop, so the text shows even if the caller goes
    // straight on with long work.
    impl_->pane1->repaint();
}

std::string FtpPanes::StatusText() const { return impl_->pane1 ? FromQt(impl_->pane1->text()) : std::string(); }

QWidget* FtpPanes::StatusBarWidget() const { return impl_->status; }

WindowRect FtpPanes::AnimationRect() const {
    if (!impl_->pane0) return {};
    // Relative to the status bar, the label's parent. A label of 100 by 20 at 0,0 gives a
    // rectangle of 96 by 16 at 2,2.
    const QRect r = impl_->pane0->geometry().adjusted(2, 2, -2, -2);
    return window_parts::FromQRect(r);
}

int FtpPanes::ActivePane() const { return impl_->active; }

void FtpPanes::SetActivePane(int pane) {
    impl_->active = pane;
    FocusActivePane();
}

void FtpPanes::FocusActivePane() {
    // Any value other than 1 or 2 moves no focus, and before Create both targets are null.
    QWidget* target = impl_->active == 1 ? impl_->tree : impl_->active == 2 ? impl_->list : nullptr;
    if (target) target->setFocus();
}

void FtpPanes::UpdateButtons() {
    for (auto& [id, action] : impl_->buttons) {
        // A fresh state for each button, so one answer does not carry over to the next. Without
        // onState the button takes the state's initial value.
        CommandState state(id, CommandState::Kind::Button);
        if (onState) onState(id, state);
        action->setEnabled(state.Enabled());
    }
}

bool FtpPanes::ButtonEnabled(std::uint32_t command) const {
    auto it = impl_->buttons.find(command);
    // A command that has no button counts as disabled.
    return it != impl_->buttons.end() && it->second->isEnabled();
}

}  // namespace platform
