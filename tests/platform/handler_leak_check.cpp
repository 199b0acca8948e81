// Leaks on purpose inside an event handler that Qt calls; run by
// CTest as a test expected to fail: it fails only when the leak checker
// reports the leak. Should a suppression come to hide leaks with Qt or GLib
// frames below them, the leak goes unseen, this program exits cleanly, and
// the test fails.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

namespace {

void* volatile gHeld = nullptr;

class LeakingReceiver : public QObject {
  public:
    bool event(QEvent* e) override {
        if (e->type() != QEvent::User) return QObject::event(e);
        LeakFromHandler();
        return true;
    }

  private:
    // Kept out of line so that the allocation's stack shows it above Qt's
    // event delivery.
    __attribute__((noinline)) static void LeakFromHandler() {
        gHeld = std::malloc(400);
        std::memset(gHeld, 1, 400);
        gHeld = nullptr;
    }
};

TEST(LeakCheck, ALeakInsideAQtHandlerIsReported) {
    LeakingReceiver receiver;
    // Delivered by the event loop, so that the loop's frames (GLib's where
    // Qt runs on it) sit below the handler as well as Qt's.
    QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    EXPECT_EQ(gHeld, nullptr);
}

} // namespace
