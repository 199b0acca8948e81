/*
 * Shows a disk folder as a Qt tree whose rows are paired with nodes: the Impl owns the nodes, the
 * widget owns the rows, and a row carries its node's address so that Qt events can be turned back
 * into Items. Opening a folder row for the first time emits itemExpanded, which runs
 * ExploreDirectory, AddItem and InsertItem in turn to fill it. Clicks and keys go from the widget
 * to the owner's virtual handlers, whose answer decides whether the tree reacts itself. Two free
 * functions clean a folder path and ask the user for one.
 */
#include "platform/folder_tree.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

#include "platform/guard.h"
#include "platform/prompts.h"
#include "platform/qt_internal.h"
#include "platform/text_codec.h"
#include "platform/windows_internal.h"

namespace platform {

struct FolderTree::Node {
    // The file system's own bytes: GetFullPath joins these, so storing the shown text instead
    // would break the path of a name that is not UTF-8.
    std::string name;
    int image = 0;
    int data = 0;
    bool folder = false;
    bool listed = false;
    Node* parent = nullptr;
    QTreeWidgetItem* item = nullptr;
};

namespace {

constexpr int kNodeRole = Qt::UserRole + 1;

FolderTree::Node* NodeOf(const QTreeWidgetItem* item) {
    return item ? reinterpret_cast<FolderTree::Node*>(item->data(0, kNodeRole).value<quintptr>()) : nullptr;
}

// Our own small drawings, one per kind image.
QIcon KindIcon(int image) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QColor(64, 64, 64));
    switch (image) {
        case FolderTree::kFolderImage:
            p.setBrush(QColor(230, 190, 80));
            p.drawRect(1, 4, 13, 9);
            p.drawRect(1, 2, 5, 2);
            break;
        case FolderTree::kPageImage:
            p.setBrush(Qt::white);
            p.drawRect(3, 1, 10, 13);
            p.setPen(QColor(40, 80, 200));
            for (int y = 4; y < 13; y += 3) p.drawLine(5, y, 11, y);
            break;
        case FolderTree::kPictureImage:
            p.setBrush(QColor(150, 200, 240));
            p.drawRect(1, 2, 13, 11);
            p.setBrush(QColor(60, 150, 60));
            p.drawEllipse(4, 6, 5, 5);
            break;
        case FolderTree::kAnchorImage:
            p.setPen(QPen(QColor(160, 40, 40), 2));
            p.drawLine(8, 2, 8, 13);
            p.drawArc(3, 6, 10, 8, 180 * 16, 180 * 16);
            break;
        case FolderTree::kOtherImage:
            p.setBrush(QColor(200, 200, 200));
            p.drawEllipse(2, 2, 11, 11);
            break;
        default:
            p.setBrush(Qt::white);
            p.drawRect(3, 1, 10, 13);
            break;
    }
    return QIcon(pixmap);
}

// Compares without regard to ASCII case, then settles ties by the raw bytes, so that 0 means
// identical names. "ab" comes before "ABC" because it runs out first; "B" and "b" fold alike, and
// the byte compare puts "B" (0x42) before "b" (0x62).
int CompareNames(const std::string& a, const std::string& b) {
    auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; };
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = fold(static_cast<unsigned char>(a[i]));
        const unsigned char y = fold(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
}

}  // namespace

class FolderTreeWidget : public QTreeWidget {
public:
    explicit FolderTreeWidget(FolderTree& owner) : owner_(owner) {
        setHeaderHidden(true);
        setRootIsDecorated(true);
        setUniformRowHeights(true);
        setDragEnabled(true);
        setDragDropMode(QAbstractItemView::DragOnly);
        // mouseDoubleClickEvent toggles the row itself once the owner has declined; with Qt's own
        // toggle on as well, the row would open and close again at once.
        setExpandsOnDoubleClick(false);
        setContextMenuPolicy(Qt::DefaultContextMenu);
    }
    FolderTree& owner_;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        QTreeWidgetItem* item = itemAt(event->position().toPoint());
        if (event->button() == Qt::LeftButton && owner_.DoubleClick(NodeOf(item))) return;
        // The tree's own reaction: a folder opens or closes.
        if (item && event->button() == Qt::LeftButton) item->setExpanded(!item->isExpanded());
        QTreeWidget::mouseDoubleClickEvent(event);
    }
    void keyPressEvent(QKeyEvent* event) override {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            owner_.PressReturn(NodeOf(currentItem())))
            return;
        QTreeWidget::keyPressEvent(event);
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::RightButton) {
            owner_.RightPress(NodeOf(itemAt(event->position().toPoint())));
            return;
        }
        QTreeWidget::mousePressEvent(event);
    }
    void contextMenuEvent(QContextMenuEvent* event) override {
        const QPoint at = event->globalPos();
        static_cast<void>(Guarded([&] { owner_.OnContextMenu(at.x(), at.y()); }));
    }
    // Replaces Qt's drag altogether: the base is not called, so nothing is dragged unless
    // OnBeginDrag starts it.
    void startDrag(Qt::DropActions) override {
        FolderTree::Node* node = NodeOf(currentItem());
        static_cast<void>(Guarded([&] { owner_.OnBeginDrag(node); }));
    }
};

struct FolderTree::Impl {
    QPointer<FolderTreeWidget> widget;
    // Owns the nodes behind the Items. Each is allocated apart, so the addresses kept in rows,
    // parent links and callers' Items hold while the vector grows.
    std::vector<std::unique_ptr<Node>> nodes;
    std::vector<QIcon> icons;
};

FolderTree::FolderTree() : impl_(new Impl) {
    // InsertItem indexes this vector by Image value, so the icons must be pushed in enumerator
    // order from 0.
    for (int i = kFolderImage; i <= kAnchorImage; ++i) impl_->icons.push_back(KindIcon(i));
    impl_->widget = new FolderTreeWidget(*this);
    QObject::connect(impl_->widget, &QTreeWidget::itemExpanded, [this](QTreeWidgetItem* item) {
        Node* node = NodeOf(item);
        // Only a folder is listed; a page opens to show its anchors.
        if (!node || !node->folder || node->listed) return;
        // Marked before the listing runs, so that a failure part way is not followed by a second
        // listing that adds the same entries again.
        node->listed = true;
        // A failed listing was reported by the guard; the folder stays empty.
        static_cast<void>(Guarded([&] { ExploreDirectory(GetFullPath(node), node, 0); }));
    });
}

FolderTree::~FolderTree() {
    // The window may have taken the widget with it already.
    delete impl_->widget.data();
    // Comes last, because the rows point at nodes the Impl owns and the widget pointer itself
    // lives in it.
    delete impl_;
}

bool FolderTree::Create(ChildWindow& host, int id) {
    auto* sub = static_cast<QMdiSubWindow*>(host.Widget());
    if (!sub || !sub->widget()) return false;
    QWidget* client = sub->widget();
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(impl_->widget);
    impl_->widget->setObjectName(QStringLiteral("tree%1").arg(id));
    return true;
}

// Drops the rows before the nodes they point to. Nothing is read from disk here: the top level
// stays empty until entries are added with a null parent, and Items from before the call must no
// longer be used.
void FolderTree::Initialize(const std::string& folder) {
    impl_->widget->clear();
    impl_->nodes.clear();
    root_ = folder;
}

void FolderTree::ExploreDirectory(const std::string& folder, Item parent, int) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    // Gathers the names first, so the directory is closed again before AddItem, which a derived
    // class may override, gets to run.
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir))
        if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
    closedir(dir);
    for (const std::string& name : names) {
        struct stat info {};
        Entry kind = Entry::Other;
        // stat follows symbolic links, so a link to a folder lists as a folder; when the call
        // fails, as for a dangling link, the entry stays Other.
        if (stat((folder + "/" + name).c_str(), &info) == 0) {
            if (S_ISDIR(info.st_mode)) kind = Entry::Folder;
            else if (S_ISREG(info.st_mode)) kind = Entry::File;
        }
        static_cast<void>(AddItem(parent, name, kind, 0));  // an entry left out is no failure
    }
}

FolderTree::Item FolderTree::AddItem(Item parent, const std::string& name, Entry entry, int data) {
    const int image = entry == Entry::Folder ? kFolderImage : entry == Entry::File ? kFileImage : kOtherImage;
    return InsertItem(parent, name, image, data, entry == Entry::Folder);
}

FolderTree::Item FolderTree::InsertItem(Item parent, const std::string& name, int image, int data, bool folder) {
    auto node = std::make_unique<Node>();
    node->name = name;
    node->image = image;
    node->data = data;
    node->folder = folder;
    node->parent = parent;
    auto* item = new QTreeWidgetItem;
    item->setText(0, QString::fromUtf8(DisplayText(name).c_str()));
    if (image >= 0 && image < static_cast<int>(impl_->icons.size())) item->setIcon(0, impl_->icons[image]);
    item->setData(0, kNodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(node.get())));
    // An unlisted folder has no child rows yet, so by default Qt would draw no expander for it.
    if (folder) item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    node->item = item;
    if (parent) {
        parent->item->addChild(item);
        parent->item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    } else {
        impl_->widget->addTopLevelItem(item);
    }
    Node* out = node.get();
    impl_->nodes.push_back(std::move(node));
    return out;
}

// Climbs from the item to the top, then joins the names in reverse. With root "/srv" and item b
// under a, the result is "/srv/a/b"; with root "/", the check on the last character keeps "etc"
// from becoming "//etc". A null item gives the root unchanged.
std::string FolderTree::GetFullPath(Item item) const {
    std::vector<const Node*> chain;
    for (const Node* n = item; n; n = n->parent) chain.push_back(n);
    std::string path = root_;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (path.empty() || path.back() != '/') path += '/';
        path += (*it)->name;
    }
    return path;
}

// This and the next three read through the item and need a non-null one; the Is functions take
// null and answer false.
const std::string& FolderTree::Name(Item item) const { return item->name; }
int FolderTree::ImageOf(Item item) const { return item->image; }
int FolderTree::DataOf(Item item) const { return item->data; }
FolderTree::Item FolderTree::Parent(Item item) const { return item->parent; }
bool FolderTree::IsFolder(Item item) const { return item && item->folder; }
bool FolderTree::IsListed(Item item) const { return item && item->listed; }
bool FolderTree::IsExpanded(Item item) const { return item && item->item->isExpanded(); }

std::vector<FolderTree::Item> FolderTree::Children(Item parent) const {
    std::vector<Item> out;
    const int n = parent ? parent->item->childCount() : impl_->widget->topLevelItemCount();
    for (int i = 0; i < n; ++i)
        out.push_back(NodeOf(parent ? parent->item->child(i) : impl_->widget->topLevelItem(i)));
    return out;
}

std::string FolderTree::DisplayText(const std::string& name) {
    std::string utf8;
    std::string checked;
    // Valid UTF-8 is what the system most likely wrote; anything else is
    // taken as the program's own Windows-1252.
    const QString decoded = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    // Qt puts a replacement character where bytes are not valid UTF-8, so converting back then
    // gives other bytes. A lone byte E9, for example, fails this test and is read as Windows-1252.
    if (decoded.toUtf8().toStdString() == name && !decoded.contains(QChar::ReplacementCharacter)) utf8 = name;
    else utf8 = Utf8FromCp1252(name);
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        // Testing single bytes is enough, because the bytes of a multi-byte UTF-8 character are
        // 0x80 or above. A line feed, 0x0A, splits into digits 0 and 10 and is shown as \x0A.
        if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

namespace {

// Takes the rows out and puts them back in the given order. The order must hold every child of the
// parent, since taking a row out does not delete it and one left out would belong to nobody.
void Reorder(QTreeWidget* widget, QTreeWidgetItem* parent, const std::vector<FolderTree::Node*>& order) {
    const bool expanded = parent && parent->isExpanded();
    std::vector<bool> open;
    // Qt forgets whether a row is open once it leaves the tree, so the states are saved here and
    // set again after the rows are back.
    for (FolderTree::Node* n : order) open.push_back(n->item->isExpanded());
    if (parent) static_cast<void>(parent->takeChildren());
    else
        while (widget->topLevelItemCount() > 0) widget->takeTopLevelItem(0);
    for (FolderTree::Node* n : order) {
        if (parent) parent->addChild(n->item);
        else widget->addTopLevelItem(n->item);
    }
    // Opening emits itemExpanded again, but a folder that was open is already marked as listed, so
    // the disk is not read.
    for (std::size_t i = 0; i < order.size(); ++i) order[i]->item->setExpanded(open[i]);
    if (parent) parent->setExpanded(expanded);
}

}  // namespace

void FolderTree::SortChildren(Item parent) {
    std::vector<Item> children = Children(parent);
    std::stable_sort(children.begin(), children.end(),
                     [](const Node* a, const Node* b) { return CompareNames(a->name, b->name) < 0; });
    Reorder(impl_->widget, parent ? parent->item : nullptr, children);
}

void FolderTree::SortChildren(Item parent, int (*compare)(int, int)) {
    std::vector<Item> children = Children(parent);
    std::stable_sort(children.begin(), children.end(),
                     [compare](const Node* a, const Node* b) { return compare(a->data, b->data) < 0; });
    Reorder(impl_->widget, parent ? parent->item : nullptr, children);
}

void FolderTree::SetRedraw(bool on) { impl_->widget->setUpdatesEnabled(on); }

void FolderTree::Toggle(Item item) {
    if (item) item->item->setExpanded(!item->item->isExpanded());
}

void FolderTree::Expand(Item item) {
    // The itemExpanded handler runs inside this call, so a folder opened for the first time has
    // been through its listing when it returns.
    if (item) item->item->setExpanded(true);
}

void FolderTree::Select(Item item) {
    if (item) impl_->widget->setCurrentItem(item->item);
}

FolderTree::Item FolderTree::Selected() const { return NodeOf(impl_->widget->currentItem()); }

FolderTree::Item FolderTree::HitTest(int x, int y) const { return NodeOf(impl_->widget->itemAt(x, y)); }

bool FolderTree::ItemPoint(Item item, int& x, int& y) const {
    if (!item) return false;
    const QRect r = impl_->widget->visualItemRect(item->item);
    if (!r.isValid()) return false;
    x = r.center().x();
    y = r.center().y();
    return true;
}

void* FolderTree::Widget() const { return impl_->widget; }

bool FolderTree::DoubleClick(Item item) {
    // Stays false if the handler fails, and the tree then reacts as if the handler had declined.
    bool handled = false;
    static_cast<void>(Guarded([&] { handled = OnDoubleClick(item); }));
    return handled;
}

bool FolderTree::PressReturn(Item item) {
    bool handled = false;
    static_cast<void>(Guarded([&] { handled = OnReturn(item); }));
    return handled;
}

void FolderTree::RightPress(Item item) { static_cast<void>(Guarded([&] { OnRightPress(item); })); }

// Works on the text alone: symbolic links are not followed. "/a/./b/../c/" pushes a, skips ".",
// pushes b, pops it at "..", pushes c and skips the empty step at the end, giving "/a/c". A
// relative folder is first put behind the current directory.
std::string CleanFolderPath(const std::string& folder) {
    std::string absolute = folder;
    if (absolute.empty() || absolute[0] != '/') {
        char* here = getcwd(nullptr, 0);
        absolute = std::string(here ? here : "") + "/" + absolute;
        free(here);
    }
    std::vector<std::string> steps;
    std::size_t start = 0;
    while (start <= absolute.size()) {
        std::size_t slash = absolute.find('/', start);
        if (slash == std::string::npos) slash = absolute.size();
        const std::string step = absolute.substr(start, slash - start);
        if (step == "..") {
            // At the root, ".." has nothing to remove and is dropped: "/../x" becomes "/x".
            if (!steps.empty()) steps.pop_back();
        } else if (!step.empty() && step != ".") {
            steps.push_back(step);
        }
        start = slash + 1;
    }
    std::string out;
    for (const std::string& s : steps) out += "/" + s;
    return out.empty() ? "/" : out;
}

int ChooseFolder(const std::string& start, std::string& folder) {
    folder.clear();
    if (PromptHook* hook = CurrentPromptHook()) {
        // The hook is asked before Qt is touched, so scripted runs need no application. Its answer
        // is returned as given; the folder is cleaned only for 1.
        const int answer = hook->ChooseFolder(start, folder);
        if (answer == 1) folder = CleanFolderPath(folder);
        return answer;
    }
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return 0;
    QFileDialog dialog(DialogOwnerWindow());
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    if (!start.empty()) dialog.setDirectory(QString::fromUtf8(start.c_str()));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return 0;
    folder = CleanFolderPath(dialog.selectedFiles().front().toUtf8().toStdString());
    return 1;
}

}  // namespace platform
