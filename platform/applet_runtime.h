// platform::AppletRuntime: the applet manager that applet elements run
// their applets through in preview: a session (opened once, kept until
// exit), the applets of a page loaded from an HTML file and listed in load
// order, an embedded frame window per applet in a host window, the Init,
// Start, Repaint and ShutDown steps, and two callbacks into the program
// (console output, show a document). Applets are opaque numbers; 0 is none.
//
// This platform has no applet runtime: the installed one is the absent one,
// whose session never opens, so applets stay placeholders. Tests install a
// stand-in of their own.
#pragma once
#include <cstdint>

namespace platform {

class Surface;

using AppletHandle = std::intptr_t;

// Text the applets print.
using AppletConsoleOutput = void (*)(const char* text, std::int32_t length);
// An applet asks to show a document; the answer is a result code.
using AppletShowDocument = std::int32_t (*)(const char* url, const char* target);

struct AppletFrameRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

class AppletRuntime {
  public:
    virtual ~AppletRuntime() = default;

    // False when no session can be had.
    virtual bool OpenSession() = 0;
    virtual void CloseSession() = 0;
    virtual void SetConsoleOutput(AppletConsoleOutput output) = 0;

    // Loads the applets of the HTML file; false when it cannot.
    virtual bool LoadApplets(const char* pagePath) = 0;
    virtual std::int32_t AppletCount() = 0;
    virtual AppletHandle GetApplet(std::int32_t index) = 0;
    virtual void DeleteApplet(AppletHandle applet) = 0;

    // The applet's frame window inside the host window; null when none.
    virtual void* CreateEmbeddedFrame(AppletHandle applet, Surface* host) = 0;
    virtual void MoveFrame(void* frame, const AppletFrameRect& bounds) = 0;
    virtual void ShowFrame(void* frame) = 0;
    virtual void DestroyFrame(void* frame) = 0;
    virtual void SetShowDocument(AppletHandle applet, AppletShowDocument callback) = 0;

    virtual void Init(AppletHandle applet) = 0;
    virtual void Start(AppletHandle applet) = 0;
    virtual void Repaint(AppletHandle applet) = 0;
    virtual void ShutDown(AppletHandle applet) = 0;
};

// The installed runtime; the absent one when none is.
AppletRuntime& GetAppletRuntime();
// Installs a runtime (not owned); null puts the absent one back.
void InstallAppletRuntime(AppletRuntime* runtime);

} // namespace platform
