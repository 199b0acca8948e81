// Dialog windows in tests: a listener that ignores everything, and the
// shown top-level window of a caption.
#pragma once
#include <QApplication>
#include <QWidget>

#include "platform/dialog.h"

class SilentDialogListener final : public platform::DialogListener {
    void OnDialogInit(platform::Dialog&) override {}
    void OnDialogNotice(platform::Dialog&, std::int32_t, int) override {}
    void OnDialogHelp(platform::Dialog&) override {}
};

inline QWidget* ShownWindowTitled(const char* caption) {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->windowTitle() == caption) return top;
    return nullptr;
}
