/*
 * Ties the life of the program and its windows to Qt's event loop. An event filter on the
 * application object turns presses into InputMessages and offers them to PreTranslateMessage,
 * while changes of application state go to the main window. Destroyed windows are not deleted on
 * the spot: Retire collects them, and Reap deletes them from a zero timer or at fixed points
 * around start-up and the loop. Those timers look the application up through the instance pointer,
 * so one that fires late finds null.
 */
#include "platform/application.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <exception>
#include <memory>

#include "platform/guard.h"
#include "platform/text_codec.h"
#include "platform/windows.h"

namespace platform {
namespace {

Application* gInstance = nullptr;
bool gManualClock = false;

// The last net: an exception that a handler of Qt's own let through.
class GuardedQApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        bool result = false;
        Guarded([&] { result = QApplication::notify(receiver, event); });
        return result;
    }
};

// Carries two memories between events: the last event with its widget, to offer a climbing press
// once, and the last override query with its answer, to offer a key once.
class PressFilter : public QObject {
public:
    explicit PressFilter(Application* app) : app_(app) {}
    std::function<bool(const InputMessage&)> offer;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A filter on the application sees the events of windows and other objects too; only a
        // widget's press counts.
        if (!watched->isWidgetType()) return false;
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::MouseButtonPress &&
            type != QEvent::ShortcutOverride)
            return false;
        // A press not taken by its widget travels on to the parents; the
        // program sees it once, at the first.
        auto* widget = static_cast<QWidget*>(watched);
        // The event is compared by address and never read through last_. The same address at the
        // same widget counts as a new press. A key ignored by a field and passed to its bar, then
        // its window, is offered at the field only.
        if (event == last_ && lastWidget_ && lastWidget_ != widget && widget->isAncestorOf(lastWidget_)) {
            lastWidget_ = widget;
            return false;
        }
        last_ = event;
        lastWidget_ = widget;
        InputMessage message;
        message.widget = watched;
        if (type == QEvent::MouseButtonPress) {
            message.kind = InputMessage::Kind::MousePress;
            message.button = static_cast<int>(static_cast<QMouseEvent*>(event)->button());
            return offer(message);
        }
        message.kind = InputMessage::Kind::KeyPress;
        message.key = static_cast<QKeyEvent*>(event)->key();
        // Accelerators are tried (through the override query) before the key
        // press is delivered: the program sees the key at the query, and a
        // key it takes reaches neither the accelerators nor the widget.
        if (type == QEvent::ShortcutOverride) {
            pendingKey_ = message.key;
            pendingConsumed_ = offer(message);
            if (pendingConsumed_) event->accept();
            return pendingConsumed_;
        }
        // The key press that follows a query gets the stored answer instead of a second offer. Say
        // Delete was refused at the query: this press returns false and clears pendingKey_, so a
        // later Delete that comes without a query is offered afresh.
        if (pendingKey_ == message.key) {
            pendingKey_ = 0;
            return pendingConsumed_;
        }
        return offer(message);
    }

private:
    Application* app_;
    const QEvent* last_ = nullptr;
    QPointer<QWidget> lastWidget_;
    int pendingKey_ = 0;
    bool pendingConsumed_ = false;
};

}  // namespace

struct Application::Impl {
    std::unique_ptr<QApplication> owned;
    std::unique_ptr<PressFilter> filter;
    std::vector<MainWindow*> retiredMains;
    std::vector<ChildWindow*> retiredChildren;
    bool reapQueued = false;
    QMetaObject::Connection stateConnection;
};

struct ApplicationAccess {
    static bool Offer(Application& app, const InputMessage& message) { return app.Offer(message); }
};

Application::Application(int& argc, char** argv) : impl_(new Impl) {
    gInstance = this;
    // Qt strips the options it knows from argc and argv, so when the QApplication is made here the
    // lists below hold only what is left. It also keeps the reference to argc, which must stay
    // valid as long as it does.
    if (!QCoreApplication::instance()) impl_->owned = std::make_unique<GuardedQApplication>(argc, argv);
    for (int i = 1; i < argc; ++i) {
        arguments_.push_back(Cp1252FromUtf8(argv[i]));
        nativeArguments_.emplace_back(argv[i]);
    }
    impl_->filter = std::make_unique<PressFilter>(this);
    // Set before the filter is installed, because eventFilter calls offer without testing it.
    impl_->filter->offer = [this](const InputMessage& m) { return Offer(m); };
    qApp->installEventFilter(impl_->filter.get());
    active_ = QGuiApplication::applicationState() == Qt::ApplicationActive;
    // The connection has no context object that would end it with this Application, so it is kept
    // for the destructor to cut.
    impl_->stateConnection = QObject::connect(
        qApp, &QGuiApplication::applicationStateChanged,
        [this](Qt::ApplicationState state) { ActivationChanged(state == Qt::ApplicationActive); });
}

Application::~Application() {
    DestroyWindows();
    QObject::disconnect(impl_->stateConnection);
    qApp->removeEventFilter(impl_->filter.get());
    impl_->filter.reset();
    if (gInstance == this) gInstance = nullptr;
    // Moved out so that it survives the deletion of impl_ and goes last; it is null when the
    // QApplication was made elsewhere, which then stays.
    std::unique_ptr<QApplication> owned = std::move(impl_->owned);
    delete impl_;
    impl_ = nullptr;
    owned.reset();
}

Application* Application::Instance() { return gInstance; }

void Application::SetManualClock(bool manual) { gManualClock = manual; }
bool Application::ManualClock() { return gManualClock; }

bool Application::IsActive() const { return active_; }

int Application::Run() {
    if (!Start()) {
        DestroyWindows();
        return 1;
    }
    Loop();
    return Finish();
}

bool Application::Start() {
    bool started = false;
    if (!Guarded([&] { started = InitInstance(); })) started = false;
    Reap();
    return started;
}

void Application::Loop() {
    Reap();
    // The loop is entered only with a live main window: the exit call in Retire does nothing
    // before exec has started, so a window lost during start-up could not end it.
    if (main_ && !main_->IsDestroyed()) QApplication::exec();
    Reap();
}

int Application::Finish() {
    int code = 0;
    // A throwing ExitInstance leaves code at 0, which would read as success, so it becomes 1.
    if (!Guarded([&] { code = ExitInstance(); }) && code == 0) code = 1;
    return code;
}

bool Application::Offer(const InputMessage& message) {
    bool consumed = false;
    Guarded([&] { consumed = PreTranslateMessage(message); });
    return consumed;
}

void Application::ActivationChanged(bool active) {
    // Several Qt states count as inactive, so going from inactive to hidden arrives here as false
    // twice and is told once.
    if (active == active_) return;
    active_ = active;
    if (main_ && !main_->IsDestroyed()) {
        MainWindow* main = main_;
        Guarded([&] { main->OnActivateApp(active); });
    }
}

void Application::OnIdle() {
    if (main_ && !main_->IsDestroyed()) main_->UpdateButtons();
}

void Application::IdlePass() {
    Guarded([&] { OnIdle(); });
}

bool Application::RunCommand(std::uint32_t id, bool filtered) {
    bool ran = false;
    Guarded([&] { ran = CommandRouter::ForActiveWindow(filtered).DoIfEnabled(id); });
    // Runs even when the command was disabled or threw, so the buttons are refreshed either way.
    IdlePass();
    return ran;
}

void Application::PostCommand(std::uint32_t id) {
    QTimer::singleShot(0, qApp, [id] {
        if (Application* app = Application::Instance()) app->RunCommand(id, false);
    });
}

void Application::Retire(MainWindow* window) {
    if (main_ == window) main_ = nullptr;
    impl_->retiredMains.push_back(window);
    // Ends the loop with the main window; the deletion waits, since the window may still be
    // running the code that led here.
    if (QApplication::instance()) QCoreApplication::exit(0);
    if (!impl_->reapQueued) {
        impl_->reapQueued = true;
        QTimer::singleShot(0, qApp, [] {
            if (Application* app = Application::Instance()) app->Reap();
        });
    }
}

void Application::Retire(ChildWindow* window) {
    impl_->retiredChildren.push_back(window);
    if (!impl_->reapQueued) {
        impl_->reapQueued = true;
        QTimer::singleShot(0, qApp, [] {
            if (Application* app = Application::Instance()) app->Reap();
        });
    }
}

void Application::Reap() {
    // Cleared first, so that a window retired during the deletions can queue a new pass.
    impl_->reapQueued = false;
    while (!impl_->retiredChildren.empty() || !impl_->retiredMains.empty()) {
        std::vector<ChildWindow*> children;
        // Swapped out because a destructor may retire further windows: they land in the emptied
        // member list, not in the one being walked, and the outer loop takes them in its next
        // round.
        children.swap(impl_->retiredChildren);
        for (ChildWindow* child : children) delete child;
        std::vector<MainWindow*> mains;
        mains.swap(impl_->retiredMains);
        for (MainWindow* main : mains) delete main;
    }
}

void Application::DestroyWindows() {
    if (main_ && !main_->IsDestroyed()) main_->Destroy();
    Reap();
}

}  // namespace platform
