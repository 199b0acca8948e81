/*
 * Slides a coloured band across a strip widget laid over part of a parent window. Each timer tick
 * raises the strip's step count and asks for a repaint; the band's place is computed from that
 * count, so painting and ColorAt agree. The parent widget owns the strip and may delete it first,
 * so the methods that reach into it test for it.
 */
#include "platform/busy_animation.h"

#include "platform/dialog.h"
#include "platform/dialog_internal.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace platform {

namespace {

constexpr int kStepMs = 50;
constexpr int kStepPixels = 4;

class Strip final : public QWidget {
public:
    Strip(QWidget* parent, const WindowRect& rect) : QWidget(parent) {
        setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
        // Qt skips clearing the background, so paintEvent must cover the whole strip; the ground
        // fill does that.
        setAttribute(Qt::WA_OpaquePaintEvent);
        hide();
    }

    std::uint32_t band = 0x000080, ground = 0xC0C0C0;
    int step = 0;

    int BandWidth() const { return std::max(8, width() / 4); }
    // The band enters at the left, leaves at the right, and comes round again.
    int BandLeft() const {
        // The band's width is added so that it slides fully out before wrapping. At width 100 the
        // band is 25 and the cycle 125: step 0 gives -25, step 31 gives 99, step 32 wraps to -22.
        const int cycle = width() + BandWidth();
        return cycle > 0 ? (step * kStepPixels) % cycle - BandWidth() : 0;
    }
    std::uint32_t ColorAt(int x) const {
        const int left = BandLeft();
        return x >= left && x < left + BandWidth() ? band : ground;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor::fromRgb(ground));
        painter.fillRect(BandLeft(), 0, BandWidth(), height(), QColor::fromRgb(band));
    }
};

}  // namespace

struct BusyAnimation::Impl {
    QPointer<Strip> strip;  // owned by the parent widget, which may go first
    QTimer timer;
};

BusyAnimation::BusyAnimation(QWidget* parent, const WindowRect& rect) : impl_(std::make_unique<Impl>()) {
    impl_->strip = new Strip(parent, rect);
    Impl* impl = impl_.get();
    // With the strip as context object Qt drops the connection when the strip dies, so the lambda
    // needs no null check.
    QObject::connect(&impl->timer, &QTimer::timeout, impl->strip.data(), [impl] {
        ++impl->strip->step;
        impl->strip->update();
    });
}

BusyAnimation::~BusyAnimation() {
    impl_->timer.stop();
    // The QPointer is null if the parent has already deleted the strip, and deleting null does
    // nothing.
    delete impl_->strip;
}

void BusyAnimation::SetColors(std::uint32_t band, std::uint32_t ground) {
    if (!impl_->strip) return;
    // Palette colours carry alpha in the top byte; masking it keeps ColorAt's answers plain
    // 0xRRGGBB.
    impl_->strip->band = band & 0xFFFFFF;
    impl_->strip->ground = ground & 0xFFFFFF;
    impl_->strip->update();
}

void BusyAnimation::Start() {
    // A second Start while running is ignored, so the band does not jump back to step 0.
    if (impl_->timer.isActive() || !impl_->strip) return;
    impl_->strip->step = 0;
    impl_->strip->show();
    impl_->timer.start(kStepMs);
}

void BusyAnimation::Stop() {
    impl_->timer.stop();
    if (impl_->strip) impl_->strip->hide();
}

bool BusyAnimation::Running() const { return impl_->timer.isActive(); }
int BusyAnimation::Step() const { return impl_->strip ? impl_->strip->step : 0; }
std::uint32_t BusyAnimation::ColorAt(int x) const { return impl_->strip ? impl_->strip->ColorAt(x) : 0; }

std::unique_ptr<BusyAnimation> MakeBusyAnimationOver(Dialog& dialog, std::int32_t itemId) {
    QWidget* window = DialogWidget(dialog);
    const WindowRect rect = dialog.ItemRect(itemId);
    if (!window || rect.right <= rect.left || rect.bottom <= rect.top) return nullptr;
    auto animation = std::make_unique<BusyAnimation>(window, rect);
    const QPalette palette = QApplication::palette();
    animation->SetColors(palette.color(QPalette::Active, QPalette::Highlight).rgb(),
                         palette.color(QPalette::Active, QPalette::Button).rgb());
    return animation;
}

}  // namespace platform
