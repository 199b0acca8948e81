// PApplication and cHtmlApp: the one application object. It makes and
// deletes the global services, starts and stops the program, runs the
// periodic tick (timer 5026 of the main window), follows the program's
// activation, and answers the application's commands. It is also the
// core's application shell (toolbox/app_services.h).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/class_guid.h"
#include "app/command_handler.h"
#include "platform/application.h"
#include "toolbox/app_services.h"
#include "toolbox/geometry.h"
#include "toolbox/result.h"

namespace platform {
class ChildWindow;
class DocumentTemplate;
class Profile;
class RecentFiles;
class SecretStore;
}  // namespace platform

class cBusyCursor;
class cPictureRef;
class cLinkRef;
class cPageFile;
class cTolDocManager;
class PCommonDoc;
class PHtmlDoc;
class cAppPalette;
class PPageView;
class cWindowRegistry;
class IWindowRegistry;
class cAppObjectCache;
class cPreferences;
class cHtmlMainFrame;

class PApplication : public platform::Application, public cCommandHandler {
public:
    PApplication(int& argc, char** argv);
    ~PApplication() override;

    void StartServices();
    void RunPeriodicTasks();
    void OnAppActivate();
    void OnAppDeactivate();

    std::int32_t GetCommandState(std::uint32_t id, bool& enabled, bool& usesCheck,
                                 std::uint16_t& mark, unsigned char* itemText) override;
    bool DoCommand(std::uint32_t id, std::int32_t parameter) override;

    // Applets may run (the applet switch, on at start-up, off for good once
    // no applet session could be opened).
    static bool AppletsMayRun();

    // Opening documents. A path already open (any kind but a source
    // window) brings its window forward; else a page or an image opens by
    // the file's type. Failures are shown once; none then.
    PCommonDoc* OpenDocument(const unsigned char* path, PPageView* frameView);
    virtual PCommonDoc* OpenFile(const unsigned char* path);
    // Then the view selects and shows the anchor, once views go to anchors.
    PCommonDoc* OpenDocumentAt(const unsigned char* path, const unsigned char* anchor, std::int32_t anchorLength,
                               PPageView* frameView);
    // The link's local file at its fragment, else a download of it.
    void OpenLink(const cLinkRef& link, PPageView* frameView, const unsigned char* localPath);
    // The first page view of a document of the kinds whose page file has
    // the path (paths compared as PathsEqual compares them).
    PPageView* FindDocumentByPath(const unsigned char* path, std::uint32_t kindMask, const PPageView* skip);
    // The document of the active child window, or none.
    PCommonDoc* GetActiveDocument();
    void InvalidateWindows(std::uint32_t kindMask);
    // Rewrites the page's source window from the page view (opening one
    // when none is open); without a view, from the active frame set's
    // NOFRAMES page. With onlyIfChanged nothing happens while both sides
    // count the same changes. A failure is shown and the source window
    // closed.
    void ReloadPage(PPageView* pageView, bool onlyIfChanged);

    virtual PHtmlDoc* NewPage(const unsigned char* source, bool show) = 0;
    virtual PCommonDoc* OpenImage(const unsigned char* path, void* picture, bool show) = 0;
    virtual PHtmlDoc* OpenSourceWindow(cPageFile* file) = 0;
    virtual void DownloadRemoteFile(const cLinkRef& link, const unsigned char* savePath, PPageView* frameView) = 0;
    // Downloads: every page view showing the picture redraws it (flag 1:
    // with its new size); a page with it as background is redrawn whole.
    void RefreshImageViews(cPictureRef* picture, std::uint32_t flags);

protected:
    void DeleteServices();
    bool ticking_ = false;
};

class cHtmlApp : public PApplication, public cAppShell {
public:
    cHtmlApp(int& argc, char** argv);
    ~cHtmlApp() override;

    const platform::CommandMap* GetCommandMap() const override;

    // cAppShell.
    using PApplication::OpenLink;
    void OpenLink(const cLinkRef& link, std::uint32_t flags, const unsigned char* name) override;
    cJavaConsole* GetJavaConsole(bool create) override;
    void* GetActiveChildFrame() override;
    bool AppHasFocus() override;
    bool ActivateMainWindow() override;
    void Beep() override;

    // The framework's open hook (recent files, command line, File Open):
    // the path as Windows-1252 text.
    PCommonDoc* OpenDocumentFile(const char* path);
    PHtmlDoc* NewPage(const unsigned char* source, bool show) override;
    // 25777: an untitled frame set of two frames side by side, brought to
    // the front; none when it cannot be made.
    PHtmlDoc* NewFrameSet();
    PCommonDoc* OpenImage(const unsigned char* path, void* picture, bool show) override;
    PHtmlDoc* OpenSourceWindow(cPageFile* file) override;
    void DownloadRemoteFile(const cLinkRef& link, const unsigned char* savePath, PPageView* frameView) override;
    // 57664: the About box, modal.
    void ShowAbout();
    // 27108: asks, then exits as File Exit does with the update flag set.
    void OnUpdateService();
    bool UpdateAtExit() const { return updateAtExit_ != 0; }
    // File New (57600) and File Open (57601).
    void OnFileNew();
    void OnFileOpen();
    // A file named on the command line as the program names files: -50
    // for a name Windows-1252 cannot spell or longer than 255 bytes.
    static ResultCode PathFromCommandLine(const std::string& native, std::string& path);
    // Whether start-up opens a new page when nothing was restored and no
    // file named (tools that start empty turn it off).
    static void SetNewPageAtStart(bool newPage);

    cHtmlMainFrame* MainFrame() const;
    cPreferences* Preferences() const;
    // The profile path in force (the default unless a tool set one).
    static void SetProfilePath(const std::string& path);
    // What makes the secret store at start-up (the keyring unless a tool,
    // which must never touch the user's keyring, sets another).
    using SecretStoreMaker = std::unique_ptr<platform::SecretStore> (*)();
    static void SetSecretStoreMaker(SecretStoreMaker maker);
    // Registers further window classes right after the program's own (test
    // tools register theirs before the workspace is loaded).
    using ClassRegistrar = void (*)(IWindowRegistry& registry);
    static void SetClassRegistrar(ClassRegistrar registrar);

    // The window registry, answered by the application object.
    IWindowRegistry* QueryWindowRegistry();
    // One hidden window of a registered class (window_registry.h).
    platform::ChildWindow* CreateRegisteredWindow(const cClassGuid& guid, const std::vector<unsigned char>* record,
                                                  const cLongRect* rect);
    // Restores the window when minimised and activates it; false for none.
    bool ActivateFrame(platform::ChildWindow* frame, bool show);
    // The document templates, in the order they were added; kept until the
    // application goes.
    void AddDocTemplate(std::unique_ptr<platform::DocumentTemplate> documentTemplate);
    const std::vector<std::unique_ptr<platform::DocumentTemplate>>& DocTemplates() const { return templates_; }

protected:
    bool InitInstance() override;
    int ExitInstance() override;
    bool PreTranslateMessage(const platform::InputMessage& message) override;
    void OnIdle() override;

private:
    // Start-up's last step: the file named on the command line, else a new
    // page when no window was restored.
    void OpenAtStart(int restored);

    std::uint32_t updateAtExit_ = 0;
    std::unique_ptr<platform::Profile> profile_;
    // The colour palette: after the profile it reads, gone before it.
    std::unique_ptr<cAppPalette> palette_;
    std::unique_ptr<platform::RecentFiles> recentFiles_;
    std::unique_ptr<cWindowRegistry> registry_;
    std::unique_ptr<cTolDocManager> docManager_;
    std::vector<std::unique_ptr<platform::DocumentTemplate>> templates_;
};

inline constexpr std::uint32_t kPageTemplateId = 555;
inline constexpr std::uint32_t kImageTemplateId = 556;

// Registers the program's window classes with the application's registry.
void RegisterDocTemplates();

// The application pointer: set at the start of InitInstance.
cHtmlApp* GetApp();

// The global services (null before they are made and after they went).
cPreferences* GetAppPreferences();
