/*
 * Keeps one program-wide pointer to the applet runtime in use and lends a do-nothing object while
 * that pointer is null, so callers get a reference they can call without a test. The refusal they
 * have to handle is OpenSession returning false.
 */
#include "platform/applet_runtime.h"

namespace platform {
namespace {

// No applet runtime on this platform: no session ever opens, so nothing
// else is reached.
class AbsentAppletRuntime final : public AppletRuntime {
  public:
    bool OpenSession() override { return false; }
    void CloseSession() override {}
    void SetConsoleOutput(AppletConsoleOutput) override {}
    bool LoadApplets(const char*) override { return false; }
    std::int32_t AppletCount() override { return 0; }
    AppletHandle GetApplet(std::int32_t) override { return 0; }
    void DeleteApplet(AppletHandle) override {}
    void* CreateEmbeddedFrame(AppletHandle, Surface*) override { return nullptr; }
    void MoveFrame(void*, const AppletFrameRect&) override {}
    void ShowFrame(void*) override {}
    void DestroyFrame(void*) override {}
    void SetShowDocument(AppletHandle, AppletShowDocument) override {}
    void Init(AppletHandle) override {}
    void Start(AppletHandle) override {}
    void Repaint(AppletHandle) override {}
    void ShutDown(AppletHandle) override {}
};

AbsentAppletRuntime gAbsentRuntime;
AppletRuntime* gRuntime = nullptr;

} // namespace

AppletRuntime& GetAppletRuntime() { return gRuntime ? *gRuntime : gAbsentRuntime; }

// Only the pointer is kept: the runtime must outlive its time here, so install null before
// destroying it.
void InstallAppletRuntime(AppletRuntime* runtime) { gRuntime = runtime; }

} // namespace platform
