/*
 * Keeps an applet's attributes and parameters as a kind of plug-in element and runs the applet in
 * preview. RunInPreview drives a run: it opens the session once for the program, stops the
 * previous run, writes a temporary page and has StartApplet load it. cAppletElement owns the data
 * and the page, while cAppletPreviewElement overrides the session, start and stop steps to work
 * the runtime. The file's global flags gate the runs of all elements together. A running applet
 * paints in its own frame, so drawing the element only asks for a repaint at a later tick.
 */
#include "elements/applet_element.h"

#include <cstring>
#include <new>

#include "elements/icon_element.h"
#include "elements/tag_holders.h"
#include "engine/engine_globals.h"
#include "engine/flow_engine.h"
#include "engine/timed_object_list.h"
#include "toolbox/app_services.h"
#include "toolbox/memory.h"
#include "toolbox/port.h"
#include "toolbox/preferences.h"
#include "toolbox/pstring.h"
#include "toolbox/stream.h"

namespace {

// While this is null WriteTempHtml ends in kParamErr, so no applet gets a page to start from.
cAppletPageWriter gPageWriter = nullptr;
// The program-wide applet state: applets may run (cleared for good when no
// session opens), the first run is still to come, a session is open.
bool gJavaAllowed = false;
// Cleared by the first run that passes the preference check, whether or not the session then
// opens, so opening is tried once.
bool gFirstRun = true;
bool gSessionOpen = false;

platform::AppletRuntime& Runtime() { return platform::GetAppletRuntime(); }

// Gives null both for a null block and when memory runs out; SetParamBlock tells the two apart by
// looking at the source.
char* CopyBlock(const char* block) {
    if (!block) return nullptr;
    const std::uint32_t size = SizedBlockSize(block);
    auto* copy = static_cast<char*>(NewSizedBlock(size));
    if (copy && size) std::memcpy(copy, block, size);
    return copy;
}

// Puts the number together byte by byte, so neither alignment nor the machine's byte order
// matters: 0x2C, 0x01, 0, 0 gives 44 + 256 = 300.
std::uint32_t ReadLittle32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

} // namespace

void SetAppletPageWriter(cAppletPageWriter writer) { gPageWriter = writer; }

void EnableJavaPreview() { gJavaAllowed = true; }

bool IsJavaAllowed() { return gJavaAllowed; }

// gFirstRun stays cleared, so after this RunInPreview returns early and no applet starts again,
// even after EnableJavaPreview; only the reset for tests allows a new session.
void EndAppletSession() {
    if (gSessionOpen) Runtime().CloseSession();
    gSessionOpen = false;
}

void ResetAppletPreviewForTests() {
    EndAppletSession();
    gJavaAllowed = false;
    gFirstRun = true;
}

void JavaOutputToConsole(const char* text, std::int32_t length) {
    cAppShell* shell = GetAppShell();
    cJavaConsole* console = shell ? shell->GetJavaConsole(true) : nullptr;
    if (console) console->AppendText(text, length, false, true);
}

std::int32_t ShowDocumentFromApplet(const char* url, const char* /*target*/) {
    cLinkRef link;
    const std::int32_t length = url ? static_cast<std::int32_t>(std::strlen(url)) : 0;
    if (const ResultCode r = link.SetURL(url, length); r != kNoErr) return r;
    // A null or empty address passes SetURL as a cleared link and is refused here.
    if (!link.URL()) return kParamErr;
    if (cAppShell* shell = GetAppShell()) shell->OpenLink(link, 0, nullptr);
    return kNoErr;
}

// ---------------------------------------------------------------- element

cAppletElement::cAppletElement(cFlowEngine* owner, cLinkRef* link)
    : cPluginElement(owner, link, kAppletBitmap) {}

// StopApplet would not help here: in this destructor it reaches only this class's version, which
// just deletes the page. The preview class shuts its applet down in its own destructor, which runs
// before this one.
cAppletElement::~cAppletElement() {
    if (inner_) FreeSizedBlock(inner_);
    DeleteTempPage();
}

// The copy is a cAppletPreviewElement whichever of the two classes is cloned, so it can run in
// preview.
cRunObject* cAppletElement::Clone() const {
    auto* copy = AllocationAllowed() ? new (std::nothrow) cAppletPreviewElement(nullptr, nullptr) : nullptr;
    return FinishClone(*this, copy);
}

ResultCode cAppletElement::CopyFrom(const cRunObject& other) {
    if (const ResultCode r = cPluginElement::CopyFrom(other); r != kNoErr) return r;
    const auto* applet = dynamic_cast<const cAppletElement*>(&other);
    // The test for itself is needed because SetParamBlock frees the old block before it copies;
    // copying an element onto itself would read freed memory. A source that is no applet still
    // counts as success, with just the base's part copied.
    if (!applet || applet == this) return kNoErr;
    codeBase_ = applet->codeBase_;
    code_ = applet->code_;
    codeBaseGiven_ = applet->codeBaseGiven_;
    return SetParamBlock(applet->inner_, true);
}

std::uint32_t cAppletElement::GetFlags() const {
    std::uint32_t flags = cPluginElement::GetFlags();
    if (gJavaAllowed && IsPreviewMode()) flags |= kRunLive;
    return flags;
}

// Without copy the element takes the block over and later frees it with FreeSizedBlock, so it must
// be a sized block and not the one already held. When a copy fails the old parameters are gone and
// inner_ is null.
ResultCode cAppletElement::SetParamBlock(char* block, bool copy) {
    if (inner_) FreeSizedBlock(inner_);
    inner_ = copy ? CopyBlock(block) : block;
    return copy && block && !inner_ ? kMemFullErr : kNoErr;
}

const char* cAppletElement::GetText(std::int32_t* length) const {
    *length = inner_ ? static_cast<std::int32_t>(SizedBlockSize(inner_)) : 0;
    return inner_;
}

ResultCode cAppletElement::SetFromAttrs(cAppletAttrs& attrs, const cLinkRef* codeLink) {
    // The base takes its values from a cEmbedAttrs, so the shared attributes are carried over into
    // one first.
    cEmbedAttrs embed(nullptr, false);
    embed.width = attrs.width;
    embed.height = attrs.height;
    embed.align = attrs.align;
    embed.border = attrs.border;
    embed.hspace = attrs.hspace;
    embed.vspace = attrs.vspace;
    embed.name = attrs.name;
    const ResultCode result = cPluginElement::SetFromAttrs(embed, codeLink);
    // Kept beside the text because an absent code base and an empty one both leave codeBase_
    // empty.
    codeBaseGiven_ = attrs.codeBase.IsGiven();
    codeBase_.assign(attrs.codeBase.text ? attrs.codeBase.text : "",
                     static_cast<std::size_t>(attrs.codeBase.length));
    code_.assign(attrs.code.text ? attrs.code.text : "", static_cast<std::size_t>(attrs.code.length));
    TakeExtraAttrs(&attrs);
    return result;
}

void cAppletElement::GetAttrs(cTagAttrs* holder) const {
    auto* attrs = dynamic_cast<cAppletAttrs*>(holder);
    if (!attrs) return;
    cEmbedAttrs embed(nullptr, false);
    cPluginElement::GetAttrs(&embed);
    attrs->width = embed.width;
    attrs->height = embed.height;
    attrs->align = embed.align;
    attrs->border = embed.border;
    attrs->hspace = embed.hspace;
    attrs->vspace = embed.vspace;
    attrs->name = embed.name;
    // The list stays the element's; the holder must not keep it.
    embed.params = nullptr;
}

ResultCode cAppletElement::ApplyChange(const cChangeRecord& record) {
    // Must be read before StopApplet, which ends the run. The applet is started again only if the
    // change succeeded.
    const bool running = IsRunning();
    StopApplet();
    const ResultCode result = cPluginElement::ApplyChange(record);
    if (running && result == kNoErr) RunInPreview();
    return result;
}

void* cAppletElement::BeginResize(cShortPoint point, std::int32_t handle) {
    const bool running = IsRunning();
    StopApplet();
    // The value 1 is a marker, not a pointer: it tells EndResize that an applet was running and
    // was stopped for the resize, so it has to be started again.
    if (running) return reinterpret_cast<void*>(std::intptr_t{1});
    return cPluginElement::BeginResize(point, handle);
}

void cAppletElement::EndResize(void* state) {
    cPluginElement::EndResize(state);
    if (state == reinterpret_cast<void*>(std::intptr_t{1})) RunInPreview();
}

void cAppletElement::UpdateActivity() {
    if (!gJavaAllowed) return;
    // RunInPreview stops before it starts, so in preview this restarts an applet that is already
    // running. Outside preview the element is redrawn to show its bitmap in place of the applet's
    // frame.
    if (IsPreviewMode()) {
        RunInPreview();
    } else {
        StopApplet();
        Invalidate(nullptr);
    }
}

void cAppletElement::DeleteTempPage() {
    if (!tempPath_) return;
    // A page already gone is what was wanted.
    static_cast<void>(FileDelete(tempPath_));
    FreeCopy(tempPath_);
    tempPath_ = nullptr;
}

void cAppletElement::StopApplet(bool) { DeleteTempPage(); }

void cAppletElement::RunInPreview() {
    // Tested before gFirstRun, so a run refused by the preference does not use up the one attempt
    // to open the session.
    if (!gJavaAllowed || !PreferencesOrDefaults().GetPreviewJava()) return;
    if (gFirstRun) {
        gFirstRun = false;
        if (!OpenSession()) {
            gJavaAllowed = false;
            return;
        }
        gSessionOpen = true;
    } else if (!gSessionOpen) {
        return;
    }
    // Ends the earlier run first, as StartApplet overwrites the applet and frame handles and would
    // lose those still in use.
    StopApplet();
    const bool started = WriteTempPage() == kNoErr && StartApplet();
    if (!started) StopApplet();
}

ResultCode cAppletElement::WriteTempPage() {
    DeleteTempPage();
    auto* path = static_cast<unsigned char*>(AllocationAllowed() ? std::calloc(1, 256) : nullptr);
    if (!path) return kMemFullErr;
    const ResultCode r = WriteTempHtml(path);
    if (r != kNoErr) {
        FreeCopy(path);
        return r;
    }
    // Set only once the page is complete, so a non-null tempPath_ stands for a finished page that
    // DeleteTempPage has to remove.
    tempPath_ = path;
    return kNoErr;
}

// The path goes in and comes out: a local source's path, or an empty one, is handed to
// CreateTempFile, and on success the buffer names the page. On failure it is empty again.
ResultCode cAppletElement::WriteTempHtml(unsigned char* path) {
    path[0] = 0;
    bool local = false;
    if (const cLinkRef* source = GetSource()) {
        bool notLocal = false;
        local = source->GetLocalPath(path, nullptr, nullptr, &notLocal, true) == kNoErr &&
                !notLocal;
    }
    // GetLocalPath may have filled the buffer although the source is not local.
    if (!local) path[0] = 0;
    FileNumber file = -1;
    if (const ResultCode r = CreateTempFile(path, &file, local); r != kNoErr) return r;
    ResultCode result = kParamErr;
    if (gPageWriter) {
        cFileStream stream(file);
        result = gPageWriter(*this, stream, path);
    }
    // The stream's scope has ended by now. A failed close counts as a failed page, since written
    // data can still be lost then, but an earlier error from the writer is the one reported.
    const ResultCode closed = FileClose(file);
    if (result == kNoErr) result = closed;
    if (result != kNoErr) {
        // Half a page would only be loaded wrongly.
        static_cast<void>(FileDelete(path));
        path[0] = 0;
    }
    return result;
}

// Reads a block with its own length at offset 4, two size values at 8 and 12, and from 16 a path
// and a name, each ended by a zero. The least length is 18, the 16 bytes and two terminators; the
// path "C:\a" and the name "x" take 16 + 5 + 2 = 23.
ResultCode cAppletElement::ReadScrapFlavor(cStream& stream, std::int32_t size) {
    if (size < 18) return kFlavorNotAvailableErr;
    if (!AllocationAllowed()) return kMemFullErr;
    auto* buffer = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(size)));
    if (!buffer) return kMemFullErr;
    ResultCode result = stream.Read(buffer, size);
    const std::uint32_t declared = result == kNoErr ? ReadLittle32(buffer + 4) : 0;
    if (result == kNoErr && (declared > static_cast<std::uint32_t>(size) || declared < 18))
        result = kFlavorNotAvailableErr;
    // The searches stop at the declared length, so bytes after it are ignored. When the path's
    // zero is the last byte, the search for the name covers nothing and the block is refused.
    const unsigned char* const end = buffer + declared;
    const unsigned char* pathEnd = nullptr;
    const unsigned char* nameEnd = nullptr;
    if (result == kNoErr) {
        pathEnd = static_cast<const unsigned char*>(std::memchr(buffer + 16, 0, end - (buffer + 16)));
        if (pathEnd)
            nameEnd = static_cast<const unsigned char*>(std::memchr(pathEnd + 1, 0, end - (pathEnd + 1)));
        if (!pathEnd || !nameEnd) result = kFlavorNotAvailableErr;
    }
    if (result == kNoErr) {
        SetSizeValues(static_cast<std::int32_t>(ReadLittle32(buffer + 8)),
                      static_cast<std::int32_t>(ReadLittle32(buffer + 12)));
        Str255 path{};
        PStringAssignBytes(path, reinterpret_cast<const char*>(buffer + 16),
                           static_cast<std::int32_t>(pathEnd - (buffer + 16)));
        cLinkRef link;
        result = link.SetFromPath(path, nullptr, 0);
        if (result == kNoErr) result = SetSource(&link);
        if (result == kNoErr)
            result = SetName(pathEnd + 1, static_cast<std::int32_t>(nameEnd - (pathEnd + 1)));
    }
    std::free(buffer);
    return result;
}

// ---------------------------------------------------------------- preview

cAppletPreviewElement::~cAppletPreviewElement() { ShutDownApplet(); }

cRunObject* cAppletPreviewElement::Clone() const { return cAppletElement::Clone(); }

bool cAppletPreviewElement::OpenSession() {
    if (!Runtime().OpenSession()) return false;
    Runtime().SetConsoleOutput(JavaOutputToConsole);
    return true;
}

bool cAppletPreviewElement::StartApplet() {
    // Assumed failed until the whole chain has worked, so a missing window, page, applet or frame
    // ends in the one clean-up below.
    startFailed_ = 1;
    cFlowEngine* owner = GetOwner();
    cPort* port = owner ? owner->GetDrawPort() : nullptr;
    platform::Surface* host = port ? port->GetWindow() : nullptr;
    const unsigned char* page = TempPagePath();
    if (host && page) {
        char name[256];
        PToCStr(page, name, sizeof name);
        if (Runtime().LoadApplets(name)) {
            // Takes the last applet in the runtime's list: with three loaded, index 2.
            applet_ = Runtime().GetApplet(Runtime().AppletCount() - 1);
            frame_ = applet_ ? Runtime().CreateEmbeddedFrame(applet_, host) : nullptr;
            if (frame_) {
                // Set before Init and Start, so that an address the applet asks for while starting
                // is already handled.
                Runtime().SetShowDocument(applet_, ShowDocumentFromApplet);
                const cShortRect& b = GetBounds();
                Runtime().MoveFrame(frame_, {b.left, b.top, b.right, b.bottom});
                Runtime().ShowFrame(frame_);
                Runtime().Init(applet_);
                Runtime().Start(applet_);
                startFailed_ = 0;
            }
        }
    }
    if (startFailed_) {
        // Frees whatever was half built; the redraw then shows the bitmap for a failed applet.
        StopApplet();
        Invalidate(nullptr);
        return false;
    }
    // The running applet has loaded its page and no longer needs it.
    DeleteTempPage();
    return true;
}

void cAppletPreviewElement::StopApplet(bool flag) {
    cAppletElement::StopApplet(flag);
    ShutDownApplet();
}

void cAppletPreviewElement::ShutDownApplet() {
    if (applet_) {
        // Leaves the timed list before the applet goes, so no tick arrives for a repaint of it.
        // Each handle is cleared once released, which makes a second call do nothing.
        if (cTimedObjectList* list = GetTimedObjectList()) list->Unregister(this, true);
        needsRepaint_ = 0;
        Runtime().ShutDown(applet_);
        Runtime().DeleteApplet(applet_);
        applet_ = 0;
    }
    if (frame_) {
        Runtime().DestroyFrame(frame_);
        frame_ = nullptr;
    }
}

void cAppletPreviewElement::DrawContent(RgnHandle region, std::uint32_t flags) {
    if (applet_) {
        // The applet paints its own frame window; it is asked to at the
        // next tick, outside this drawing.
        if (!needsRepaint_) {
            // Also keeps further drawing before the next tick from registering the element again.
            needsRepaint_ = 1;
            if (cTimedObjectList* list = GetTimedObjectList())
                static_cast<void>(list->Register(this, 0)); // a full list only delays the repaint
        }
        return;
    }
    const bool live = IsPreviewMode() && IsJavaAllowed();
    SetBitmapId(std::int16_t{live && startFailed_ ? kAppletFailedBitmap : kAppletBitmap});
    cPluginElement::DrawContent(region, flags);
    // Drawing is what first starts an applet in preview: the bitmap is painted, then the run
    // begins. A failed StartApplet sets startFailed_, so later redraws do not try again, though
    // UpdateActivity still does.
    if (live && !startFailed_) RunInPreview();
}

void cAppletPreviewElement::Idle() {
    if (!needsRepaint_) return;
    // Cleared and unregistered before the repaint, so each request is served once and drawing that
    // follows can ask anew.
    needsRepaint_ = 0;
    if (cTimedObjectList* list = GetTimedObjectList()) list->Unregister(this, true);
    if (applet_) Runtime().Repaint(applet_);
}

void cAppletPreviewElement::BoundsChanged(bool boundsChanged, bool visibleChanged, bool flag) {
    // The frame is a window of its own and has to be moved along with the element.
    if (boundsChanged && frame_) {
        const cShortRect& b = GetBounds();
        Runtime().MoveFrame(frame_, {b.left, b.top, b.right, b.bottom});
    }
    cAppletElement::BoundsChanged(boundsChanged, visibleChanged, flag);
}
