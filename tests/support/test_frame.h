// A document frame for headless tests: a PCommonWindow on a main window
// that is never made, so no widget exists and nothing is shown.
#pragma once
#include "app/common_window.h"
#include "platform/windows.h"

inline platform::MainWindow& UnshownMainWindow() {
    static platform::MainWindow main;
    return main;
}

struct TestFrame : PCommonWindow {
    TestFrame() : PCommonWindow(UnshownMainWindow()) {}
};
