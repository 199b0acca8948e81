/*
 * Draws centred text lines that climb one pixel per timer tick inside a child widget of a dialog's
 * window. TextScroller owns the timer and steers the widget, which holds the lines and the offset
 * that painting reads. The window may delete the widget first, so it is held through a QPointer
 * and checked before later use. The widget also carries a pointer back to its scroller as a
 * property, which is how the lookup functions find scrollers from a dialog alone.
 */
#include "platform/text_scroller.h"

#include <QFontMetrics>
#include <QFrame>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QTimer>

#include <algorithm>

#include "platform/dialog.h"
#include "platform/dialog_internal.h"
#include "platform/text_codec.h"

namespace platform {
namespace {

// At one pixel a step this makes about 20 pixels a second.
constexpr int kStepMilliseconds = 50;
constexpr const char* kScrollerProperty = "quilletTextScroller";

class ScrollerWidget : public QFrame {
public:
    explicit ScrollerWidget(QWidget* parent) : QFrame(parent) {
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setLineWidth(1);
    }
    std::vector<QString> lines;
    int offset = 0;

    int TotalHeight() const {
        // Measured with the widget's current font, as in paintEvent, so that the wrap in Step
        // agrees with what is drawn.
        const int line = QFontMetrics(font()).height();
        return static_cast<int>(lines.size()) * line;
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        const QPalette& pal = palette();
        p.fillRect(contentsRect(), pal.color(QPalette::Active, QPalette::Highlight));
        p.setPen(pal.color(QPalette::Active, QPalette::HighlightedText));
        p.setClipRect(contentsRect());
        const QFontMetrics metrics(font());
        const int line = metrics.height();
        // The lines come in from the bottom edge and leave at the top.
        int y = contentsRect().bottom() + 1 - offset;
        for (const QString& text : lines) {
            p.drawText(QRect(contentsRect().left(), y, contentsRect().width(), line), Qt::AlignHCenter, text);
            y += line;
        }
        // Must end before the base class paints the border, since that opens its own painter on
        // this widget and only one may be active at a time.
        p.end();
        QFrame::paintEvent(event);
    }
};

}  // namespace

struct TextScroller::Impl {
    QPointer<ScrollerWidget> widget;
    QTimer timer;
};

TextScroller::TextScroller(std::int32_t id, std::unique_ptr<Impl> impl) : id_(id), impl_(std::move(impl)) {
    QObject::connect(&impl_->timer, &QTimer::timeout, [this] { Step(); });
}

TextScroller::~TextScroller() {
    impl_->timer.stop();
    // Does nothing if the window has already deleted the widget; otherwise the deletion also takes
    // it out of the window's children, so it is not deleted twice.
    delete impl_->widget.data();
}

std::unique_ptr<TextScroller> TextScroller::Create(Dialog& dialog, std::int32_t id, const WindowRect& rect) {
    QWidget* window = DialogWidget(dialog);
    if (!window) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->widget = new ScrollerWidget(window);
    // Right and bottom are exclusive: left 10 and right 110 give a width of 100.
    impl->widget->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    impl->widget->hide();
    impl->timer.setInterval(kStepMilliseconds);
    std::unique_ptr<TextScroller> scroller(new TextScroller(id, std::move(impl)));
    // Set only now because the property holds the scroller's address, which stays the same while
    // the unique_ptr changes hands.
    scroller->impl_->widget->setProperty(kScrollerProperty, QVariant::fromValue(static_cast<void*>(scroller.get())));
    return scroller;
}

void TextScroller::SetTextItems(const std::vector<std::string>& lines) {
    if (!impl_->widget) return;
    impl_->widget->lines.clear();
    for (const std::string& line : lines) impl_->widget->lines.push_back(QString::fromStdString(Utf8FromCp1252(line)));
    // New text starts again from below the bottom edge.
    impl_->widget->offset = 0;
    impl_->widget->update();
}

void TextScroller::Start() {
    // The tests' manual clock steps it through Step.
    impl_->timer.start();
}

void TextScroller::Stop() { impl_->timer.stop(); }
bool TextScroller::IsRunning() const { return impl_->timer.isActive(); }

void TextScroller::Show(bool show) {
    if (impl_->widget) impl_->widget->setVisible(show);
}

// Tells whether the widget itself was hidden, so it can be true while the dialog's window is not
// on screen.
bool TextScroller::IsShown() const { return impl_->widget && !impl_->widget->isHidden(); }

int TextScroller::Offset() const { return impl_->widget ? impl_->widget->offset : 0; }

// With five 16-pixel lines in a 100-pixel area the offset runs up to 180, and the step after that
// returns it to 0.
void TextScroller::Step() {
    ScrollerWidget* w = impl_->widget;
    if (!w) return;
    // After the last line has left, the list comes in again from below.
    if (++w->offset > w->TotalHeight() + w->contentsRect().height()) w->offset = 0;
    w->update();
}

std::vector<TextScroller*> TextScrollersOf(Dialog& dialog) {
    std::vector<TextScroller*> out;
    QWidget* window = DialogWidget(dialog);
    if (!window) return out;
    for (QObject* child : window->children()) {
        const QVariant v = child->property(kScrollerProperty);
        // Children without the property give an invalid QVariant and are passed over. The pointers
        // handed out are not owned by the caller.
        if (v.isValid()) out.push_back(static_cast<TextScroller*>(v.value<void*>()));
    }
    std::sort(out.begin(), out.end(), [](const TextScroller* a, const TextScroller* b) { return a->Id() < b->Id(); });
    return out;
}

TextScroller* FindTextScroller(Dialog& dialog, std::int32_t id) {
    for (TextScroller* s : TextScrollersOf(dialog))
        if (s->Id() == id) return s;
    return nullptr;
}

}  // namespace platform
