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
