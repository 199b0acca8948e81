/*
 * Puts Qt widgets on a control bar where buttons were and passes their events to the owner's
 * hooks. Each creator finds the button's action by item id, inserts the widget before it and hides
 * the action. The hooks live in the widget and run inside Guarded; the BarTextField and
 * BarComboBox objects only hold a pointer to it. Texts are converted on the way in and out, so
 * callers never handle Qt strings.
 */
#include "platform/bar_controls.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QToolBar>

#include "platform/guard.h"
#include "platform/windows_internal.h"

namespace platform {

using namespace window_parts;

namespace {

// Sees Return and Tab before the focus chain does: both are the field's
// own commands, never a move to the next control.
class HookedLineEdit : public QLineEdit {
public:
    explicit HookedLineEdit(QWidget* parent) : QLineEdit(parent) {}
    BarTextField::Hooks hooks;

    // A missing hook, or one that throws before answering, counts as not consumed, and the key
    // goes on to the field's normal handling.
    bool Offer(BarTextField::Key key) {
        bool consumed = false;
        if (hooks.onKey) Guarded([&] { consumed = hooks.onKey(key); });
        return consumed;
    }

protected:
    // Overrides event rather than keyPressEvent because QWidget's event turns Tab into a focus
    // move before keyPressEvent is reached. The keypad's Enter is reported as Return; Tab with a
    // modifier keeps its usual meaning.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* keyEvent = static_cast<QKeyEvent*>(event);
            const int key = keyEvent->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                if (Offer(BarTextField::Key::Return)) return true;
            } else if (key == Qt::Key_Tab && keyEvent->modifiers() == Qt::NoModifier) {
                if (Offer(BarTextField::Key::Tab)) return true;
            }
        }
        return QLineEdit::event(event);
    }
    void focusInEvent(QFocusEvent* event) override {
        // The hook runs before the field's own handling, so it sees the caret and selection as
        // they were before the focus arrived.
        if (hooks.onFocusIn) Guarded([&] { hooks.onFocusIn(); });
        QLineEdit::focusInEvent(event);
    }
};

// The hidden button's action stays in the bar (its place in the list, its
// state requests); the widget shows in its place.
QAction* ButtonAction(const std::map<std::uint32_t, QAction*>& buttons, std::uint32_t item) {
    auto it = buttons.find(item);
    return it == buttons.end() ? nullptr : it->second;
}

class HookedComboBox : public QComboBox {
public:
    explicit HookedComboBox(QWidget* parent) : QComboBox(parent) {}
    BarComboBox::Hooks hooks;

protected:
    void focusOutEvent(QFocusEvent* event) override {
        QComboBox::focusOutEvent(event);
        // The drop-down taking the keyboard is not the list losing it.
        if (event->reason() == Qt::PopupFocusReason) return;
        if (hooks.onFocusOut) Guarded([&] { hooks.onFocusOut(); });
    }
    void hidePopup() override {
        // The list is hidden first, so onClosed finds it closed and may move the focus or change
        // the entries.
        QComboBox::hidePopup();
        if (hooks.onClosed) Guarded([&] { hooks.onClosed(); });
    }
};

}  // namespace

// The widget belongs to the bar, not to this object. Destroying the BarComboBox leaves the list on
// the bar with its hooks still live, so what they capture must last as long as the widget; and the
// BarComboBox must not be used once the bar is gone.
struct BarComboBox::Impl {
    HookedComboBox* combo = nullptr;
};

BarComboBox::BarComboBox(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
BarComboBox::~BarComboBox() = default;

std::unique_ptr<BarComboBox> BarComboBox::Create(ControlBar& bar, std::uint32_t item, int width, Hooks hooks) {
    QAction* action = ButtonAction(bar.impl_->buttons, item);
    // Tested before anything is made, so an unknown item leaves the bar unchanged.
    if (!action) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->combo = new HookedComboBox(bar.impl_->bar);
    impl->combo->hooks = std::move(hooks);
    impl->combo->setFixedWidth(width);
    impl->combo->setObjectName(QString::number(item));
    // Only a click or the program gives it the keyboard: never the window's
    // first focus, which would leave the list as the window goes inactive.
    impl->combo->setFocusPolicy(Qt::ClickFocus);
    // The lambda takes the widget's pointer because impl is moved away below. Naming the widget as
    // context ends the connection with it.
    HookedComboBox* combo = impl->combo;
    QObject::connect(combo, &QComboBox::activated, combo, [combo](int index) {
        if (combo->hooks.onChosen) Guarded([&] { combo->hooks.onChosen(index); });
    });
    // insertWidget places the list just before the action, and hiding the action then leaves the
    // list in the button's spot.
    bar.impl_->bar->insertWidget(action, impl->combo);
    action->setVisible(false);
    // The constructor is private, so make_unique cannot reach it.
    return std::unique_ptr<BarComboBox>(new BarComboBox(std::move(impl)));
}

void BarComboBox::AddEntry(const std::string& text, std::uint32_t data) { impl_->combo->addItem(ToQt(text), data); }
int BarComboBox::Count() const { return impl_->combo->count(); }
int BarComboBox::Selected() const { return impl_->combo->currentIndex(); }
void BarComboBox::Select(int index) { impl_->combo->setCurrentIndex(index); }
std::string BarComboBox::EntryText(int index) const { return FromQt(impl_->combo->itemText(index)); }
// An index without an entry gives 0, the same as an entry that carries 0; check the index first
// where that matters.
std::uint32_t BarComboBox::EntryData(int index) const { return impl_->combo->itemData(index).toUInt(); }
int BarComboBox::Find(const std::string& text) const {
    // The whole text must match, case included: "Arial" is not found by "arial". Of two equal
    // entries the first is returned.
    return impl_->combo->findText(ToQt(text), Qt::MatchExactly);
}
bool BarComboBox::IsEnabled() const { return impl_->combo->isEnabled(); }
void BarComboBox::SetEnabled(bool enabled) { impl_->combo->setEnabled(enabled); }
bool BarComboBox::HasFocus() const { return QApplication::focusWidget() == impl_->combo; }
void BarComboBox::Focus() { impl_->combo->setFocus(Qt::OtherFocusReason); }
void BarComboBox::SetToolTip(const std::string& tip) { impl_->combo->setToolTip(ToQt(tip)); }
std::string BarComboBox::ToolTip() const { return FromQt(impl_->combo->toolTip()); }
void BarComboBox::SetListWidth(int width) { impl_->combo->view()->setMinimumWidth(width); }
// Setting the index does not raise activated, so it is emitted by hand to reach onChosen, after
// the index has changed. With three entries, 0 to 2 are accepted and -1 or 3 refused; choosing the
// current entry again still calls the hook.
bool BarComboBox::Choose(int index) {
    QComboBox* combo = impl_->combo;
    if (!combo->isEnabled() || index < 0 || index >= combo->count()) return false;
    combo->setCurrentIndex(index);
    emit combo->activated(index);
    return true;
}

// Owned by the bar on the same terms as the drop-down list's widget.
struct BarTextField::Impl {
    HookedLineEdit* edit = nullptr;
};

BarTextField::BarTextField(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
BarTextField::~BarTextField() = default;

std::unique_ptr<BarTextField> BarTextField::Create(ControlBar& bar, std::uint32_t item, int width, int height,
                                                   Hooks hooks) {
    QAction* action = ButtonAction(bar.impl_->buttons, item);
    if (!action) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->edit = new HookedLineEdit(bar.impl_->bar);
    impl->edit->hooks = std::move(hooks);
    impl->edit->setFixedSize(width, height);
    impl->edit->setFocusPolicy(Qt::ClickFocus);
    impl->edit->setObjectName(QString::number(item));
    bar.impl_->bar->insertWidget(action, impl->edit);
    action->setVisible(false);
    return std::unique_ptr<BarTextField>(new BarTextField(std::move(impl)));
}

std::string BarTextField::Text() const { return FromQt(impl_->edit->text()); }
void BarTextField::SetText(const std::string& text) {
    // Qt's setText also drops the undo history, so CanUndo is false afterwards; TypeText keeps the
    // step.
    impl_->edit->setText(ToQt(text));
    impl_->edit->setModified(false);
}
void BarTextField::TypeText(const std::string& text) {
    // With everything selected, insert replaces the old text, and an empty string simply deletes
    // it.
    impl_->edit->selectAll();
    impl_->edit->insert(ToQt(text));  // as typed: undoable and marked modified
}
bool BarTextField::IsModified() const { return impl_->edit->isModified(); }
void BarTextField::SetModified(bool modified) { impl_->edit->setModified(modified); }
bool BarTextField::IsEnabled() const { return impl_->edit->isEnabled(); }
void BarTextField::SetEnabled(bool enabled) { impl_->edit->setEnabled(enabled); }
bool BarTextField::HasFocus() const { return QApplication::focusWidget() == impl_->edit; }
// False means without marking: a selection is dropped, not extended.
void BarTextField::PutCaretAtEnd() { impl_->edit->end(false); }
void BarTextField::Focus(bool selectAll) {
    // The keyboard comes back to the bar's window first: a floating bar
    // shown meanwhile (the Image Tools bar) may have been given it.
    if (QWidget* window = impl_->edit->window(); window && !window->isActiveWindow()) window->activateWindow();
    impl_->edit->setFocus(Qt::OtherFocusReason);
    // Comes after setFocus, so nothing done on gaining the focus, the onFocusIn hook included, can
    // undo the selection.
    if (selectAll) impl_->edit->selectAll();
}
bool BarTextField::HasSelection() const { return impl_->edit->hasSelectedText(); }
bool BarTextField::CanUndo() const { return impl_->edit->isUndoAvailable(); }
void BarTextField::Cut() { impl_->edit->cut(); }
void BarTextField::Copy() { impl_->edit->copy(); }
// Deletes the selection, or with none the one character right of the caret, not the whole text.
void BarTextField::Clear() { impl_->edit->del(); }
void BarTextField::Paste() { impl_->edit->paste(); }
void BarTextField::Undo() { impl_->edit->undo(); }
void BarTextField::SelectAll() { impl_->edit->selectAll(); }
std::string BarTextField::SelectedText() const { return FromQt(impl_->edit->selectedText()); }

// The event is sent at once and through the application's event filters, so the program's
// PreTranslateMessage may take the key before the field sees it. True means that the key was sent,
// not that onKey consumed it.
bool BarTextField::DeliverKey(Key key) {
    if (!HasFocus()) return false;
    QKeyEvent press(QEvent::KeyPress, key == Key::Return ? Qt::Key_Return : Qt::Key_Tab, Qt::NoModifier,
                    key == Key::Return ? QStringLiteral("\r") : QStringLiteral("\t"));
    QApplication::sendEvent(impl_->edit, &press);
    return true;
}

bool PlaceBarLabel(ControlBar& bar, std::uint32_t item, const std::string& text, int width) {
    QAction* action = ButtonAction(bar.impl_->buttons, item);
    if (!action) return false;
    // No wrapper is handed out: the bar owns the label, and the item number set as its object name
    // is what finds it later.
    auto* label = new QLabel(ToQt(text), bar.impl_->bar);
    label->setFixedWidth(width);
    label->setObjectName(QString::number(item));
    bar.impl_->bar->insertWidget(action, label);
    action->setVisible(false);
    return true;
}

}  // namespace platform
