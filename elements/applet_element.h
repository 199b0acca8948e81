// cAppletElement "java": a Java applet of APPLET with its PARAM tags. In
// page editing it is the plug-in placeholder with the applet picture; in
// preview it runs the applet inside the page: the element writes a
// one-applet HTML page to a temporary file, has the applet runtime load it,
// embeds the applet's frame window over the element and starts it. Every
// applet element is made as cAppletPreviewElement, which holds the running
// applet; the runtime's session is opened on the first run and kept until
// the program exits, and a session that cannot be opened turns the preview
// of applets off for the rest of the run.
//
// The plug-in fields serve as: source the class URL (CODEBASE joined with
// CODE), name NAME, parameters the PARAM pairs in order. Besides them the
// applet keeps the CODEBASE and CODE it was read with, so that they are
// written back as the same class, and the raw content between its tags
// that was not a PARAM (the alternate HTML).
//
// "pxap" (read only) is the clipboard form of an applet: little-endian
// 4 unused bytes, the block's byte length, width, height, then the class
// file's local path and the NAME, each NUL-terminated.
#pragma once
#include <cstdint>
#include <string>

#include "elements/plugin_element.h"
#include "platform/applet_runtime.h"
#include "toolbox/file_io.h"

class cAppletAttrs;

inline constexpr FourCC kAppletKind = MakeFourCC("java");

// Writes the one-applet page of the element (its APPLET with the PARAM
// lines and inner text) to the stream, URLs relative to the page at path.
// The HTML layer installs it (InstallAppletPageWriter); without it no page
// can be written (-50).
using cAppletPageWriter = ResultCode (*)(const cRunObject& applet, cStream& stream,
                                         const unsigned char* path);
void SetAppletPageWriter(cAppletPageWriter writer);

class cAppletElement : public cPluginElement {
  public:
    explicit cAppletElement(cFlowEngine* owner = nullptr, cLinkRef* link = nullptr);
    ~cAppletElement() override;

    FourCC GetKind() const override { return kAppletKind; }
    cRunObject* Clone() const override;
    ResultCode CopyFrom(const cRunObject& other) override;
    std::uint32_t GetFlags() const override;
    std::int32_t GetFrameWidth() const override { return 0; }
    // Stops a running applet, applies the record as a plug-in does, and
    // runs the applet again when it ran and the change succeeded.
    ResultCode ApplyChange(const cChangeRecord& record) override;
    void* BeginResize(cShortPoint point, std::int32_t handle) override;
    void EndResize(void* state) override;
    void UpdateActivity() override;
    FourCC GetScrapFlavor() const override { return MakeFourCC("pxap"); }
    // -102: an applet is never offered as "pxap".
    ResultCode WriteScrapFlavor(cStream&) override { return kFlavorNotAvailableErr; }
    // -102 for a block that cannot be read as one (too short, a length
    // beyond the block, a text without its NUL); nothing is read past it.
    ResultCode ReadScrapFlavor(cStream& stream, std::int32_t size) override;

    // Size, spacing, alignment, BORDER and NAME through the plug-in's
    // reading, the class URL as source, CODEBASE and CODE as read, and the
    // APPLET's unrecognised attributes.
    ResultCode SetFromAttrs(cAppletAttrs& attrs, const cLinkRef* codeLink);
    // cWritableElement: fills a cAppletAttrs (CODEBASE and CODE are the
    // writer's, from the source).
    void GetAttrs(cTagAttrs* holder) const override;
    // The inner text's bytes and count; null when none.
    const char* GetText(std::int32_t* length) const override;

    // Frees the old inner text; keeps a copy with `copy`, else the
    // size-prefixed block itself.
    ResultCode SetParamBlock(char* block, bool copy);
    const char* ParamBlock() const { return inner_; }
    const std::string& CodeBase() const { return codeBase_; }
    const std::string& Code() const { return code_; }
    bool CodeBaseGiven() const { return codeBaseGiven_; }
    virtual bool OpenSession() = 0;
    // The temporary page goes.
    virtual void StopApplet(bool flag = false);
    virtual bool IsRunning() const = 0;
    virtual void RunInPreview();
    virtual bool StartApplet() = 0;

    // Writes the one-applet page into a new temporary file (beside the
    // class file when it is local, else in the temporary folder); the path
    // goes into the 256-byte buffer. A failed write leaves no file.
    ResultCode WriteTempHtml(unsigned char* path);
    // A new one-applet page, kept as the element's until the applet stops.
    ResultCode WriteTempPage();
    // The last page written for this element, or null.
    const unsigned char* TempPagePath() const { return tempPath_; }

  protected:
    void DeleteTempPage();

  private:
    unsigned char* tempPath_ = nullptr; // owned, 256 bytes, length-prefixed
    char* inner_ = nullptr;             // owned size-prefixed block
    std::string codeBase_;
    std::string code_;
    bool codeBaseGiven_ = false;
};

class cAppletPreviewElement : public cAppletElement {
  public:
    explicit cAppletPreviewElement(cFlowEngine* owner = nullptr, cLinkRef* link = nullptr)
        : cAppletElement(owner, link) {}
    ~cAppletPreviewElement() override;

    cRunObject* Clone() const override;
    bool OpenSession() override;
    bool StartApplet() override;
    void StopApplet(bool flag = false) override;
    bool IsRunning() const override { return applet_ != 0; }
    void DrawContent(RgnHandle region, std::uint32_t flags) override;
    void Idle() override;
    void BoundsChanged(bool boundsChanged, bool visibleChanged, bool flag) override;
    void ShutDownApplet();
    bool StartFailed() const { return startFailed_ != 0; }
    void* FrameWindow() const { return frame_; }

  private:
    platform::AppletHandle applet_ = 0;
    void* frame_ = nullptr;
    std::uint8_t startFailed_ = 0;
    std::uint8_t needsRepaint_ = 0;
};

// Allows applets to run in preview (once, at start-up).
void EnableJavaPreview();
// Whether applets may run: allowed at start-up, off for good once no
// session could be opened.
bool IsJavaAllowed();
// Closes the session at exit.
void EndAppletSession();
// The runtime's callbacks: console output into the Java console, and a
// document an applet asks to show, opened as a link.
void JavaOutputToConsole(const char* text, std::int32_t length);
std::int32_t ShowDocumentFromApplet(const char* url, const char* target);
// Back to the state before start-up (tests).
void ResetAppletPreviewForTests();
