// The wait for a drag to begin, driven through the window system's input
// queue as real presses, moves and releases arrive.
#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include "platform/drag.h"

namespace {

struct Releases : QWidget {
    void mouseReleaseEvent(QMouseEvent*) override { ++releases; }
    void mouseMoveEvent(QMouseEvent*) override { ++moves; }
    int releases = 0;
    int moves = 0;
};

TEST(DragStart, BeginsOutsideTheStartRectangleAndAReleaseInsideIsAClick) {
    const int distance = QGuiApplication::styleHints()->startDragDistance();
    struct Case {
        QPoint step;   // where the pointer goes after the press
        bool release;  // then the button comes up
        bool begun;
    } cases[] = {
        {QPoint(distance + 2, 0), false, true},
        {QPoint(distance / 2, 0), true, false},
        {QPoint(0, 0), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step.x());
        Releases widget;
        widget.setMouseTracking(true);
        widget.resize(200, 100);
        widget.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
        QWindow* window = widget.windowHandle();
        const QPoint press(50, 50);
        QCursor::setPos(widget.mapToGlobal(press));
        QTest::mousePress(window, Qt::LeftButton, {}, press);
        ASSERT_TRUE(QGuiApplication::mouseButtons() & Qt::LeftButton);
        QTimer::singleShot(0, [&] {
            QTest::mouseMove(window, press + c.step);
            if (c.release) QTest::mouseRelease(window, Qt::LeftButton, {}, press + c.step);
        });
        const int movesBefore = widget.moves;
        EXPECT_EQ(platform::WaitForDragStart(), c.begun);
        EXPECT_EQ(widget.moves, movesBefore);  // the wait keeps the pointer to itself
        EXPECT_EQ(widget.releases, 0);         // not yet: the press is still being handled
        QApplication::processEvents();
        EXPECT_EQ(widget.releases, c.release ? 1 : 0);
        if (!c.release) QTest::mouseRelease(window, Qt::LeftButton, {}, press + c.step);
    }
}

TEST(DragStart, NoButtonHeldBeginsNoDragAndHooksAnswerInstead) {
    ASSERT_FALSE(QGuiApplication::mouseButtons() & Qt::LeftButton);
    EXPECT_FALSE(platform::WaitForDragStart());
    platform::SetDragLoopHook([](const platform::DropData&) { return platform::kDropEffectNone; });
    EXPECT_TRUE(platform::WaitForDragStart());  // scripted drags begin at once
    platform::SetDragStartHook([] { return false; });
    EXPECT_FALSE(platform::WaitForDragStart());
    platform::SetDragStartHook(nullptr);
    platform::SetDragLoopHook(nullptr);
}

}  // namespace
