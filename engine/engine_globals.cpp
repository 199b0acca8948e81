/*
 * Builds and tears down the objects the engine shares: a small in-memory screen surface with its
 * device context and port, the selection pattern, the offscreen port, the font set table and the
 * style pool. Startup creates them in order of dependence, and any failure runs the full shutdown,
 * which therefore has to cope with a half-built set. The getters return null until startup has
 * made their object and again after shutdown.
 */
#include "engine/engine_globals.h"

#include <memory>
#include <new>

#include "engine/text_style.h"
#include "platform/device_context.h"
#include "platform/surface.h"
#include "toolbox/clipboard.h"
#include "toolbox/font_set.h"
#include "toolbox/graphics.h"
#include "toolbox/memory.h"
#include "toolbox/offscreen_port.h"
#include "toolbox/port.h"
#include "toolbox/region.h"

namespace {

// Gives both the surface's sides and the area attached to the port, so the two agree.
constexpr int kScreenSurfaceSize = 16;

void* gInstance = nullptr;
bool gStarted = false;
std::unique_ptr<platform::MemorySurface> gScreenSurface;
platform::DeviceContext* gScreenDC = nullptr;
cPort* gScreenPort = nullptr;
cOffscreenPort* gOffscreenPort = nullptr;
cTextStylePool* gEnginePool = nullptr;
cPattern* gSelectionPattern = nullptr;
bool gPreviewMode = false;

// Grey on black every other pixel of every other row: the selection frame.
constexpr std::uint16_t kSelectionPatternRows[8] = {0xAAAA, 0x0000, 0xAAAA, 0x0000,
                                                    0xAAAA, 0x0000, 0xAAAA, 0x0000};

// Null stands for both a refused and a failed allocation, so callers need a single test.
template <class T, class... Args> T* Make(Args&&... args) {
    if (!AllocationAllowed()) return nullptr;
    return new (std::nothrow) T(std::forward<Args>(args)...);
}

} // namespace

ResultCode InitFlowEngine(void* instance) {
    if (gStarted) return kNoErr;
    // Set before the work starts; the shutdown on a failure path clears it, so a later call can
    // try again. Calls are not counted: one shutdown undoes any number of starts.
    gStarted = true;
    gInstance = instance;
    RegisterFlavorFormats();
    if (!InitGraphics()) {
        TermFlowEngine();
        return kMemFullErr;
    }
    // No clipboard owner window is needed on this platform.
    gScreenSurface = AllocationAllowed()
                         ? platform::MemorySurface::Create(kScreenSurfaceSize, kScreenSurfaceSize)
                         : nullptr;
    // Each step runs only if the one before succeeded, so testing the last pointer covers the
    // surface, the context and the port.
    if (gScreenSurface) gScreenDC = Make<platform::DeviceContext>(gScreenSurface.get());
    if (gScreenDC) gScreenPort = Make<cPort>(nullptr);
    if (!gScreenPort) {
        TermFlowEngine();
        return kMemFullErr;
    }
    gScreenPort->AttachDC(gScreenDC, kScreenSurfaceSize, kScreenSurfaceSize);
    gScreenPort->Lock(gScreenDC);
    gCurrentPort = gScreenPort;
    InitTempRegionPool();
    gSelectionPattern = Make<cPattern>(kSelectionPatternRows);
    if (!gSelectionPattern) {
        TermFlowEngine();
        return kMemFullErr;
    }
    gOffscreenPort = Make<cOffscreenPort>();
    if (gOffscreenPort) gFontSetTable = Make<cFontSetTable>();
    if (gFontSetTable) gEnginePool = Make<cTextStylePool>();
    if (!gEnginePool) {
        TermFlowEngine();
        return kMemFullErr;
    }
    SetStylePool(gEnginePool);
    return kNoErr;
}

void TermFlowEngine() {
    FreeTempRegionPool();
    delete gSelectionPattern;
    gSelectionPattern = nullptr;
    delete gFontSetTable;
    gFontSetTable = nullptr;
    // The port goes before the device context it draws on.
    if (gScreenPort) {
        // Another port that is current stays current; only a pointer to the port about to be
        // deleted is cleared.
        if (gCurrentPort == gScreenPort) gCurrentPort = nullptr;
        // Startup locked the port once; the loop also releases any further locks before the
        // delete.
        while (gScreenPort->IsLocked())
            gScreenPort->Unlock();
        delete gScreenPort;
        gScreenPort = nullptr;
    }
    delete gScreenDC;
    gScreenDC = nullptr;
    // Released last of the three, because the device context was created on this surface.
    gScreenSurface.reset();
    if (gEnginePool) {
        // Unregistered before the delete, so the style code is not left with a dangling pool.
        SetStylePool(nullptr);
        delete gEnginePool;
        gEnginePool = nullptr;
    }
    delete gOffscreenPort;
    gOffscreenPort = nullptr;
    TermGraphics();
    gInstance = nullptr;
    gStarted = false;
}

cPattern* GetSelectionPattern() {
    return gSelectionPattern;
}

void SetPreviewMode(bool preview) {
    // Startup and shutdown leave this flag alone, so it keeps its value across both.
    gPreviewMode = preview;
}
bool IsPreviewMode() {
    return gPreviewMode;
}

void* GetEngineInstance() {
    return gInstance;
}
cPort* GetScreenPort() {
    return gScreenPort;
}
cOffscreenPort* GetOffscreenPort() {
    return gOffscreenPort;
}
