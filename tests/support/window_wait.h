// Window tests on a real X server: waiting for a window surface to be
// painted once with nothing left to redraw, and grabbing what the screen
// then shows of a widget.
#pragma once
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include "platform/window_surface.h"
#include "tests/support/dialog_windows.h"  // ShownWindowTitled

// Painter: anything with a count of `redraws` its paints raise. True once
// the window was painted; false after five seconds without.
template <class Painter>
bool ShowAndWaitForPaint(platform::WindowSurface& window, const Painter& painter) {
    window.Show();
    if (!QTest::qWaitForWindowExposed(static_cast<QWidget*>(window.Widget()))) return false;
    QElapsedTimer timer;
    timer.start();
    while ((painter.redraws == 0 || !window.MustRedraw().IsEmpty()) && timer.elapsed() < 5000)
        QTest::qWait(20);
    return painter.redraws > 0;
}

// What the screen shows of the widget, once the events waiting have run.
inline QImage GrabFromScreen(QWidget* widget) {
    QApplication::processEvents();
    return widget->screen()->grabWindow(widget->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// How many pixels of two pictures differ (alpha aside); -1 when their
// sizes differ.
inline int DifferingPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return -1;
    int differ = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) differ += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF);
    return differ;
}
