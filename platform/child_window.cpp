#include <algorithm>

#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QWidget>

#include "platform/application.h"
#include "platform/guard.h"
#include "platform/windows_internal.h"

namespace platform {

using namespace window_parts;


ChildWindow::ChildWindow(MainWindow& main) : impl_(std::make_unique<Impl>()), main_(main) {}

ChildWindow::~ChildWindow() {
    main_.ChildGone(this);
    if (impl_->widget) {
        impl_->widget->onClose = nullptr;
        impl_->widget->onGeometry = nullptr;
        // The area activates another window when one goes, even one that
        // was never active: the active window stays so.
        ChildWindow* active = main_.ActiveChild();
        // A view's surface that fills the window belongs to the view: it
        // leaves with its owner, never with the frame.
        if (QWidget* client = impl_->widget->widget(); client && client->property("quilletSurface").toBool())
            impl_->widget->setWidget(nullptr);
        delete impl_->widget;
        if (active && !active->IsDestroyed() && main_.ActiveChild() != active) active->Activate();
    }
}

namespace {
QSize gNewClientSize;
}  // namespace

void SetNewChildClientSize(int width, int height) {
    gNewClientSize = width > 0 && height > 0 ? QSize(width, height) : QSize();
}

bool ChildWindow::Create(const std::string& classGuid, std::uint32_t menuId,
                         const std::string& title) {
    if (!main_.impl_->area) return false;
    classGuid_ = classGuid;
    menuId_ = menuId;
    impl_->widget = new ChildWidget;
    impl_->widget->setAttribute(Qt::WA_DeleteOnClose, false);
    impl_->widget->setWidget(new QWidget);
    impl_->widget->onClose = [this] { RequestClose(); };
    impl_->widget->onGeometry = [this] {
        if (!impl_->widget->isMinimized() && !impl_->widget->isMaximized())
            impl_->normal = impl_->widget->geometry();
    };
    main_.impl_->children.push_back(this);
    QMdiArea* area = main_.impl_->area;
    area->addSubWindow(impl_->widget);
    // A new window takes the default place of a document window: three
    // quarters of the area, each one a caption lower and to the right of
    // the one before. A window brought back from the workspace is placed
    // again by its record.
    const QSize room = area->viewport()->size();
    if (room.width() > 0 && room.height() > 0) {
        const int step = impl_->widget->style()->pixelMetric(QStyle::PM_TitleBarHeight) + 4;
        const int n = static_cast<int>(main_.impl_->children.size() - 1) % 8;
        impl_->widget->setGeometry(n * step, n * step, std::max(room.width() * 3 / 4, 160),
                                   std::max(room.height() * 3 / 4, 120));
    }
    if (gNewClientSize.isValid()) {
        if (QLayout* layout = impl_->widget->layout()) layout->activate();
        const QSize frame = impl_->widget->size() - impl_->widget->widget()->size();
        impl_->widget->resize(frame + gNewClientSize);
        if (QLayout* layout = impl_->widget->layout()) layout->activate();
    }
    SetTitle(title);
    return true;
}

void* ChildWindow::Widget() const { return impl_->widget; }

void ChildWindow::Show(int showState) { ShowIn(impl_->widget, showState); }

int ChildWindow::GetShowState() const { return ShowStateOf(impl_->widget); }

bool ChildWindow::IsShown() const { return impl_->widget && !impl_->widget->isHidden(); }

void ChildWindow::Hide() {
    if (impl_->widget) impl_->widget->hide();
}

void ChildWindow::Activate() {
    if (impl_->widget && main_.impl_->area) main_.impl_->area->setActiveSubWindow(impl_->widget);
}

bool ChildWindow::IsActive() const { return main_.ActiveChild() == this; }

void ChildWindow::SetTitle(const std::string& title) {
    if (impl_->widget) impl_->widget->setWindowTitle(ToQt(title));
}

std::string ChildWindow::Title() const {
    return impl_->widget ? FromQt(impl_->widget->windowTitle()) : std::string();
}

WindowRect ChildWindow::NormalRect() const { return FromQRect(impl_->normal); }

WindowRect ChildWindow::ScreenRect() const {
    if (!impl_->widget) return {};
    const QRect frame = impl_->widget->frameGeometry();
    QWidget* parent = impl_->widget->parentWidget();
    const QPoint origin = parent ? parent->mapToGlobal(frame.topLeft()) : frame.topLeft();
    return FromQRect(QRect(origin, frame.size()));
}

void ChildWindow::SetPlacement(const WindowRect& normal, int showState) {
    if (!impl_->widget) return;
    const QRect rect(normal.left, normal.top, normal.right - normal.left, normal.bottom - normal.top);
    // Qt keeps the restore rectangle of a minimised or maximised subwindow
    // itself: it is set by placing the window while it is normal.
    if (impl_->widget->isMinimized() || impl_->widget->isMaximized()) impl_->widget->showNormal();
    impl_->widget->setGeometry(rect);
    impl_->normal = rect;
    ShowIn(impl_->widget, showState);
}

bool ChildWindow::RequestClose() {
    if (destroyed_) return true;
    Guarded([&] { OnClose(); });
    return destroyed_;
}

void ChildWindow::Destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    if (impl_->widget) impl_->widget->hide();
    main_.ChildGone(this);
    Guarded([&] { OnDestroy(); });
    if (Application* app = Application::Instance()) app->Retire(this);
}

}  // namespace platform
