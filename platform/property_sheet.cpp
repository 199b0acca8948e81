// The sheet on a QDialog: a QTabWidget whose tabs are empty hosts until a
// page's dialog window is placed in one, and a button box with OK and
// Cancel.
#include "platform/property_sheet.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/dialog.h"
#include "platform/dialog_internal.h"
#include "platform/text_codec.h"

namespace platform {

namespace {

SheetRunHook* gSheetHook = nullptr;

QString ToQ(const std::string& cp1252) { return QString::fromStdString(Utf8FromCp1252(cp1252)); }

}  // namespace

// The window-side state of a sheet. While the window exists, hosts and placed run parallel to
// titles_, one entry for each page; Destroy empties both.
struct PropertySheet::Impl {
    // Goes null by itself if Qt deletes the dialog, which is why HasWindow asks this pointer and
    // no separate flag.
    QPointer<QDialog> window;
    QTabWidget* tabs = nullptr;
    std::vector<QWidget*> hosts;
    // Not owned; an entry is null until PlacePage succeeds for that page, and the dialog must
    // outlive its stay here.
    std::vector<Dialog*> placed;
    // Points at RunModal's local loop while that loop runs; null otherwise, also during a run
    // answered by the hook.
    QEventLoop* loop = nullptr;
    // Set while the program itself changes the tab, so that only the
    // user's moves reach the listener.
    bool selecting = false;
    int current = -1;
};

PropertySheet::PropertySheet(std::string caption, std::vector<std::string> titles,
                             PropertySheetListener& listener)
    : caption_(std::move(caption)), titles_(std::move(titles)), listener_(listener),
      impl_(std::make_unique<Impl>()) {}

PropertySheet::~PropertySheet() { Destroy(); }

std::string PropertySheet::PageTitle(int index) const {
    return index >= 0 && index < PageCount() ? titles_[static_cast<std::size_t>(index)] : std::string();
}

bool PropertySheet::HasWindow() const { return !impl_->window.isNull(); }

// Does nothing when the window already exists, so RunModal and RenderPng can call it freely. The
// listener is called for page 0 as the last step, when tabs and hosts are ready, so it can call
// PlacePage from there.
bool PropertySheet::Create() {
    if (HasWindow()) return true;
    auto* window = new QDialog(nullptr);
    QFont font("Liberation Sans");
    font.setPointSize(8);
    window->setFont(font);
    window->setWindowTitle(ToQ(caption_));
    auto* layout = new QVBoxLayout(window);
    impl_->tabs = new QTabWidget(window);
    impl_->hosts.clear();
    impl_->placed.assign(titles_.size(), nullptr);
    impl_->selecting = true;
    for (const std::string& title : titles_) {
        auto* host = new QWidget(impl_->tabs);
        impl_->hosts.push_back(host);
        impl_->tabs->addTab(host, ToQ(title));
    }
    impl_->selecting = false;
    layout->addWidget(impl_->tabs);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, window);
    layout->addWidget(buttons);
    impl_->window = window;
    QObject::connect(buttons, &QDialogButtonBox::accepted, window, [this] { UserOk(); });
    QObject::connect(buttons, &QDialogButtonBox::rejected, window, [this] { UserCancel(); });
    // Connected after the tabs are added, because adding the first tab already changes the current
    // index. From here on, both a click and UserSelectPage reach the listener through this one
    // path.
    QObject::connect(impl_->tabs, &QTabWidget::currentChanged, window, [this](int index) {
        if (impl_->selecting) return;
        const int from = impl_->current;
        impl_->current = index;
        listener_.OnSheetPageChange(*this, from, index);
    });
    impl_->current = titles_.empty() ? -1 : 0;
    if (!titles_.empty()) listener_.OnSheetPageChange(*this, -1, 0);
    // Asks again because the listener may have destroyed the window during the call above.
    return HasWindow();
}

// May be called during a modal run: the loop is told to exit first, and RunModal then returns
// result_, which is still Cancel unless End set it.
void PropertySheet::Destroy() {
    if (impl_->loop) impl_->loop->exit(kDialogCancel);
    QDialog* window = impl_->window.data();
    impl_->window = nullptr;
    impl_->tabs = nullptr;
    impl_->hosts.clear();
    impl_->placed.clear();
    impl_->current = -1;
    // Deletion waits for the event loop, since this call may come from inside one of the window's
    // own signals.
    if (window) window->deleteLater();
}

bool PropertySheet::PlacePage(int index, Dialog& dialog) {
    if (!HasWindow() || index < 0 || index >= PageCount()) return false;
    QWidget* host = impl_->hosts[static_cast<std::size_t>(index)];
    // The host has to be set before Create, which builds the page's window inside it. If Create
    // fails, the page's placed entry is left as it was.
    SetDialogHost(dialog, host);
    if (!dialog.Create()) return false;
    impl_->placed[static_cast<std::size_t>(index)] = &dialog;
    if (QWidget* page = DialogWidget(dialog)) {
        // The tab grows to the largest page placed so far.
        host->setMinimumSize(host->minimumSize().expandedTo(page->size()));
        page->show();
    }
    return true;
}

int PropertySheet::CurrentPage() const { return HasWindow() ? impl_->current : -1; }

Dialog* PropertySheet::PageDialog(int index) const {
    if (index < 0 || index >= static_cast<int>(impl_->placed.size())) return nullptr;
    Dialog* dialog = impl_->placed[static_cast<std::size_t>(index)];
    // A placed dialog whose own window has gone is reported as null, just like a page that was
    // never placed.
    return dialog && dialog->HasWindow() ? dialog : nullptr;
}

std::uint32_t PropertySheet::PageId(int index) const {
    return index >= 0 && index < static_cast<int>(pageIds_.size()) ? pageIds_[static_cast<std::size_t>(index)] : 0;
}

bool PropertySheet::UserSelectPage(int index) {
    if (!HasWindow() || index < 0 || index >= PageCount()) return false;
    // The current page counts as success, but the listener hears nothing.
    if (index == impl_->current) return true;
    impl_->tabs->setCurrentIndex(index);
    return true;
}

void PropertySheet::UserOk() {
    if (!HasWindow()) return;
    // The listener can refuse by returning false, which keeps the sheet open. It is asked even
    // outside a modal run, where End then has no effect.
    if (listener_.OnSheetOk(*this)) End(kDialogOk);
}

void PropertySheet::UserCancel() { End(kDialogCancel); }

// A nested call returns Cancel at once and leaves the running sheet's result alone. The result is
// preset to Cancel, so a run that finishes without End reports that.
int PropertySheet::RunModal() {
    if (inModalRun_) return kDialogCancel;
    result_ = kDialogCancel;
    ended_ = false;
    if (!Create()) return kDialogCancel;
    // Set only after Create, so an End called by the listener while the window is being built is
    // ignored.
    inModalRun_ = true;
    if (gSheetHook) {
        impl_->window->show();
        QApplication::processEvents();
        // Processing events may have destroyed the window, so it is checked again before the hook
        // gets the sheet.
        if (HasWindow()) gSheetHook->RunModal(*this);
    } else if (HasWindow()) {
        // The loop is also the context object of the connection below, so that connection ends
        // with this run and does not pile up over repeated runs.
        QEventLoop loop;
        impl_->loop = &loop;
        impl_->window->setWindowModality(Qt::ApplicationModal);
        // Closing the window by its frame is Cancel.
        QObject::connect(impl_->window.data(), &QDialog::rejected, &loop, [this] { End(kDialogCancel); });
        impl_->window->show();
        loop.exec();
        impl_->loop = nullptr;
    }
    inModalRun_ = false;
    return result_;
}

// Records the result and asks the loop to exit; the window stays. If called more than once in a
// run, the last result wins.
void PropertySheet::End(int result) {
    if (!inModalRun_) return;
    result_ = result;
    ended_ = true;
    if (impl_->loop) impl_->loop->exit(result);
}

bool PropertySheet::RenderPng(const std::string& path) {
    if (!Create()) return false;
    impl_->window->ensurePolished();
    impl_->window->adjustSize();
    QImage image(impl_->window->size(), QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so it is filled before the window is drawn over it.
    image.fill(Qt::white);
    impl_->window->render(&image);
    return image.save(QString::fromStdString(path), "PNG");
}

void InstallSheetRunHook(SheetRunHook* hook) { gSheetHook = hook; }
SheetRunHook* CurrentSheetRunHook() { return gSheetHook; }

}  // namespace platform
