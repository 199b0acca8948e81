/*
 * Keeps a window's picture in an image that outlives each paint, and turns Qt's input events into
 * the program's own records. Drawing requests gather in a must-redraw and a must-blit region; a
 * paint has the painter fill the first into the image, then copies the exposed and changed parts
 * to the widget. Mouse, wheel and focus events reach the WindowEvents receiver at once, while keys
 * wait in a queue that a posted flush empties. The receiver is looked up again for each call,
 * since it may be null or replaced between calls.
 */
#include "platform/window_surface.h"

#include "platform/guard.h"

#include <QCursor>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <climits>

#include "platform/qt_internal.h"
#include "platform/surface_impl.h"
#include "platform/text_codec.h"

namespace platform {

namespace {

// The key codes the program handles that are not text; 0 for the others.
// Control+letter types the control characters 1 to 26 (Control+H is
// Backspace), Control+Break is 3, Clear is 27 as Escape.
std::uint32_t KeyCode(int key, std::uint16_t modifiers) {
    // Named keys are matched before the letters and whatever the modifiers, so Control with an
    // arrow still gives the arrow's code and the record's modifiers tell the two apart.
    switch (key) {
    case Qt::Key_Left: return kKeyLeft;
    case Qt::Key_Right: return kKeyRight;
    case Qt::Key_Up: return kKeyUp;
    case Qt::Key_Down: return kKeyDown;
    case Qt::Key_Backspace: return kKeyBackspace;
    case Qt::Key_Delete: return kKeyDelete;
    case Qt::Key_Return:
    case Qt::Key_Enter: return kKeyReturn;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return kKeyTab;
    case Qt::Key_Escape:
    case Qt::Key_Clear: return kKeyEscape;
    case Qt::Key_Home: return kKeyHome;
    case Qt::Key_End: return kKeyEnd;
    case Qt::Key_PageUp: return kKeyPageUp;
    case Qt::Key_PageDown: return kKeyPageDown;
    case Qt::Key_Pause:
    case Qt::Key_Cancel: return (modifiers & kModifierControl) ? 3 : 0;
    default: break;
    }
    // Control+C gives C - A + 1 = 3, the same code as Control+Break. With Alt held as well the
    // result is 0, and keyPressEvent then drops the letter.
    if ((modifiers & kModifierControl) && !(modifiers & kModifierAlt) && key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<std::uint32_t>(key - Qt::Key_A + 1);
    return 0;
}

// Keys that are plain text and may join a batch of typed characters.
bool IsPlainCharacter(const EventRecord& record) {
    // The arrow codes, 28 to 31, already fail the lower bound, but Delete's code needs its own
    // test.
    return record.message > 31 && record.message <= 0xFF && record.message != kKeyDelete &&
           !(record.modifiers & (kModifierControl | kModifierAlt));
}

} // namespace

// Stores the position, buttons and modifiers in the shared input state before building the record,
// so a handler that reads the state agrees with the event it was given. The right-button flag goes
// into the record alone and comes from the button that caused the event, so a plain move doesn't
// carry it even while that button is held.
EventRecord MouseRecordOf(const QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    InputState state = CurrentInput();
    state.h = ClampToShort(p.x());
    state.v = ClampToShort(p.y());
    state.primaryDown = (event->buttons() & Qt::LeftButton) != 0;
    state.secondaryDown = (event->buttons() & Qt::RightButton) != 0;
    state.modifiers = KeyModifiersOf(event->modifiers());
    SetInputState(state);
    EventRecord record;
    record.h = state.h;
    record.v = state.v;
    record.modifiers = state.modifiers;
    if (event->button() == Qt::RightButton) record.modifiers |= kModifierRightButton;
    return record;
}

// The widget behind a surface. It holds the timers and the press state, and reaches the canvas,
// the key queue and the receiver through its owner, which must outlive it.
struct WindowSurface::Window : QWidget {
    explicit Window(WindowSurface* owner) : owner_(owner) {
        // The paint copies canvas pixels over what it shows, so Qt need not erase the background
        // first, which would flicker.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_InputMethodEnabled);
        setFocusPolicy(Qt::StrongFocus);
        // Without tracking, Qt sends moves only while a button is down, and the cursor could not
        // follow the pointer.
        setMouseTracking(true);
        track_.setInterval(kTrackTickMilliseconds);
        QObject::connect(&track_, &QTimer::timeout, [this] {
            if (WindowEvents* e = owner_->Events()) Guarded([&] { e->TrackTick(owner_); });
        });
        QObject::connect(&idle_, &QTimer::timeout, [this] {
            if (WindowEvents* e = owner_->Events()) Guarded([&] { e->IdleTick(owner_); });
        });
    }
    void paintEvent(QPaintEvent* event) override {
        Region exposed;
        Q(exposed) = event->region();
        owner_->Paint(exposed);
    }

    EventRecord MouseRecord(QMouseEvent* event) { return MouseRecordOf(event); }
    void Press(QMouseEvent* event) {
        // Made before the button test, so that even a press of another button updates the input
        // state.
        const EventRecord record = MouseRecord(event);
        if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) return;
        if (WindowEvents* e = owner_->Events()) Guarded([&] { e->MouseActivate(owner_, record); });
        // Set before MouseDown goes out, so that a handler calling ReleaseMouse gets its MouseUp
        // and stops the timer.
        held_ = true;
        track_.start();
        if (WindowEvents* e = owner_->Events()) Guarded([&] { e->MouseDown(owner_, record); });
    }
    void mousePressEvent(QMouseEvent* event) override { Press(event); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { Press(event); }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (CurrentCursor() == kCursorHidden) SetCursor(kCursorNone);
        const EventRecord record = MouseRecord(event);
        if (WindowEvents* e = owner_->Events()) Guarded([&] { e->MouseMoved(owner_, record); });
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        const EventRecord record = MouseRecord(event);
        // At a release, buttons() no longer holds the button let go. With left and right both
        // down, letting go of left still shows right and sends nothing; letting go of right then
        // sends the one MouseUp.
        if (event->buttons() & (Qt::LeftButton | Qt::RightButton)) return;
        Release(record);
    }
    // The single end of a hold, reached from a button release, a lost grab, a deactivation or
    // ReleaseMouse. Clearing held_ before the callback means that a second cause arriving during
    // MouseUp, or after it, does nothing.
    void Release(const EventRecord& record) {
        if (!held_) return;
        held_ = false;
        track_.stop();
        InputState state = CurrentInput();
        state.primaryDown = state.secondaryDown = false;
        SetInputState(state);
        if (WindowEvents* e = owner_->Events()) Guarded([&] { e->MouseUp(owner_, record); });
    }
    // There is no mouse event to read here, so the record takes the last position and modifiers
    // from the input state.
    void LoseMouse() {
        EventRecord record;
        record.h = CurrentInput().h;
        record.v = CurrentInput().v;
        record.modifiers = CurrentInput().modifiers;
        Release(record);
    }
    bool event(QEvent* event) override {
        if (event->type() == QEvent::UngrabMouse) LoseMouse();
        // This runs before QWidget::event passes the key on to the handlers that call
        // SetModifierKeys, so ModifiersChanged receives the new modifiers as its argument ahead of
        // that update.
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) NoteModifierKey(event);
        return QWidget::event(event);
    }
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::ActivationChange && !isActiveWindow()) LoseMouse();
        QWidget::changeEvent(event);
    }
    void SendKey(std::uint32_t code, std::uint16_t modifiers) {
        EventRecord record;
        record.message = code;
        record.h = CurrentInput().h;
        record.v = CurrentInput().v;
        record.modifiers = modifiers;
        owner_->QueueKey(record);
    }
    void SendText(const QString& text, std::uint16_t modifiers) {
        // One record per Windows-1252 byte. The cast keeps é at 0xE9 (233); as a signed char it
        // would widen to a huge value and no longer count as a plain character.
        for (const char c : Cp1252FromUtf8(text.toStdString()))
            SendKey(static_cast<unsigned char>(c), modifiers);
    }
    void keyPressEvent(QKeyEvent* event) override {
        const std::uint16_t modifiers = KeyModifiersOf(event->modifiers());
        SetModifierKeys(modifiers);
        if (const std::uint32_t code = KeyCode(event->key(), modifiers)) {
            SendKey(code, modifiers);
            return;
        }
        if (event->text().isEmpty()) return;
        // With Control or Alt only the blank is typed (Control+Space, the
        // non-breaking space); the other keys are commands or nothing.
        if (modifiers & (kModifierControl | kModifierAlt)) {
            if (event->key() == Qt::Key_Space) SendKey(' ', modifiers);
            return;
        }
        SendText(event->text(), modifiers);
    }
    // Tab and Shift+Tab are the page's keys (indent, a tab character),
    // never a move of the focus to the next widget.
    bool focusNextPrevChild(bool) override { return false; }
    void keyReleaseEvent(QKeyEvent* event) override {
        SetModifierKeys(KeyModifiersOf(event->modifiers()));
    }
    // Dead keys and compose sequences arrive here, already composed.
    void inputMethodEvent(QInputMethodEvent* event) override {
        // Modifiers are passed as 0, so composed text can join a typed batch whatever keys helped
        // to compose it.
        if (!event->commitString().isEmpty()) SendText(event->commitString(), 0);
        event->accept();
    }
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override {
        if (query == Qt::ImEnabled) return true;
        return QWidget::inputMethodQuery(query);
    }
    void wheelEvent(QWheelEvent* event) override {
        QPoint delta = event->pixelDelta();
        // A notch is 120 units, so 120 * 48 / 120 = 48 pixels and half a notch gives 24. Turning
        // the wheel down gives -48, which the negation below reports as +48, showing what lies
        // below.
        if (delta.isNull()) delta = event->angleDelta() * 48 / 120; // three 16-pixel lines a notch
        if (WindowEvents* e = owner_->Events()) Guarded([&] { e->Wheel(owner_, -delta.x(), -delta.y()); });
        event->accept();
    }
    void focusInEvent(QFocusEvent* event) override {
        focusByClick_ = event->reason() == Qt::MouseFocusReason;
        if (WindowEvents* e = owner_->Events()) Guarded([&] { e->FocusChanged(owner_, true); });
    }
    void focusOutEvent(QFocusEvent*) override {
        if (WindowEvents* e = owner_->Events()) Guarded([&] { e->FocusChanged(owner_, false); });
    }
    // Drags: platform/window_drop.cpp.
    void dragEnterEvent(QDragEnterEvent* event) override { owner_->DragEvent(event); }
    void dragMoveEvent(QDragMoveEvent* event) override { owner_->DragEvent(event); }
    void dragLeaveEvent(QDragLeaveEvent* event) override { owner_->DragEvent(event); }
    void dropEvent(QDropEvent* event) override { owner_->DragEvent(event); }

    void resizeEvent(QResizeEvent* event) override {
        // A fixed window gets its canvas size from the constructor or Resize, not from Qt's resize
        // events.
        if (!resizable_) return;
        // The canvas changes first, so that the Resized handler already finds it at the new size.
        owner_->ResizeCanvas(event->size().width(), event->size().height());
        if (WindowEvents* e = owner_->Events()) Guarded([&] { e->Resized(owner_, event->size().width(), event->size().height()); });
    }

    void NoteModifierKey(QEvent* event) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Shift && key->key() != Qt::Key_Control && key->key() != Qt::Key_Alt) return;
        const std::uint16_t modifiers = KeyModifiersOf(key->modifiers());
        if (WindowEvents* e = owner_->Events()) Guarded([&] { e->ModifiersChanged(owner_, modifiers); });
    }

    WindowSurface* owner_;
    QTimer track_;
    QTimer idle_;
    bool held_ = false;
    bool resizable_ = false;
    bool focusByClick_ = false;
};

// The canvas starts white and wholly invalid, so the first paint asks the painter for all of it.
WindowSurface::WindowSurface(int width, int height, WindowPainter* painter)
    : window_(std::make_unique<Window>(this)), painter_(painter) {
    impl_->image = QImage(width, height, QImage::Format_RGB32);
    impl_->image.fill(0xFFFFFFFFu);
    window_->setFixedSize(width, height);
    InvalidateAll();
}

// The order matters: the drop receiver is told while the window still exists, with the pointer
// already cleared so that it is not told again. The canvas painter ends before the widget and the
// image go.
WindowSurface::~WindowSurface() {
    if (DropEvents* events = dropEvents_) {
        dropEvents_ = nullptr;
        events->WindowGone(this);
    }
    cover_.reset();
    impl_->EndPainter();
    window_.reset();
    bars_.reset();  // the frame widget held the canvas: it goes after it
}

void WindowSurface::Show() {
    window_->show();
}

void WindowSurface::Invalidate(const Region& region) {
    mustRedraw_.Combine(mustRedraw_, region, RegionOp::Union);
    // During a paint the region is just recorded, and stays in must-redraw for a later paint.
    if (!painting_) window_->update(Q(region));
}

void WindowSurface::InvalidateAll() {
    Invalidate(Region(Rect{0, 0, Width(), Height()}));
}

void WindowSurface::PixelsChanged(const Rect& rect) {
    if (painting_) return; // the paint shows everything it draws
    // These pixels are already right in the canvas, so they need copying to the screen but no call
    // to the painter.
    mustBlit_.UniteRect(rect);
    window_->update(ToQRect(rect));
}

void WindowSurface::PixelsScrolled(const Rect& rect, int dx, int dy) {
    // What was waiting to be redrawn inside the moved area moves with it.
    Region area(rect), inside, moved;
    // Only the part inside the scrolled area moves. With an area of rows 0 to 100 and rows 90 to
    // 100 waiting, dy = -20 makes rows 70 to 80 wait instead; whatever leaves the area is clipped
    // off.
    inside.Combine(mustRedraw_, area, RegionOp::Intersect);
    moved = inside;
    moved.Offset(dx, dy);
    moved.Combine(moved, area, RegionOp::Intersect);
    // Subtract before adding, because the two may overlap: with dy = -5, rows 90 to 100 become 85
    // to 95, and the other order would lose 90 to 95.
    mustRedraw_.Combine(mustRedraw_, inside, RegionOp::Difference);
    mustRedraw_.Combine(mustRedraw_, moved, RegionOp::Union);
}

bool WindowSurface::ScreenOffset(int* x, int* y) const {
    const QPoint p = window_->mapToGlobal(QPoint(0, 0));
    *x = p.x();
    *y = p.y();
    return true;
}

bool WindowSurface::CursorPosition(int* x, int* y) const {
    const QPoint p = window_->mapFromGlobal(QCursor::pos());
    *x = p.x();
    *y = p.y();
    return true;
}

void WindowSurface::SetUpdatesEnabled(bool enabled) {
    window_->setUpdatesEnabled(enabled);
}
bool WindowSurface::UpdatesEnabled() const {
    return window_->updatesEnabled();
}
void* WindowSurface::Widget() const {
    return window_.get();
}

void WindowSurface::SetResizable(bool resizable) {
    window_->resizable_ = resizable;
    if (resizable) {
        window_->setMinimumSize(16, 16);
        window_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        window_->setFixedSize(Width(), Height());
    }
}

void WindowSurface::Resize(int width, int height) {
    // Done before the widget resizes, so the resize event of a resizable window finds the canvas
    // at this size already and doesn't rebuild it.
    ResizeCanvas(width, height);
    if (window_->resizable_)
        window_->resize(width, height);
    else
        window_->setFixedSize(width, height);
}

void WindowSurface::ResizeCanvas(int width, int height) {
    // A size of 0 would make a null QImage, which cannot be painted on.
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (width == Width() && height == Height()) return;
    // A painter still open on the old image must end before that image is replaced.
    impl_->EndPainter();
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(0xFFFFFFFFu);
    {
        // Going from 100x100 to 150x80 keeps the left 100 columns of the top 80 rows and leaves
        // the other 50 columns white. The inner block ends this painter before the image is moved.
        QPainter p(&image);
        p.drawImage(0, 0, impl_->image);
    }
    impl_->image = std::move(image);
    Region inside(Rect{0, 0, width, height});
    mustRedraw_.Combine(mustRedraw_, inside, RegionOp::Intersect);
    mustBlit_.Combine(mustBlit_, inside, RegionOp::Intersect);
    InvalidateAll();
}

void WindowSurface::SetIdleInterval(int milliseconds) {
    if (milliseconds <= 0) {
        window_->idle_.stop();
        return;
    }
    window_->idle_.start(milliseconds);
}

bool WindowSurface::IsTrackTicking() const {
    return window_->track_.isActive();
}

// Reading clears the flag, so one click is reported once.
bool WindowSurface::TakeFocusByClick() {
    const bool byClick = window_->focusByClick_;
    window_->focusByClick_ = false;
    return byClick;
}

void WindowSurface::ReleaseMouse() {
    window_->LoseMouse();
}

// ---- Keyboard queue

void WindowSurface::QueueKey(const EventRecord& record) {
    keys_.push_back(record);
    // Each key posts its own flush; the first one to run usually empties the queue and the rest
    // find nothing. Using the widget as context makes Qt drop pending flushes when the widget is
    // destroyed.
    QMetaObject::invokeMethod(window_.get(), [this] { FlushKeys(); }, Qt::QueuedConnection);
}

bool WindowSurface::TakeTypedCharacter(unsigned char* character) {
    // Looks at the front alone, so a command key between two letters ends the batch and the typing
    // order holds.
    if (keys_.empty() || !IsPlainCharacter(keys_.front())) return false;
    *character = static_cast<unsigned char>(keys_.front().message);
    keys_.pop_front();
    return true;
}

void WindowSurface::FlushKeys() {
    // A key handler that runs a modal loop must not see the keys behind
    // it overtake it: the outer flush delivers them when it returns.
    if (flushingKeys_) return;
    flushingKeys_ = true;
    while (!keys_.empty()) {
        // Copied and removed before the call, so that the handler sees only the keys behind this
        // one. If "abc" waits, KeyDown gets a, may take b and c itself, and the loop then ends.
        // With no receiver the keys are discarded.
        const EventRecord record = keys_.front();
        keys_.pop_front();
        if (WindowEvents* e = events_) Guarded([&] { e->KeyDown(this, record); });
    }
    flushingKeys_ = false;
}

void WindowSurface::Paint(const Region& exposed) {
    // While this is set, PixelsChanged returns early and Invalidate asks for no new update, so
    // drawing by the painter does not schedule another paint.
    painting_ = true;
    if (!mustRedraw_.IsEmpty() && painter_) {
        // The region is copied and cleared first, so that anything the painter invalidates while
        // drawing is kept rather than wiped afterwards.
        const Region todo = mustRedraw_;
        mustRedraw_.SetEmpty();
        Guarded([&] { painter_->Redraw(this, todo); });
    }
    painting_ = false;
    impl_->EndPainter();
    QPainter p(window_.get());
    // Pixels changed outside a paint are shown together with what Qt exposed; the canvas painter
    // was ended above so that the image can be read.
    QRegion show = Q(exposed).united(Q(mustBlit_));
    mustBlit_.SetEmpty();
    for (const QRect& r : show)
        p.drawImage(r, impl_->image, r);
}

} // namespace platform
