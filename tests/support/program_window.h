// Test equipment for window-system tests of the program itself: the
// program's application started on a home of its own (memory secret
// store), and a count of the pixels in which the screen shows a window
// otherwise than its widgets render it.
#pragma once
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdlib>
#include <memory>

#include "app/application.h"
#include "platform/secret_store.h"

// Null when the home cannot be had or the program does not start.
inline std::unique_ptr<cHtmlApp> StartProgramInHome(const QTemporaryDir& home) {
    if (!home.isValid()) return nullptr;
    setenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8().constData(), 1);
    // No splash window: it would take the first press.
    static int argc = 2;
    static char name[] = "quillet";
    static char noSplash[] = "--no-splash";
    static char* argv[] = {name, noSplash, nullptr};
    cHtmlApp::SetSecretStoreMaker(
        []() -> std::unique_ptr<platform::SecretStore> { return std::make_unique<platform::MemorySecretStore>(); });
    auto app = std::make_unique<cHtmlApp>(argc, argv);
    if (!app->Start()) return nullptr;
    return app;
}

// -1 when the two differ in size.
inline int PixelsScreenDiffers(QWidget* widget) {
    const QImage rendered = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage shot =
        widget->screen()->grabWindow(widget->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    if (shot.size() != rendered.size()) return -1;
    int differ = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            differ += (shot.pixel(x, y) & 0xFFFFFF) != (rendered.pixel(x, y) & 0xFFFFFF);
    return differ;
}
