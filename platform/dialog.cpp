// Dialogs on QDialog: every item a child widget at its template place, no
// layouts, group boxes lowered behind the rest rather than made parents so
// that items keep one flat parent and template order is tab order.
#include "platform/dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <charconv>

#include "platform/device_context.h"
#include "platform/dialog_internal.h"
#include "platform/surface.h"
#include "platform/surface_impl.h"
#include "platform/text_codec.h"

namespace platform {

namespace {

// While this is set, RunModal shows the dialog and hands it to the hook instead of running its own
// event loop. The pointer is not owned, so the hook must stay alive until another hook or null is
// installed.
ModalRunHook* gModalHook = nullptr;
// The observer is a function-local static, built on first use, so it can be set or called even
// while other globals are still being constructed. Returning a reference lets SetHelpObserver
// replace it in place.
std::function<void(std::uint32_t)>& HelpObserver() {
    static std::function<void(std::uint32_t)> observer;
    return observer;
}

// The program's item texts and titles are CP1252 bytes while the widgets hold Unicode. Text going
// to a widget passes through ToQ and text coming back through FromQ; mixing the two forms would
// garble characters above 0x7F.
QString ToQ(const std::string& cp1252) { return QString::fromStdString(Utf8FromCp1252(cp1252)); }
std::string FromQ(const QString& text) { return Cp1252FromUtf8(text.toStdString()); }

// DialogUnitScale measures this font and Build gives the same one to the window. If the two
// differed, items would be sized for other letters than those they show.
QFont DialogFont() {
    QFont font("Liberation Sans");
    font.setPointSize(8);
    return font;
}

// The spin's arrows: two small buttons in one widget.
class SpinArrows : public QWidget {
public:
    // The arrows refuse focus so that clicking one leaves the caret in the edit the user is
    // working on, and that edit reports no lost focus.
    explicit SpinArrows(QWidget* parent) : QWidget(parent), up(new QToolButton(this)), down(new QToolButton(this)) {
        up->setArrowType(Qt::UpArrow);
        down->setArrowType(Qt::DownArrow);
        up->setFocusPolicy(Qt::NoFocus);
        down->setFocusPolicy(Qt::NoFocus);
    }
    void resizeEvent(QResizeEvent*) override {
        // With an odd height the lower button takes the spare pixel: 15 rows give 7 above and 8
        // below, so no row is left uncovered.
        const int half = height() / 2;
        up->setGeometry(0, 0, width(), half);
        down->setGeometry(0, half, width(), height() - half);
    }
    QToolButton* up;
    QToolButton* down;
};

// A colour button shows its colour, or nothing for the default.
class ColorSwatch : public QPushButton {
public:
    using QPushButton::QPushButton;
    // This value means that no colour was chosen: paintEvent then leaves the button plain.
    // ItemColor returns it too for an id that is not a colour button.
    std::uint32_t value = 0x02575757;
    void paintEvent(QPaintEvent* e) override {
        QPushButton::paintEvent(e);
        if (value == 0x02575757) return;
        QPainter p(this);
        // Red sits in the low byte, so 0x020000FF paints pure red; the top byte is ignored. The 4
        // pixel inset keeps the button's bevel visible around the colour.
        p.fillRect(rect().adjusted(4, 4, -4, -4),
                   QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF));
    }
};

// A custom item: the program draws its inside on a memory surface through
// a device context, which is then put on the screen.
class PaintedItem : public QFrame {
public:
    explicit PaintedItem(QWidget* parent) : QFrame(parent) {}
    Dialog::ItemPainter painter;
    Dialog::ItemMouseHandler mouse;
    // A custom item has no caption to read back, so its text lives here. SetItemText also hands it
    // to the accessibility description.
    std::string description;
    void Tell(Dialog::ItemMouse what, QMouseEvent* e) {
        if (!mouse) return;
        // Positions are taken relative to the inside of the frame, so (0, 0) is the same pixel
        // that the painter calls (0, 0), whether or not the item has a sunken border.
        const QPoint at = e->position().toPoint() - contentsRect().topLeft();
        mouse(what, at.x(), at.y());
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) Tell(Dialog::ItemMouse::Down, e);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        // For a move Qt reports no single causing button, so the held buttons are tested instead.
        // Moves without the left button down are dropped, which makes Moved a drag report.
        if (e->buttons() & Qt::LeftButton) Tell(Dialog::ItemMouse::Moved, e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) Tell(Dialog::ItemMouse::Up, e);
    }
    // Qt sends a double click in place of the second press, so the handler sees Down, Up,
    // DoubleClick, Up. Without this override the base class would turn it into another Down.
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) Tell(Dialog::ItemMouse::DoubleClick, e);
    }
    // Draws the inside afresh on a new surface at each call; nothing is cached, so the painter
    // must draw its whole area every time. The size is held to at least 1 by 1, so a collapsed
    // item still gets a surface. Null means that the surface could not be made.
    std::unique_ptr<MemorySurface> Render() {
        const QRect inside = contentsRect();
        auto surface = MemorySurface::Create(std::max(1, inside.width()), std::max(1, inside.height()));
        if (!surface) return nullptr;
        if (painter) {
            // The context keeps a bare pointer to the surface, so it lives in this inner scope and
            // is gone before the surface is handed to the caller.
            DeviceContext context(surface.get());
            painter(context, surface->Width(), surface->Height());
        }
        return surface;
    }
    void paintEvent(QPaintEvent* e) override {
        QFrame::paintEvent(e);
        const std::unique_ptr<MemorySurface> surface = Render();
        if (!surface) return;
        QPainter p(this);
        p.drawImage(contentsRect().topLeft(), surface->impl().image);
    }
};

// A tab item: the titles over a sunken frame that child dialogs fill.
class TabArea : public QWidget {
public:
    // The frame is lowered behind the bar because the two overlap by one pixel row, and there the
    // tabs must cover the frame's top edge.
    explicit TabArea(QWidget* parent) : QWidget(parent), bar(new QTabBar(this)), frame(new QFrame(this)) {
        bar->setDrawBase(false);
        bar->setExpanding(false);
        frame->setFrameShape(QFrame::StyledPanel);
        frame->setFrameShadow(QFrame::Raised);
        frame->lower();
    }
    void resizeEvent(QResizeEvent*) override {
        const int barHeight = bar->sizeHint().height();
        bar->setGeometry(0, 0, width(), barHeight);
        // The frame starts on the bar's last row. With a height of 100 and a bar of 24, the bar
        // covers rows 0 to 23 and the frame rows 23 to 99, which is 77 rows.
        frame->setGeometry(0, barHeight - 1, width(), height() - barHeight + 1);
    }
    // The inside of the frame, in the area's coordinates.
    QRect Display() const {
        // Worked out from the size hint rather than read from the frame, because Qt may hold back
        // the resize event until the widget is shown. An area of 200 by 100 with a bar of 24 gives
        // a frame at (0, 23) of 200 by 77, and an inside at (3, 26) of 194 by 71. The sum must
        // stay in step with resizeEvent.
        const int barHeight = bar->sizeHint().height();
        return QRect(0, barHeight - 1, width(), height() - barHeight + 1).adjusted(3, 3, -3, -3);
    }
    QTabBar* bar;
    QFrame* frame;
};

// The live side of one template item. The source points into the dialog's template, which must not
// change while items exist; the widget belongs to the window through Qt's parent links and is not
// freed from here.
struct Item {
    const DialogItemTemplate* source = nullptr;
    QWidget* widget = nullptr;
    int spinMin = 0, spinMax = 32767;
    std::int32_t buddy = -1;      // spins: the edit before
    // Text set by the program is returned from here byte for byte, because a trip through the
    // widget can change it, for instance its line ends. Once multiEdited is set, ItemText reads
    // the widget instead.
    std::string multiBytes;       // multi-line edits: the bytes last set
    bool multiEdited = false;
    GridWindow* grid = nullptr;   // a grid made in the item's place
    std::vector<QPointer<QWidget>> tabStops;  // what stands in its place in the tab order
};

}  // namespace

// The window outlives its dialog object when the program lets the dialog
// go inside one of the window's own handlers: it is then detached (its
// handlers do nothing) and deleted once the handler has returned.
class DialogWindow : public QDialog {
public:
    explicit DialogWindow(Dialog::Impl& impl) : impl_(&impl) {}
    void reject() override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    // Null once the dialog has let go of the window. Signal handlers fetch the owner through this
    // at the time of the call and do nothing when it is null.
    Dialog::Impl* Owner() const { return impl_; }
    void Detach() { impl_ = nullptr; }
    bool Dispatching() const { return depth_ > 0; }

    // Marks the window as being inside one of its handlers for as long as the object lives. It is
    // a count, not a flag, because handlers nest: an Escape in keyPressEvent can lead on to
    // reject. The destructor still writes to the window, which is why Destroy must not delete a
    // window that is dispatching.
    struct Busy {
        explicit Busy(DialogWindow* w) : window(w) { ++window->depth_; }
        ~Busy() { --window->depth_; }
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;
        DialogWindow* window;
    };

private:
    Dialog::Impl* impl_;
    int depth_ = 0;
};

struct Dialog::Impl {
    Dialog& owner;
    // A guarded pointer: when a hosting widget is destroyed it takes this window along, and the
    // pointer then turns null by itself, so HasWindow stays true to fact.
    QPointer<DialogWindow> window;
    QPointer<QWidget> host;  // a tool frame the window sits in, else none
    std::vector<Item> items;
    // Points to the local loop of RunModal while that loop runs and is null at other times,
    // including a run driven by the hook.
    QEventLoop* loop = nullptr;

    explicit Impl(Dialog& o) : owner(o) {}
    // Negative ids never match, so items without an id of their own cannot be reached this way; of
    // several items with one id the first wins. The window test matters because items may still
    // hold pointers to widgets that died with the window. The result is good only until the items
    // are cleared, which a listener can bring about.
    Item* Find(std::int32_t id) {
        if (id < 0 || !window) return nullptr;
        for (Item& item : items)
            if (item.source->id == id) return &item;
        return nullptr;
    }
    const Item* Find(std::int32_t id) const { return const_cast<Impl*>(this)->Find(id); }
    void Notice(std::int32_t id, int code) { owner.listener_.OnDialogNotice(owner, id, code); }
    void Help() { owner.listener_.OnDialogHelp(owner); }
    // Offers Enter, Escape and Ctrl+Z to the listener; true means that it used the key and nothing
    // else may act on it. The keypad flag is masked off because the keypad's Enter carries it.
    // Shift+Enter and the like are not offered. The listener may let the dialog go, so callers
    // must test impl_ again before using it.
    bool TakeKey(const QKeyEvent& key) {
        using Key = DialogListener::Key;
        const auto mods = key.modifiers() & ~Qt::KeypadModifier;
        if ((key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && mods == Qt::NoModifier)
            return owner.listener_.OnDialogKey(owner, Key::Enter);
        if (key.key() == Qt::Key_Escape && mods == Qt::NoModifier)
            return owner.listener_.OnDialogKey(owner, Key::Escape);
        if (key.key() == Qt::Key_Z && mods == Qt::ControlModifier)
            return owner.listener_.OnDialogKey(owner, Key::Undo);
        return false;
    }
    void Build();
    void Spin(Item& spin, bool up);
    void ClickRadio(Item& radio);
};

// QDialog's own reject is not called, so the window is neither hidden nor finished here: the
// listener hears a Cancel click and decides. A disabled Cancel button makes Escape and the close
// box do nothing.
void DialogWindow::reject() {
    // Escape and the close box act as the Cancel button; a dialog without
    // one stays.
    Busy busy(this);
    if (!impl_) return;
    if (Item* cancel = impl_->Find(kDialogCancel); cancel && cancel->source->kind == DialogItemKind::Button) {
        if (cancel->widget->isEnabled()) impl_->Notice(kDialogCancel, kNoticeClicked);
    }
}

// The listener comes first, then F1 for help, and last Qt's own handling, in which Enter presses
// the default button and Escape ends in reject.
void DialogWindow::keyPressEvent(QKeyEvent* e) {
    Busy busy(this);
    if (!impl_) return;
    if (impl_->TakeKey(*e)) return;
    if (e->key() == Qt::Key_F1) {
        impl_->Help();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Build installs this on the item widgets, so the listener sees a key before the widget does, for
// instance Enter before a multi-line edit breaks the line. A key refused here goes on to the
// widget and, if that ignores it too, reaches keyPressEvent and is offered again.
bool DialogWindow::eventFilter(QObject* watched, QEvent* e) {
    Busy busy(this);
    if (!impl_) return QDialog::eventFilter(watched, e);
    if (e->type() == QEvent::KeyPress && impl_->TakeKey(*static_cast<QKeyEvent*>(e))) return true;
    // TakeKey may have detached the window even when it returned false, hence the second test of
    // impl_.
    if (impl_ && e->type() == QEvent::FocusOut) {
        const auto* focus = static_cast<QFocusEvent*>(e);
        // Opening a combo's list or a context menu takes the focus only for a while, so it is not
        // reported as leaving the item.
        if (focus->reason() != Qt::PopupFocusReason)
            for (const Item& item : impl_->items)
                if (item.widget == watched && item.source->id >= 0) {
                    impl_->Notice(item.source->id, kNoticeFocusLost);
                    // The loop must stop right after the notice, because the listener may have
                    // destroyed the dialog and emptied the list being walked.
                    break;
                }
    }
    return QDialog::eventFilter(watched, e);
}

// Gives the pixel size of the template's units: x counts in quarters of baseX and y in eighths of
// height. Over 52 letters, the width divided by 26 is twice the average, so adding 1 and halving
// rounds it: 351 pixels give 13, then 14 / 2 = 7, for a true average of 6.75.
void DialogUnitScale(int& baseX, int& height) {
    const QFontMetrics metrics(DialogFont());
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    baseX = (letters / 26 + 1) / 2;
    height = metrics.height();
}

// Makes the window and one widget for each template item, in template order, which later steps
// rely on: tab order, runs of radios, label buddies and a spin's edit all follow from it. The
// listener is not told here; Create does that once everything stands.
void Dialog::Impl::Build() {
    int bx = 0, h = 0;
    DialogUnitScale(bx, h);
    // Multiplying before dividing keeps the fraction until the end: with bx 6, px(50) is 300 / 4 =
    // 75. With h 13, py(14) is 182 / 8, cut to 22.
    auto px = [&](int x) { return x * bx / 4; };
    auto py = [&](int y) { return y * h / 8; };
    window = new DialogWindow(*this);
    if (host) {
        // The plain widget flag turns the dialog from a top-level window into a child drawn inside
        // its host. The host must therefore be set before Build runs.
        window->setParent(host, Qt::Widget);
        window->move(0, 0);
    }
    window->setFont(DialogFont());
    window->setWindowTitle(ToQ(owner.Title()));
    window->setFixedSize(px(owner.template_.cx), py(owner.template_.cy));
    items.clear();
    items.reserve(owner.template_.items.size());
    QWidget* previous = nullptr;
    QLabel* pendingLabel = nullptr;
    // The id of the latest single-line edit so far. A spin takes it as its buddy, so the edit must
    // come before the spin in the template; with none before it the spin gets -1 and does nothing.
    std::int32_t lastEdit = -1;
    for (const DialogItemTemplate& t : owner.template_.items) {
        Item item;
        item.source = &t;
        QWidget* w = nullptr;
        const QString text = ToQ(t.text ? t.text : "");
        switch (t.kind) {
        case DialogItemKind::Label: {
            auto* label = new QLabel(text, window);
            label->setTextFormat(Qt::PlainText);
            if (t.flags & kDialogItemCentered) label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            w = label;
            break;
        }
        case DialogItemKind::Edit: {
            auto* edit = new QLineEdit(text, window);
            if (t.flags & kDialogItemMasked) edit->setEchoMode(QLineEdit::Password);
            if (t.flags & kDialogItemReadOnly) {
                edit->setReadOnly(true);
                // Tab passes over a read-only edit, yet a click still focuses it so that its text
                // can be selected and copied.
                edit->setFocusPolicy(Qt::ClickFocus);
            }
            const std::int32_t id = t.id;
            // The signal textEdited comes from the user's changes and not from setText, so sets by
            // the program are not reported. The handler keeps the id rather than an item pointer
            // and looks things up when it runs; having the window as context ends the connection
            // with it.
            QObject::connect(edit, &QLineEdit::textEdited, window, [w = window.data(), id] {
                DialogWindow::Busy busy(w);
                if (Impl* self = w->Owner()) self->Notice(id, kNoticeTextChanged);
            });
            w = edit;
            break;
        }
        case DialogItemKind::MultiEdit: {
            auto* edit = new QPlainTextEdit(text, window);
            edit->setTabChangesFocus(true);
            if (t.flags & kDialogItemReadOnly) edit->setReadOnly(true);
            item.multiBytes = t.text ? t.text : "";
            const std::int32_t id = t.id;
            // Sets block the signal, so this is the user's typing: from now
            // on the text is the widget's.
            QObject::connect(edit, &QPlainTextEdit::textChanged, window, [w = window.data(), id] {
                DialogWindow::Busy busy(w);
                Impl* self = w->Owner();
                if (!self) return;
                // Marked before the notice goes out, so a listener that asks for ItemText at once
                // gets the new text and not the bytes last set.
                if (Item* item = self->Find(id)) item->multiEdited = true;
                self->Notice(id, kNoticeTextChanged);
            });
            w = edit;
            break;
        }
        case DialogItemKind::Check:
            w = new QCheckBox(text, window);
            break;
        case DialogItemKind::Radio: {
            auto* radio = new QRadioButton(text, window);
            // Qt's own exclusion would group all radios under one parent, and here they all share
            // the window. ClickRadio keeps separate runs apart instead.
            radio->setAutoExclusive(false);
            w = radio;
            break;
        }
        case DialogItemKind::Combo: {
            auto* combo = new QComboBox(window);
            if (t.entries) {
                const QStringList entries = ToQ(t.entries).split(QLatin1Char('\n'));
                combo->addItems(entries);
            }
            // Adding entries to an empty combo makes Qt select the first one; this puts it back to
            // no selection.
            combo->setCurrentIndex(-1);
            const std::int32_t id = t.id;
            // The signal activated follows a choice by the user, even of the entry already
            // selected, and stays silent when the program changes the index.
            QObject::connect(combo, &QComboBox::activated, window, [w = window.data(), id] {
                DialogWindow::Busy busy(w);
                if (Impl* self = w->Owner()) self->Notice(id, kNoticeSelectionEnded);
            });
            w = combo;
            break;
        }
        case DialogItemKind::Spin: {
            auto* arrows = new SpinArrows(window);
            item.buddy = lastEdit;
            const std::int32_t id = t.id;
            for (const bool up : {true, false}) {
                QObject::connect(up ? arrows->up : arrows->down, &QToolButton::clicked, window,
                                 [w = window.data(), id, up] {
                                     DialogWindow::Busy busy(w);
                                     if (Impl* self = w->Owner())
                                         if (Item* spin = self->Find(id)) self->Spin(*spin, up);
                                 });
            }
            w = arrows;
            break;
        }
        case DialogItemKind::Button: {
            auto* button = new QPushButton(text, window);
            // Otherwise a button with the focus would take over as default, and Enter would press
            // it instead of the one that the template names.
            button->setAutoDefault(false);
            button->setDefault((t.flags & kDialogItemDefault) != 0);
            w = button;
            break;
        }
        case DialogItemKind::Group:
            w = new QGroupBox(text, window);
            w->setFocusPolicy(Qt::NoFocus);
            break;
        case DialogItemKind::ColorButton:
            w = new ColorSwatch(window);
            break;
        case DialogItemKind::Custom: {
            auto* painted = new PaintedItem(window);
            if (t.flags & kDialogItemSunken) painted->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            painted->setFocusPolicy(Qt::NoFocus);
            w = painted;
            break;
        }
        case DialogItemKind::Tabs: {
            auto* area = new TabArea(window);
            if (t.entries)
                for (const QString& title : ToQ(t.entries).split(QLatin1Char('\n'))) area->bar->addTab(title);
            const std::int32_t id = t.id;
            // Connected after the titles are in, since the first added tab becomes current and
            // would be reported. This signal also fires for changes by the program, so
            // SetTabTitles and SetTabSelection block it.
            QObject::connect(area->bar, &QTabBar::currentChanged, window, [w = window.data(), id] {
                DialogWindow::Busy busy(w);
                if (Impl* self = w->Owner()) self->Notice(id, kNoticeTabChanged);
            });
            w = area;
            break;
        }
        case DialogItemKind::Progress: {
            auto* bar = new QProgressBar(window);
            bar->setRange(0, 100);
            bar->setValue(0);
            bar->setTextVisible(false);
            bar->setFocusPolicy(Qt::NoFocus);
            w = bar;
            break;
        }
        }
        if (t.kind == DialogItemKind::Check || t.kind == DialogItemKind::Radio ||
            t.kind == DialogItemKind::Button || t.kind == DialogItemKind::ColorButton) {
            const std::int32_t id = t.id;
            auto* button = static_cast<QAbstractButton*>(w);
            // The signal clicked comes from a press or from click(), not from setChecked, so
            // SetItemChecked stays silent. For a radio the run is settled before the notice, so
            // the listener reads the final state.
            QObject::connect(button, &QAbstractButton::clicked, window, [w = window.data(), id] {
                DialogWindow::Busy busy(w);
                Impl* self = w->Owner();
                if (!self) return;
                Item* item = self->Find(id);
                if (item && item->source->kind == DialogItemKind::Radio) self->ClickRadio(*item);
                self->Notice(id, kNoticeClicked);
            });
        }
        // A combo gets a fixed height of 12 units in place of the template's height; with h 13
        // that is 156 / 8 = 19 pixels.
        w->setGeometry(px(t.x), py(t.y), px(t.cx), t.kind == DialogItemKind::Combo ? py(12) : py(t.cy));
        if (t.kind == DialogItemKind::Group) {
            w->lower();
        } else {
            // A label whose text has an '&' becomes the shortcut for the very next item that is
            // not a group: after "&Name" comes an edit, and Alt+N puts the focus there. The
            // pending label is replaced or cleared at each such item, so it never reaches further
            // than one.
            if (pendingLabel) pendingLabel->setBuddy(w);
            pendingLabel = t.kind == DialogItemKind::Label && t.text && std::string_view(t.text).find('&') != std::string_view::npos
                               ? static_cast<QLabel*>(w)
                               : nullptr;
            if (w->focusPolicy() != Qt::NoFocus) {
                // Each item that can take focus is linked behind the one before it, which makes
                // the template's order the tab order. Groups are left out.
                if (previous) QWidget::setTabOrder(previous, w);
                previous = w;
            }
        }
        if (t.kind == DialogItemKind::Edit) lastEdit = t.id;
        w->installEventFilter(window);
        item.widget = w;
        items.push_back(item);
    }
}

// Steps the number in the buddy edit and keeps it within the spin's range. Only the leading number
// counts: "12 pt" going up becomes 13. Empty or non-numeric text becomes the minimum without a
// step, and at the maximum a step up changes nothing.
void Dialog::Impl::Spin(Item& spin, bool up) {
    Item* buddy = Find(spin.buddy);
    if (!buddy) return;
    auto* edit = qobject_cast<QLineEdit*>(buddy->widget);
    if (!edit) return;
    const std::string text = FromQ(edit->text());
    long long value = 0;
    // Leading blanks are skipped by hand because from_chars does not skip them and would take " 7"
    // for no number.
    std::size_t start = 0;
    while (start < text.size() && text[start] == ' ') ++start;
    const auto parsed = std::from_chars(text.data() + start, text.data() + text.size(), value);
    if (parsed.ec != std::errc()) value = spin.spinMin;
    else value += up ? 1 : -1;
    if (value < spin.spinMin) value = spin.spinMin;
    if (value > spin.spinMax) value = spin.spinMax;
    edit->setText(QString::number(value));
    // Setting the text clears the modified mark, so it is put back afterwards: to the program a
    // spun value counts as changed by the user.
    edit->setModified(true);
    const std::int32_t id = spin.source->id;
    // The spin's report arrives after the click has been handled.
    QTimer::singleShot(0, window, [w = window.data(), id] {
        DialogWindow::Busy busy(w);
        if (Impl* self = w->Owner()) self->Notice(id, kNoticeSpinMoved);
    });
}

void Dialog::Impl::ClickRadio(Item& radio) {
    // The clicked radio is on and the others of its run of radios off.
    auto* self = static_cast<QAbstractButton*>(radio.widget);
    // Without Qt's exclusion, a click on a radio that is already on turns it off; this forces it
    // on again.
    self->setChecked(true);
    // The position comes from pointer distance, so the argument must be the element inside items
    // and never a copy.
    const std::size_t at = static_cast<std::size_t>(&radio - items.data());
    // A run ends at the first item of another kind on either side. With radios A and B, a label,
    // then radio C, a click on B turns A off and leaves C alone.
    for (std::size_t i = at; i-- > 0 && items[i].source->kind == DialogItemKind::Radio;)
        static_cast<QAbstractButton*>(items[i].widget)->setChecked(false);
    for (std::size_t i = at + 1; i < items.size() && items[i].source->kind == DialogItemKind::Radio; ++i)
        static_cast<QAbstractButton*>(items[i].widget)->setChecked(false);
}

Dialog::Dialog(const DialogTemplate& source, DialogListener& listener)
    : template_(source), listener_(listener), impl_(std::make_unique<Impl>(*this)) {}

Dialog::~Dialog() { Destroy(); }

// Calling it again with a window in place does nothing, so the listener's init comes once per
// window. The final test is needed because the listener may destroy the dialog during init.
bool Dialog::Create() {
    if (HasWindow()) return true;
    impl_->Build();
    listener_.OnDialogInit(*this);
    return HasWindow();
}

bool Dialog::HasWindow() const { return !impl_->window.isNull(); }

// Ends a running modal loop, forgets the items, then cuts the window loose. The items go first
// because they point at widgets that are about to die. Without a window it stops there, so
// repeated calls are harmless.
void Dialog::Destroy() {
    if (impl_->loop) impl_->loop->exit(kDialogCancel);
    impl_->items.clear();
    DialogWindow* window = impl_->window.data();
    // Cleared before the window is deleted, so anything called during the deletion already finds
    // no window.
    impl_->window = nullptr;
    if (!window) return;
    window->Detach();
    // A handler of this window is still on the stack and will touch it on the way out. It is
    // hidden at once and deleted later from the event loop.
    if (window->Dispatching()) {
        window->hide();
        window->deleteLater();
    } else {
        delete window;
    }
}

void Dialog::Show(bool show) {
    if (!HasWindow()) return;
    impl_->window->setVisible(show);
    if (show) impl_->window->activateWindow();
}

bool Dialog::IsShown() const { return HasWindow() && impl_->window->isVisible(); }

// Runs the dialog until End or Destroy and returns the result, which is Cancel unless End gave
// another. A nested call returns Cancel at once. The window is destroyed before this returns, so
// the program must read its items beforehand.
int Dialog::RunModal() {
    if (inModalRun_) return kDialogCancel;
    result_ = kDialogCancel;
    ended_ = false;
    // The run is marked as begun only after Create, so a call to End during init has no effect;
    // destroying the dialog during init does cancel the run.
    if (!Create()) return kDialogCancel;
    inModalRun_ = true;
    if (gModalHook) {
        // Shown and active, so that focus and the default button behave as
        // in a run the user drives.
        impl_->window->show();
        impl_->window->activateWindow();
        QApplication::processEvents();
        // Processing events can run handlers that destroy the dialog, so the window is tested
        // again before the hook gets it.
        if (HasWindow()) gModalHook->RunModal(*this);
    } else if (HasWindow()) {
        QEventLoop loop;
        impl_->loop = &loop;
        impl_->window->setWindowModality(Qt::ApplicationModal);
        impl_->window->show();
        loop.exec();
        impl_->loop = nullptr;
    }
    inModalRun_ = false;
    Destroy();
    return result_;
}

// Only records the result and asks the loop to stop; the window and its items stay until RunModal
// goes on. Under the hook there is no loop, and just the result and the ended mark are set.
void Dialog::End(int result) {
    if (!inModalRun_) return;
    result_ = result;
    ended_ = true;
    if (impl_->loop) impl_->loop->exit(result);
}

bool Dialog::HasItem(std::int32_t id) const { return impl_->Find(id) != nullptr; }

// Read from the template, so it works without a window. Items with negative ids are left out, and
// the order is that of the template.
std::vector<std::int32_t> Dialog::ItemIds() const {
    std::vector<std::int32_t> ids;
    for (const DialogItemTemplate& t : template_.items)
        if (t.id >= 0) ids.push_back(t.id);
    return ids;
}

// An unknown id also gives Label, so the answer alone does not prove that such an item exists.
DialogItemKind Dialog::ItemKind(std::int32_t id) const {
    for (const DialogItemTemplate& t : template_.items)
        if (t.id == id) return t.kind;
    return DialogItemKind::Label;
}

void Dialog::SetTitle(const std::string& title) {
    title_ = title;
    if (impl_->window) impl_->window->setWindowTitle(ToQ(Title()));
}

bool Dialog::ItemIsMasked(std::int32_t id) const {
    for (const DialogItemTemplate& t : template_.items)
        if (t.id == id) return t.kind == DialogItemKind::Edit && (t.flags & kDialogItemMasked) != 0;
    return false;
}

std::string Dialog::ItemText(std::int32_t id) const {
    const Item* item = impl_->Find(id);
    if (!item) return {};
    QWidget* w = item->widget;
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return FromQ(edit->text());
    if (auto* multi = qobject_cast<QPlainTextEdit*>(w))
        return item->multiEdited ? FromQ(multi->toPlainText()) : item->multiBytes;
    if (auto* combo = qobject_cast<QComboBox*>(w)) return FromQ(combo->currentText());
    if (auto* label = qobject_cast<QLabel*>(w)) return FromQ(label->text());
    // The item classes of this file do not declare Qt's meta-object, so qobject_cast cannot tell
    // them apart; the template's kind picks the cast, which counts on the widget that Build made.
    if (item->source->kind == DialogItemKind::Custom) return static_cast<PaintedItem*>(w)->description;
    if (auto* group = qobject_cast<QGroupBox*>(w)) return FromQ(group->title());
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return FromQ(button->text());
    if (item->source->kind == DialogItemKind::Tabs) {
        const QTabBar* bar = static_cast<const TabArea*>(w)->bar;
        return FromQ(bar->tabText(bar->currentIndex()));
    }
    return {};
}

// Works on single-line edits only. Qt also cuts text that is already longer than the new limit.
void Dialog::SetItemLimit(std::int32_t id, int characters) {
    Item* item = impl_->Find(id);
    if (!item) return;
    if (auto* edit = qobject_cast<QLineEdit*>(item->widget)) edit->setMaxLength(characters);
}

void Dialog::SetItemText(std::int32_t id, const std::string& text) {
    Item* item = impl_->Find(id);
    if (!item) return;
    QWidget* w = item->widget;
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->setText(ToQ(text));  // clears the modified mark
    } else if (auto* multi = qobject_cast<QPlainTextEdit*>(w)) {
        // This widget has no signal for typing alone, so without the block a set by the program
        // would mark the item as edited and be reported as the user's.
        multi->blockSignals(true);
        multi->setPlainText(ToQ(text));
        multi->blockSignals(false);
        item->multiBytes = text;
        item->multiEdited = false;
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        label->setText(ToQ(text));
    } else if (item->source->kind == DialogItemKind::Custom) {
        static_cast<PaintedItem*>(w)->description = text;
        w->setAccessibleDescription(ToQ(text));
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
        group->setTitle(ToQ(text));
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        button->setText(ToQ(text));
    }
}

int Dialog::ItemProgress(std::int32_t id) const {
    const Item* item = impl_->Find(id);
    auto* bar = item ? qobject_cast<QProgressBar*>(item->widget) : nullptr;
    return bar ? bar->value() : 0;
}

// Clamped to the range Build gave the bar, because Qt ignores a value outside it: 120 shows as
// full rather than leaving the old position.
void Dialog::SetItemProgress(std::int32_t id, int position) {
    Item* item = impl_->Find(id);
    if (auto* bar = item ? qobject_cast<QProgressBar*>(item->widget) : nullptr)
        bar->setValue(std::clamp(position, 0, 100));
}

void Dialog::WindowSize(int& width, int& height) const {
    width = height = 0;
    if (!impl_->window) return;
    width = impl_->window->width();
    height = impl_->window->height();
}

void Dialog::SetWindowHeight(int height) {
    if (impl_->window && height > 0) impl_->window->setFixedHeight(height);
}

// Relative to the dialog window, with right and bottom one past the last pixel: left 10 and width
// 50 give right 60. QRect's own right() would say 59.
WindowRect Dialog::ItemRect(std::int32_t id) const {
    const Item* item = impl_->Find(id);
    if (!item || !item->widget) return {};
    const QRect r = item->widget->geometry();
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

bool Dialog::ItemChecked(std::int32_t id) const {
    const Item* item = impl_->Find(id);
    auto* button = item ? qobject_cast<QAbstractButton*>(item->widget) : nullptr;
    return button && button->isCheckable() && button->isChecked();
}

// Sets just this item and reports nothing. For a radio the others of its run stay as they are;
// only a click goes through ClickRadio.
void Dialog::SetItemChecked(std::int32_t id, bool checked) {
    Item* item = impl_->Find(id);
    if (auto* button = item ? qobject_cast<QAbstractButton*>(item->widget) : nullptr)
        if (button->isCheckable()) button->setChecked(checked);
}

int Dialog::ComboSelection(std::int32_t id) const {
    const Item* item = impl_->Find(id);
    auto* combo = item ? qobject_cast<QComboBox*>(item->widget) : nullptr;
    return combo ? combo->currentIndex() : -1;
}

// An index outside the list clears the selection. No notice follows, unlike UserChooseCombo.
void Dialog::SetComboSelection(std::int32_t id, int index) {
    Item* item = impl_->Find(id);
    if (auto* combo = item ? qobject_cast<QComboBox*>(item->widget) : nullptr)
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

int Dialog::ComboCount(std::int32_t id) const {
    const Item* item = impl_->Find(id);
    auto* combo = item ? qobject_cast<QComboBox*>(item->widget) : nullptr;
    return combo ? combo->count() : 0;
}

std::string Dialog::ComboEntry(std::int32_t id, int index) const {
    const Item* item = impl_->Find(id);
    auto* combo = item ? qobject_cast<QComboBox*>(item->widget) : nullptr;
    return combo && index >= 0 && index < combo->count() ? FromQ(combo->itemText(index)) : std::string();
}

void Dialog::ClearComboEntries(std::int32_t id) {
    Item* item = impl_->Find(id);
    if (auto* combo = item ? qobject_cast<QComboBox*>(item->widget) : nullptr) combo->clear();
}

namespace {
// Orders CP1252 bytes with A to Z folded to lower case and nothing else folded. Bytes are compared
// unsigned, so accented letters come after 'z'. When one text begins the other the shorter comes
// first: "Ab" before "abc".
bool AsciiLess(const std::string& a, const std::string& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
        const int x = lower(static_cast<unsigned char>(a[i])), y = lower(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}
}  // namespace

void Dialog::AddComboEntry(std::int32_t id, const std::string& text) {
    Item* item = impl_->Find(id);
    auto* combo = item ? qobject_cast<QComboBox*>(item->widget) : nullptr;
    if (!combo) return;
    int at = combo->count();
    // The new entry goes before the first one greater than it: "courier" lands at 1 between
    // "Arial" and "Times". Equal texts keep the order in which they were added. This counts on the
    // entries being sorted already; Build adds the template's own in the order given.
    if (item->source->flags & kDialogItemSorted) {
        at = 0;
        while (at < combo->count() && !AsciiLess(text, FromQ(combo->itemText(at)))) ++at;
    }
    const int selected = combo->currentIndex();
    combo->insertItem(at, ToQ(text));
    // Qt moves the current index along with an insertion before it; a
    // combo without a selection keeps none.
    if (selected < 0) combo->setCurrentIndex(-1);
}

void Dialog::SetItemPainter(std::int32_t id, ItemPainter painter) {
    Item* item = impl_->Find(id);
    if (item && item->source->kind == DialogItemKind::Custom) {
        static_cast<PaintedItem*>(item->widget)->painter = std::move(painter);
        item->widget->update();
    }
}

void Dialog::SetItemMouseHandler(std::int32_t id, ItemMouseHandler handler) {
    Item* item = impl_->Find(id);
    if (item && item->source->kind == DialogItemKind::Custom)
        static_cast<PaintedItem*>(item->widget)->mouse = std::move(handler);
}

void Dialog::CustomItemSize(std::int32_t id, int& width, int& height) const {
    width = height = 0;
    const Item* item = impl_->Find(id);
    if (!item || item->source->kind != DialogItemKind::Custom) return;
    const QRect inside = static_cast<PaintedItem*>(item->widget)->contentsRect();
    width = inside.width();
    height = inside.height();
}

// The size asked for is that of the inside, so the frame's thickness is added back: an item 104
// wide with 100 inside, asked for 50, becomes 54 wide. Sizes below 1 count as 1.
void Dialog::ResizeCustomItem(std::int32_t id, int width, int height) {
    Item* item = impl_->Find(id);
    if (!item || item->source->kind != DialogItemKind::Custom) return;
    auto* painted = static_cast<PaintedItem*>(item->widget);
    const QRect inside = painted->contentsRect();
    painted->resize(std::max(1, width) + painted->width() - inside.width(),
                    std::max(1, height) + painted->height() - inside.height());
}

// Coordinates are already those of the inside and go straight to the handler. True means that the
// item could take the mouse, even if no handler is set.
bool Dialog::UserMouse(std::int32_t id, ItemMouse what, int x, int y) {
    Item* item = impl_->Find(id);
    if (!item || item->source->kind != DialogItemKind::Custom || !item->widget->isEnabled() ||
        item->widget->isHidden())
        return false;
    if (const ItemMouseHandler& mouse = static_cast<PaintedItem*>(item->widget)->mouse) mouse(what, x, y);
    return true;
}

void Dialog::InvalidateItem(std::int32_t id) {
    if (Item* item = impl_->Find(id)) item->widget->update();
}

std::unique_ptr<MemorySurface> Dialog::RenderItem(std::int32_t id) {
    Item* item = impl_->Find(id);
    if (!item || item->source->kind != DialogItemKind::Custom) return nullptr;
    return static_cast<PaintedItem*>(item->widget)->Render();
}

void Dialog::ShowItem(std::int32_t id, bool show) {
    if (Item* item = impl_->Find(id)) item->widget->setVisible(show);
}

// Tells whether the item itself was hidden, so it is true for a normal item while the dialog
// window has not been shown yet.
bool Dialog::ItemShown(std::int32_t id) const {
    const Item* item = impl_->Find(id);
    return item && !item->widget->isHidden();
}

void Dialog::EnableItem(std::int32_t id, bool enable) {
    if (Item* item = impl_->Find(id)) item->widget->setEnabled(enable);
}

bool Dialog::ItemEnabled(std::int32_t id) const {
    const Item* item = impl_->Find(id);
    return item && item->widget->isEnabled();
}

void Dialog::FocusItem(std::int32_t id) {
    Item* item = impl_->Find(id);
    if (!item) return;
    item->widget->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(item->widget)) {
        // Leaves the caret at the end with nothing selected, so that typing adds to the text
        // instead of replacing it.
        edit->deselect();
        edit->end(false);
    } else if (auto* multi = qobject_cast<QPlainTextEdit*>(item->widget)) {
        multi->moveCursor(QTextCursor::End);
        multi->ensureCursorVisible();
    }
}

bool Dialog::ItemHasFocus(std::int32_t id) const {
    const Item* item = impl_->Find(id);
    return item && item->widget->hasFocus();
}

// A single-line edit keeps Qt's own mark, which setText clears. For other kinds the answer is
// multiEdited, which only a multi-line edit ever sets.
bool Dialog::ItemModified(std::int32_t id) const {
    const Item* item = impl_->Find(id);
    if (!item) return false;
    if (auto* edit = qobject_cast<QLineEdit*>(item->widget)) return edit->isModified();
    return item->multiEdited;
}

void Dialog::SetItemModified(std::int32_t id, bool modified) {
    Item* item = impl_->Find(id);
    if (!item) return;
    if (auto* edit = qobject_cast<QLineEdit*>(item->widget)) edit->setModified(modified);
}

// Only later steps of the spin use the range; a number already in the edit stays until an arrow is
// clicked.
void Dialog::SetSpinRange(std::int32_t id, int minimum, int maximum) {
    if (Item* item = impl_->Find(id); item && item->source->kind == DialogItemKind::Spin) {
        item->spinMin = minimum;
        item->spinMax = maximum;
    }
}

// An item that is not a spin reports the defaults 0 and 32767; an unknown id or a missing window
// gives 0 and 0.
void Dialog::SpinRange(std::int32_t id, int& minimum, int& maximum) const {
    const Item* item = impl_->Find(id);
    minimum = item ? item->spinMin : 0;
    maximum = item ? item->spinMax : 0;
}

std::int32_t Dialog::SpinBuddy(std::int32_t id) const {
    const Item* item = impl_->Find(id);
    if (item) return item->buddy;
    // Without a window the buddy still follows from the template.
    std::int32_t lastEdit = -1;
    // Follows the same rule as Build, the last single-line edit before the spin, and must change
    // together with it.
    for (const DialogItemTemplate& t : template_.items) {
        if (t.id == id && t.kind == DialogItemKind::Spin) return lastEdit;
        if (t.kind == DialogItemKind::Edit) lastEdit = t.id;
    }
    return -1;
}

std::uint32_t Dialog::ItemColor(std::int32_t id) const {
    const Item* item = impl_->Find(id);
    auto* swatch = item && item->source->kind == DialogItemKind::ColorButton ? static_cast<ColorSwatch*>(item->widget) : nullptr;
    return swatch ? swatch->value : 0x02575757;
}

// Screen coordinates, with right and bottom one past the last pixel. When it returns false the
// outputs are untouched.
bool Dialog::ItemScreenRect(std::int32_t id, int& left, int& top, int& right, int& bottom) const {
    const Item* item = impl_->Find(id);
    if (!item || !item->widget) return false;
    const QPoint origin = item->widget->mapToGlobal(QPoint(0, 0));
    left = origin.x();
    top = origin.y();
    right = left + item->widget->width();
    bottom = top + item->widget->height();
    return true;
}

void Dialog::SetItemColor(std::int32_t id, std::uint32_t value) {
    Item* item = impl_->Find(id);
    if (item && item->source->kind == DialogItemKind::ColorButton) {
        auto* swatch = static_cast<ColorSwatch*>(item->widget);
        swatch->value = value;
        swatch->update();
    }
}

namespace {
// The methods that play the user refuse what a user could not reach. An item in a window not yet
// shown still counts as usable, since it is not hidden itself.
bool Usable(const Item* item) { return item && !item->widget->isHidden() && item->widget->isEnabled(); }
}  // namespace

bool Dialog::UserType(std::int32_t id, const std::string& text) {
    Item* item = impl_->Find(id);
    if (!Usable(item)) return false;
    FocusItem(id);
    if (auto* edit = qobject_cast<QLineEdit*>(item->widget)) {
        if (edit->isReadOnly()) return false;  // the user cannot change it
        edit->selectAll();
        edit->insert(ToQ(text));  // as typed: modified, and textEdited
        return true;
    }
    if (auto* multi = qobject_cast<QPlainTextEdit*>(item->widget)) {
        multi->setPlainText(ToQ(text));  // reported as typing
        return true;
    }
    return false;
}

bool Dialog::UserClick(std::int32_t id) {
    Item* item = impl_->Find(id);
    if (!Usable(item)) return false;
    auto* button = qobject_cast<QAbstractButton*>(item->widget);
    if (!button) return false;
    // A push button is clicked without taking the focus, so the item that had it reports no loss;
    // check boxes, radios and colour buttons do take it first.
    if (item->source->kind != DialogItemKind::Button) button->setFocus(Qt::MouseFocusReason);
    button->click();
    return true;
}

bool Dialog::UserChooseCombo(std::int32_t id, int index) {
    Item* item = impl_->Find(id);
    if (!Usable(item)) return false;
    auto* combo = qobject_cast<QComboBox*>(item->widget);
    if (!combo || index < 0 || index >= combo->count()) return false;
    combo->setFocus(Qt::MouseFocusReason);
    combo->setCurrentIndex(index);
    // Changing the index alone does not raise this signal, so it is raised by hand. The index is
    // set first so that the listener reads the new choice.
    emit combo->activated(index);
    return true;
}

// The edit changes at once, but the listener hears of it only when the event loop runs the timer
// that Spin started.
bool Dialog::UserSpin(std::int32_t id, bool up) {
    Item* item = impl_->Find(id);
    if (!Usable(item) || item->source->kind != DialogItemKind::Spin) return false;
    auto* arrows = static_cast<SpinArrows*>(item->widget);
    (up ? arrows->up : arrows->down)->click();
    return true;
}

bool Dialog::UserChooseColor(std::int32_t id, std::uint32_t value) {
    Item* item = impl_->Find(id);
    if (!Usable(item) || item->source->kind != DialogItemKind::ColorButton) return false;
    SetItemColor(id, value);
    // The colour is stored before the notice so that the listener can read it. Nothing of the
    // dialog is used afterwards, since the listener may let it go.
    impl_->Notice(id, kNoticeColorChosen);
    return true;
}

// Sends a press and a release to the focused widget if it lies in this dialog, else to the window,
// so the key takes the same path as a real one. An unknown name returns false and sends nothing.
bool Dialog::UserKey(const std::string& key) {
    if (!HasWindow()) return false;
    int code = 0;
    if (key == "Return") code = Qt::Key_Return;
    else if (key == "Escape") code = Qt::Key_Escape;
    else if (key == "Tab") code = Qt::Key_Tab;
    else if (key == "F1") code = Qt::Key_F1;
    else if (key == "Ctrl+Z") code = Qt::Key_Z;
    else return false;
    const Qt::KeyboardModifiers mods = code == Qt::Key_Z ? Qt::ControlModifier : Qt::NoModifier;
    QPointer<QWidget> target = QApplication::focusWidget();
    // A dialog hosted in a frame is not a window of its own.
    if (!target || (target != impl_->window && !impl_->window->isAncestorOf(target))) target = impl_->window.data();
    // The key may end the dialog and this object with it: nothing of it is
    // touched after the press.
    QKeyEvent press(QEvent::KeyPress, code, mods);
    QApplication::sendEvent(target, &press);
    // Guarded, so it is null if the press deleted the widget; the release is then left out.
    if (target) {
        QKeyEvent release(QEvent::KeyRelease, code, mods);
        QApplication::sendEvent(target, &release);
    }
    return true;
}

bool Dialog::ContainsFocus() const {
    if (!HasWindow()) return false;
    QWidget* focus = QApplication::focusWidget();
    return focus && (focus == impl_->window || impl_->window->isAncestorOf(focus));
}

// Makes the window if there is none, which runs the listener's init, and leaves it in place
// afterwards. The window need not be on the screen; polishing first applies the style that showing
// it would have applied.
bool Dialog::RenderPng(const std::string& path) {
    if (!Create()) return false;
    QImage image(impl_->window->size(), QImage::Format_RGB32);
    impl_->window->ensurePolished();
    impl_->window->render(&image);
    return image.save(QString::fromStdString(path), "PNG");
}

namespace {
TabArea* TabsOf(const Item* item) {
    return item && item->source->kind == DialogItemKind::Tabs ? static_cast<TabArea*>(item->widget) : nullptr;
}
}  // namespace

void Dialog::SetTabTitles(std::int32_t id, const std::vector<std::string>& titles) {
    TabArea* area = TabsOf(impl_->Find(id));
    if (!area) return;
    // Removing and adding tabs moves the current index several times; the block keeps that from
    // the listener. Afterwards the first tab is current, if there is one.
    const QSignalBlocker quiet(area->bar);
    while (area->bar->count() > 0) area->bar->removeTab(0);
    for (const std::string& title : titles) area->bar->addTab(ToQ(title));
}

int Dialog::TabSelection(std::int32_t id) const {
    const TabArea* area = TabsOf(impl_->Find(id));
    return area ? area->bar->currentIndex() : -1;
}

void Dialog::SetTabSelection(std::int32_t id, int index) {
    TabArea* area = TabsOf(impl_->Find(id));
    if (!area || index < 0 || index >= area->bar->count()) return;
    const QSignalBlocker quiet(area->bar);
    area->bar->setCurrentIndex(index);
}

int Dialog::TabCount(std::int32_t id) const {
    const TabArea* area = TabsOf(impl_->Find(id));
    return area ? area->bar->count() : 0;
}

std::string Dialog::TabTitle(std::int32_t id, int index) const {
    const TabArea* area = TabsOf(impl_->Find(id));
    return area && index >= 0 && index < area->bar->count() ? FromQ(area->bar->tabText(index)) : std::string();
}

WindowRect Dialog::TabDisplayRect(std::int32_t id) const {
    const TabArea* area = TabsOf(impl_->Find(id));
    if (!area) return {};
    // Moved from the area's coordinates to those of the dialog, which is what PlaceChild expects
    // for its rectangle.
    const QRect inside = area->Display().translated(area->pos());
    return WindowRect{inside.left(), inside.top(), inside.left() + inside.width(), inside.top() + inside.height()};
}

// Makes the child dialog a page inside this window. The host is set before Create because Build
// reads it. A child that already has a window is left where it is, and the answer is still true.
bool Dialog::PlaceChild(Dialog& child, const WindowRect& where) {
    if (!HasWindow()) return false;
    if (child.HasWindow()) return true;
    child.impl_->host = impl_->window.data();
    if (!child.Create()) return false;
    QWidget* page = child.impl_->window.data();
    page->move(where.left, where.top);
    page->raise();
    // Hidden explicitly, so that showing the parent does not bring up all its pages; the program
    // shows the one it wants. Raising it first puts it above the tab frame.
    page->hide();
    return true;
}

bool Dialog::UserSelectTab(std::int32_t id, int index) {
    Item* item = impl_->Find(id);
    TabArea* area = Usable(item) ? TabsOf(item) : nullptr;
    if (!area || index < 0 || index >= area->bar->count()) return false;
    area->bar->setFocus(Qt::MouseFocusReason);
    area->bar->setCurrentIndex(index);  // reported when it changes
    return true;
}

GridWindow* Dialog::ItemGrid(std::int32_t id) const {
    const Item* item = impl_->Find(id);
    return item ? item->grid : nullptr;
}

QWidget* DialogItemWidget(Dialog& dialog, std::int32_t id) {
    Item* item = dialog.Internals().Find(id);
    return item ? item->widget : nullptr;
}

// Climbs from the widget through its parents, so a widget nested deep inside an item still finds
// that item. The answer is -1 outside the items and also for an item whose template id is -1.
std::int32_t DialogItemOf(Dialog& dialog, const QWidget* widget) {
    for (; widget; widget = widget->parentWidget())
        for (const Item& item : dialog.Internals().items)
            if (item.widget == widget) return item.source->id;
    return -1;
}

// Deletes the old widget and takes the new one into its place in the list. Position, event filter
// and tab order are not carried over; SetItemTabStops can rebuild the last.
bool ReplaceDialogItem(Dialog& dialog, std::int32_t id, QWidget* replacement, GridWindow* grid) {
    Item* item = dialog.Internals().Find(id);
    if (!item || !replacement) return false;
    delete item->widget;
    item->widget = replacement;
    item->grid = grid;
    return true;
}

// Records the widgets that stand for one item in the tab order and then relinks the whole dialog.
// Qt links only pairs, so changing one item means rebuilding the chain from the template's order.
void SetItemTabStops(Dialog& dialog, std::int32_t id, const std::vector<QWidget*>& widgets) {
    Dialog::Impl& impl = dialog.Internals();
    Item* target = impl.Find(id);
    if (!target) return;
    target->tabStops.assign(widgets.begin(), widgets.end());
    std::vector<QWidget*> order;
    for (const Item& item : impl.items) {
        if (item.source->kind == DialogItemKind::Group) continue;
        // Recorded stops replace the item's own widget. Those deleted since are skipped, and if
        // all are gone the item has no place in the order.
        if (!item.tabStops.empty()) {
            for (const QPointer<QWidget>& w : item.tabStops)
                if (w) order.push_back(w.data());
        } else if (item.widget && item.widget->focusPolicy() != Qt::NoFocus) {
            order.push_back(item.widget);
        }
    }
    for (std::size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

// Takes effect only when the window is built, so it must come before Create.
void SetDialogHost(Dialog& dialog, QWidget* host) { dialog.Internals().host = host; }
QWidget* DialogWidget(Dialog& dialog) { return dialog.Internals().window.data(); }

void InstallModalRunHook(ModalRunHook* hook) { gModalHook = hook; }
ModalRunHook* CurrentModalRunHook() { return gModalHook; }

// Does nothing until an observer is set.
void ShowHelp(std::uint32_t context) {
    if (HelpObserver()) HelpObserver()(context);
}

void SetHelpObserver(std::function<void(std::uint32_t)> observer) { HelpObserver() = std::move(observer); }

}  // namespace platform
