// Control bars and the status bar of the main window.
#include <QFont>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QStatusBar>
#include <QToolBar>

#include "platform/guard.h"
#include "platform/toolbar_resources.h"
#include "platform/windows_internal.h"

namespace platform {

using namespace window_parts;


// The QToolBar is a child of the main window and lands in its top area for the moment.
// CreateControlBar then lists the id in a row, and RebuildSide moves the bar to its real side.
ControlBar::ControlBar(MainWindow& owner, std::uint32_t id, const std::string& caption)
    : impl_(std::make_unique<Impl>()), id_(id) {
    auto* window = static_cast<QMainWindow*>(owner.Widget());
    impl_->bar = new QToolBar(ToQt(caption), window);
    impl_->bar->setObjectName(QString::number(id));
    // The main window docks it where it belongs.
    window->addToolBar(impl_->bar);
}

ControlBar::~ControlBar() = default;

// The button starts disabled, and UpdateButtons later hands its action to the command router.
// Adding a command twice leaves two actions on the bar, but lookups by command find only the later
// one.
void ControlBar::AddButton(std::uint32_t command) {
    std::string tip = Tip(command);
    // Without a tip the text falls back to the number, so command 105 reads "105".
    QAction* action = impl_->bar->addAction(ToQt(tip.empty() ? std::to_string(command) : tip));
    action->setProperty(kIdProperty, command);
    action->setStatusTip(ToQt(Prompt(command)));
    action->setToolTip(ToQt(tip));
    action->setEnabled(false);
    // The handler is read at each click, so one set later also serves buttons already added.
    // Unless it returns true, the command goes on to RunFromUi.
    QObject::connect(action, &QAction::triggered, [this, command] {
        bool taken = false;
        if (impl_->handler) Guarded([&] { taken = impl_->handler(command); });
        if (!taken) RunFromUi(command);
    });
    impl_->buttons[command] = action;
    impl_->items.push_back(command);
}

void ControlBar::AddSeparator() {
    impl_->bar->addSeparator();
    // A zero marks the separator, so the list keeps the bar's full order, as in 101, 0, 102.
    impl_->items.push_back(0);
}

const std::vector<std::uint32_t>& ControlBar::Items() const { return impl_->items; }

namespace {

// The button's image: its glyph drawn to fit, in our own plain style.
QIcon GlyphIcon(const ToolbarItem& item, int width, int height) {
    const qreal scale = 2;  // drawn at twice the size, for sharp edges on any screen
    QImage image(int(width * scale), int(height * scale), QImage::Format_ARGB32_Premultiplied);
    // From here on painting counts in logical pixels: a 16 by 15 button has a 32 by 30 image, yet
    // the font and the rectangle below use 16 and 15.
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The color is packed with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, so
    // 0xFF8000 gives 255, 128, 0.
    const QColor ink(int((item.color >> 16) & 0xFF), int((item.color >> 8) & 0xFF), int(item.color & 0xFF));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setBold(true);
    const QString text = QString::fromUtf8(item.glyph.c_str());
    // The largest size that leaves a pixel of width free wins. A height of 15 tries 12 down to 6;
    // when even 6 is too wide, the loop ends at 5, which is used unmeasured.
    int pixels = height - 3;
    for (; pixels > 5; --pixels) {
        font.setPixelSize(pixels);
        if (QFontMetrics(font).horizontalAdvance(text) <= width - 1) break;
    }
    font.setPixelSize(pixels);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(QRectF(0, 0, width, height), Qt::AlignCenter, text);
    // Painting must be over before the image is turned into a pixmap.
    painter.end();
    return QIcon(QPixmap::fromImage(image));
}

}  // namespace

// Buttons are appended to those already on the bar. A resource that fails to load returns false
// before the bar is touched.
bool ControlBar::LoadToolBar(std::uint32_t resourceId) {
    ToolbarResource resource;
    if (!LoadToolbarResource(resourceId, resource)) return false;
    impl_->bar->setIconSize(QSize(resource.width, resource.height));
    for (const ToolbarItem& item : resource.items) {
        if (item.separator) {
            AddSeparator();
            continue;
        }
        AddButton(item.id);
        // AddButton has just stored this action, so the subscript finds it and makes no empty
        // entry.
        impl_->buttons[item.id]->setIcon(GlyphIcon(item, resource.width, resource.height));
    }
    return true;
}
// This is the bar's own setting: a bar that was shown counts as visible even while the main window
// is still hidden.
bool ControlBar::IsVisible() const { return !impl_->bar->isHidden(); }
void ControlBar::SetVisible(bool visible) { impl_->bar->setVisible(visible); }

void ControlBar::UpdateButtons() {
    // One router serves the whole pass, so all buttons are judged against the same active window.
    const CommandRouter router = CommandRouter::ForActiveWindow();
    for (auto& entry : impl_->buttons) {
        ActionState state(entry.second, CommandState::Kind::Button);
        Guarded([&] { router.UpdateState(state); });
    }
}

bool ControlBar::ButtonScreenRect(std::uint32_t command, WindowRect& rect) const {
    auto it = impl_->buttons.find(command);
    if (it == impl_->buttons.end()) return false;
    QWidget* button = impl_->bar->widgetForAction(it->second);
    if (!button) return false;
    const QPoint origin = button->mapToGlobal(QPoint(0, 0));
    // Right and bottom lie one past the button: an origin of 100, 40 and a size of 24 by 22 give
    // 100, 40, 124, 62.
    rect = {origin.x(), origin.y(), origin.x() + button->width(), origin.y() + button->height()};
    return true;
}

void ControlBar::SetButtonTip(std::uint32_t command, const std::string& tip) {
    auto it = impl_->buttons.find(command);
    if (it != impl_->buttons.end()) it->second->setToolTip(ToQt(tip));
}

// An empty handler sends the clicks straight to RunFromUi again.
void ControlBar::SetButtonHandler(std::function<bool(std::uint32_t)> handler) { impl_->handler = std::move(handler); }

void ControlBar::SetKeepsFocusAway(bool keep) {
    impl_->keepsFocusAway = keep;
    // Only a floating bar is a window that can take the flag now. For a docked one the stored
    // value waits until FloatBar builds its window.
    if (impl_->bar->isWindow()) impl_->bar->setWindowFlag(Qt::WindowDoesNotAcceptFocus, keep);
}

bool ControlBar::ClickButton(std::uint32_t command) {
    auto it = impl_->buttons.find(command);
    if (it == impl_->buttons.end() || !it->second->isEnabled()) return false;
    // This runs the same connected code as a user's click, before returning. True means that the
    // click was delivered, not that the command succeeded.
    it->second->trigger();
    return true;
}

bool ControlBar::ButtonCorner(std::uint32_t command, int& x, int& y) const {
    auto it = impl_->buttons.find(command);
    if (it == impl_->buttons.end()) return false;
    QWidget* button = impl_->bar->widgetForAction(it->second);
    if (!button) return false;
    // The point lies just outside the button's top right corner: with the origin at 100, 40 and a
    // width of 24 it is 124, 39.
    const QPoint corner = button->mapToGlobal(QPoint(button->width(), -1));
    x = corner.x();
    y = corner.y();
    return true;
}

bool ControlBar::ButtonState(std::uint32_t command, bool& enabled, bool& checked) const {
    auto it = impl_->buttons.find(command);
    if (it == impl_->buttons.end()) return false;
    enabled = it->second->isEnabled();
    checked = it->second->isChecked();
    return true;
}


StatusBar::StatusBar(MainWindow& owner, std::uint32_t id, const std::vector<std::uint32_t>& panes)
    : impl_(std::make_unique<Impl>()), id_(id) {
    auto* window = static_cast<QMainWindow*>(owner.Widget());
    impl_->bar = new QStatusBar(window);
    impl_->bar->setObjectName(QString::number(id));
    impl_->bar->setSizeGripEnabled(true);
    for (std::uint32_t pane : panes) {
        auto* label = new QLabel(impl_->bar);
        if (pane == 0) {
            label->setText(ToQt(Prompt(kIdleMessage)));
            impl_->bar->addWidget(label, 1);
        } else {
            // An indicator keeps the width of its text.
            std::string text;
            LookupString(static_cast<int>(pane), text);
            // The looked-up text only sets the width, 38 for a text 30 pixels wide; the label
            // stays empty until SetPaneText fills it.
            label->setMinimumWidth(label->fontMetrics().horizontalAdvance(ToQt(text)) + 8);
            label->setFrameShape(QFrame::Panel);
            label->setFrameShadow(QFrame::Sunken);
            impl_->bar->addPermanentWidget(label);
        }
        impl_->panes.push_back({pane, label});
    }
    window->setStatusBar(impl_->bar);
    impl_->bar->show();
}

StatusBar::~StatusBar() = default;

std::vector<std::uint32_t> StatusBar::Panes() const {
    std::vector<std::uint32_t> ids;
    for (const auto& p : impl_->panes) ids.push_back(p.first);
    return ids;
}

// An empty result means either an empty pane or an id that is not on the bar.
std::string StatusBar::PaneText(std::uint32_t pane) const {
    for (const auto& p : impl_->panes)
        if (p.first == pane) return FromQt(p.second->text());
    return {};
}

void StatusBar::SetPaneText(std::uint32_t pane, const std::string& text) {
    for (const auto& p : impl_->panes)
        if (p.first == pane) p.second->setText(ToQt(text));
}

bool StatusBar::IsVisible() const { return !impl_->bar->isHidden(); }
void StatusBar::SetVisible(bool visible) { impl_->bar->setVisible(visible); }

}  // namespace platform
