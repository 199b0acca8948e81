/*
 * Starts, runs and stops the program around a set of process-wide services held in file-level
 * pointers. InitInstance installs the profile, makes the services, then the registry, document
 * manager and main frame, and last restores or opens documents; ExitInstance writes the state
 * back, and the destructor takes down windows, then services, then the profile. In between, a
 * periodic tick drives the timed work, and commands arrive through a static map whose handlers
 * cast the target back to the application. Order matters: later steps look up what earlier ones
 * installed, and users of a service must go before it.
 */
#include "app/application.h"

#include "views/frame_pane.h"
#include "platform/print_job.h"

#include <new>
#include <string>

#include "app/app_object_cache.h"
#include "app/app_palette.h"
#include "app/doc_manager.h"
#include "app/downloads.h"
#include "app/html_doc.h"
#include "app/image_doc.h"
#include "app/java_console.h"
#include "app/main_frame.h"
#include "app/periodic.h"
#include "app/preferences.h"
#include "app/profile_save.h"
#include "app/service_log.h"
#include "app/splash_wnd.h"
#include "app/window_registry.h"
#include "dialogs/about_dlg.h"
#include "dialogs/frame_settings_dlg.h"
#include "dialogs/pref_dlg.h"
#include "dialogs/properties_manager.h"
#include "dialogs/table_settings_dlg.h"
#include "engine/engine_globals.h"
#include "sites/site_frame.h"
#include "sites/ftp_frame.h"
#include "engine/timed_object_list.h"
#include "elements/applet_element.h"
#include "elements/movie_element.h"
#include "elements/scrap_objects.h"
#include "engine/scrap_stream.h"
#include "html/entities.h"
#include "platform/document_template.h"
#include "platform/guard.h"
#include "platform/prompts.h"
#include "platform/profile.h"
#include "platform/recent_files.h"
#include "platform/secret_store.h"
#include "platform/string_table.h"
#include "platform/update_service.h"
#include "toolbox/error_report.h"
#include "toolbox/font_set.h"
#include "toolbox/input.h"
#include "toolbox/preferences.h"
#include "views/image_map_editor.h"
#include "views/periodical.h"
#include "views/find_settings.h"
#include "views/source_styles.h"
#include "views/text_search.h"
#include "views/view_synchronizer.h"

namespace {

constexpr std::uint32_t kJavaConsoleCommand = 25887;
constexpr std::uint32_t kPreferencesCommand = 25797;
constexpr std::uint32_t kAppExitCommand = 57665;
constexpr std::uint32_t kFileNewCommand = 57600;
constexpr std::uint32_t kNewFrameSetCommand = 25777;
constexpr std::uint32_t kPrintSetupCommand = 57606;
constexpr std::uint32_t kFileOpenCommand = 57601;
// The menu range covers 16 ids, more than the eight paths the list is made for; the handlers below
// check an id against the list's present size.
constexpr std::uint32_t kLastRecentFile = platform::kFirstRecentFile + 15;
constexpr int kRecentFileCount = 8;
// Menu texts that change with the state: string kStateTexts + n.
constexpr int kStateTexts = 26859;
constexpr int kShowJavaConsoleText = 31;
constexpr int kHideJavaConsoleText = 32;
constexpr std::uint32_t kUpdateServiceCommand = 27108;
constexpr std::uint32_t kAboutCommand = 57664;
constexpr int kUpdateServicePrompt = 5039;

// gApp points at the running application and owns nothing. The plain service pointers below it are
// owned here from StartServices to DeleteServices and are null outside that span.
cHtmlApp* gApp = nullptr;
bool gServicesStarted = false;
cBusyCursor* gBusyCursor = nullptr;
cAppObjectCache* gAppObjectCache = nullptr;
cPreferences* gPreferences = nullptr;
cViewSynchronizer* gViewSynchronizer = nullptr;
std::unique_ptr<platform::SecretStore> gSecretStore;
std::string gProfilePath;
cHtmlApp::ClassRegistrar gClassRegistrar = nullptr;
cHtmlApp::SecretStoreMaker gSecretStoreMaker = nullptr;

void StartEngineServices() {
    // The start-up goes on after an engine step that failed: the steps that
    // could not be made are missing, which their users check.
    static_cast<void>(InitFlowEngine(nullptr));
    LogCreate("engine");
    // giflib and libjpeg keep no state between calls.
    LogSkip("image codecs");
    LoadEntityTable();
    LogCreate("character-entity table");
    if (gFontSetTable) {
        auto* set = new cFontSet(0);
        // The table takes the set over only when Add succeeds; otherwise it is still ours to
        // delete.
        if (gFontSetTable->Add(set) == kNoErr) LogCreate("default font set");
        else delete set;
    }
    // The movie player is tried at the first movie and left at exit.
    LogSkip("QuickTime flag");
    gAppObjectCache = new cAppObjectCache;
    SetTimedObjectList(gAppObjectCache);
    LogCreate("cAppObjectCache");
    EnableJavaPreview();
    LogCreate("applet switch");
    // A scrap that cannot start leaves copy and paste without their store;
    // its users check for it.
    if (StartEngineScrap() == kNoErr) {
        InstallScrapObjectMakers();
        LogCreate("cEngineScrap");
    } else {
        LogSkip("cEngineScrap");
    }
}

}  // namespace

bool NewPageAtStart();

cHtmlApp* GetApp() { return gApp; }
cPreferences* GetAppPreferences() { return gPreferences; }

// ---------------------------------------------------------------- PApplication

PApplication::PApplication(int& argc, char** argv) : platform::Application(argc, argv) {}

PApplication::~PApplication() { DeleteServices(); }

bool PApplication::AppletsMayRun() { return IsJavaAllowed(); }

// Needs the installed profile, which it reads through CurrentProfile, and is undone by
// DeleteServices. The flag goes up before the first service is made, so that a start that breaks
// off can still be taken down.
void PApplication::StartServices() {
    gServicesStarted = true;
    gBusyCursor = new cBusyCursor;
    SetBusyCursor(gBusyCursor);
    gBusyCursor->Begin(1);
    LogCreate("cBusyCursor");
    StartEngineServices();
    gViewSynchronizer = new cViewSynchronizer;
    SetViewSynchronizer(gViewSynchronizer);
    SetEditListener(gViewSynchronizer);
    LogCreate("cViewSynchronizer");
    // Without the tables the search folds through a stand-in of its own.
    if (InitSearchCaseTables() == kNoErr) LogCreate("search case tables");
    else LogSkip("search case tables");
    if (CreateFindSettings()) LogCreate("cFindSettings");
    else LogSkip("cFindSettings");
    // A failed allocation installs null here, which the check through GetPropertiesManager below
    // turns into a skipped step in the log.
    SetPropertiesManager(new (std::nothrow) cPropertiesManager);
    InstallTablePaneMaker();
    InstallFramePaneMaker();
    if (GetPropertiesManager()) LogCreate("cPropertiesManager");
    else LogSkip("cPropertiesManager");
    // The store is made ahead of the preferences, which receive a reference to it, and it outlives
    // them in DeleteServices.
    gSecretStore = gSecretStoreMaker ? gSecretStoreMaker() : platform::MakeKeyringSecretStore();
    // Static, because the preferences are given a reference that must stay valid after this
    // function returns. It serves when no profile is installed.
    static platform::Profile noProfile("");
    platform::Profile* profile = platform::CurrentProfile();
    gPreferences = new cPreferences(profile ? *profile : noProfile, *gSecretStore);
    InstallPreferences(gPreferences);
    LogCreate("cPreferences");
    CreateSourceStyles();
    SetSourceStyleColors(gPreferences->syntaxColors.colors);
    gPreferences->sourceStyleColorsHook = SetSourceStyleColors;
    LogCreate("source-mode styles");
    LogSkip("cViewDragState");
}

// Takes the services down in an order of its own, not the plain reverse of StartServices, though
// the busy cursor, made first, still goes last. The flag makes a second call do nothing, which is
// needed because both ~cHtmlApp and ~PApplication call this.
void PApplication::DeleteServices() {
    if (!gServicesStarted) return;
    gServicesStarted = false;
    // Stopping puts what the scrap holds on the clipboard for other programs.
    if (GetEngineScrap()) {
        StopEngineScrap();
        LogDelete("cEngineScrap");
    } else {
        LogSkip("cEngineScrap");
    }
    // The globals are cleared before the object is deleted, so that nothing looked up meanwhile
    // leads to a dead synchronizer.
    SetEditListener(nullptr);
    SetViewSynchronizer(nullptr);
    delete gViewSynchronizer;
    gViewSynchronizer = nullptr;
    LogDelete("cViewSynchronizer");
    DeleteSourceStyles();
    LogDelete("source-mode styles");
    FreeEntityTable();
    LogDelete("character-entity table");
    SetTimedObjectList(nullptr);
    delete gAppObjectCache;
    gAppObjectCache = nullptr;
    LogDelete("cAppObjectCache");
    if (cImageMapEditor::FreeClipboard())
        LogDelete("area clipboard");
    else
        LogSkip("area clipboard");
    EndAppletSession();
    LogDelete("applet manager");
    // Uninstalled, then deleted, and the secret store released after that: the preferences were
    // built on a reference to the store.
    InstallPreferences(nullptr);
    delete gPreferences;
    gPreferences = nullptr;
    gSecretStore.reset();
    LogDelete("cPreferences");
    TermFlowEngine();
    LogDelete("engine");
    EndMoviePlayer();
    LogDelete("QuickTime");
    LogSkip("image codecs");
    if (SearchCaseTablesReady()) LogDelete("search case tables");
    else LogSkip("search case tables");
    FreeSearchCaseTables();
    if (cPropertiesManager* manager = GetPropertiesManager()) {
        delete manager;  // its panes' frames go with it
        SetPropertiesManager(nullptr);
        LogDelete("cPropertiesManager");
    } else {
        LogSkip("cPropertiesManager");
    }
    if (GetFindSettings()) LogDelete("cFindSettings");
    else LogSkip("cFindSettings");
    DeleteFindSettings();
    LogSkip("cViewDragState");
    SetBusyCursor(nullptr);
    delete gBusyCursor;
    gBusyCursor = nullptr;
    LogDelete("cBusyCursor");
}

void PApplication::RunPeriodicTasks() {
    // A tick that runs a modal loop must not see another tick start in it.
    if (ticking_) return;
    ticking_ = true;
    // A scope guard: its destructor lowers ticking_ on every way out, an exception included. A
    // flag left up would stop all later ticks.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{ticking_};
    PeriodicList().Walk();
    // Lowered after the walk, so that the periodicals run with the flag as it stood when the tick
    // began.
    gViewResized = false;
    if (cBusyCursor* busy = GetBusyCursor()) busy->End();
    if (cTimedObjectList* list = GetTimedObjectList()) list->Tick();
    // Frames taken out of a frame set go now, off the call that removed
    // them.
    DestroyPendingFrameWindows();
}

// The private copy buffer follows the clipboard once it exists.
// What was copied in another program meanwhile replaces the scrap; what the
// scrap holds goes to the clipboard when another program comes forward.
// Nothing to import or export is no failure.
void PApplication::OnAppActivate() {
    if (cEngineScrap* scrap = GetEngineScrap())
        if (const ResultCode r = scrap->ImportFromClipboard(); r != kNoErr && r != kFlavorNotAvailableErr)
            ReportError(r);
}

void PApplication::OnAppDeactivate() {
    if (cEngineScrap* scrap = GetEngineScrap())
        if (const ResultCode r = scrap->ExportToClipboard(); r != kNoErr && r != kFlavorNotAvailableErr)
            ReportError(r);
}

// Answers the two commands the application owns and passes other ids to cCommandHandler. For the
// Java console itemText is written just when applets may run; for Preferences it stays untouched.
std::int32_t PApplication::GetCommandState(std::uint32_t id, bool& enabled, bool& usesCheck,
                                           std::uint16_t& mark, unsigned char* itemText) {
    if (id == kJavaConsoleCommand) {
        enabled = AppletsMayRun();
        usesCheck = false;
        mark = 0;
        if (enabled) {
            const PJavaConsole* console = CurrentJavaConsole();
            // No console yet counts as hidden, so the item then offers to show it (text 31).
            LoadStringP(itemText, kStateTexts, console && console->IsShown() ? kHideJavaConsoleText : kShowJavaConsoleText);
        }
        return 0;
    }
    // Preferences.
    if (id == kPreferencesCommand) {
        enabled = true;
        usesCheck = false;
        mark = 0;
        return 0;
    }
    return cCommandHandler::GetCommandState(id, enabled, usesCheck, mark, itemText);
}

bool PApplication::DoCommand(std::uint32_t id, std::int32_t parameter) {
    // Preferences.
    if (id == kPreferencesCommand) {
        RunPreferencesSheet();
        return true;
    }
    if (id == kJavaConsoleCommand) {
        ToggleJavaConsole();
        return true;
    }
    return cCommandHandler::DoCommand(id, parameter);
}

// ---------------------------------------------------------------- cHtmlApp

cHtmlApp::cHtmlApp(int& argc, char** argv) : PApplication(argc, argv) {}

cHtmlApp::~cHtmlApp() {
    cSplashWnd::HideSplashScreen();
    // Windows go before the services they use.
    DestroyWindows();
    InstallWindowRegistry(nullptr);
    if (platform::CurrentDocumentManager() == docManager_.get()) platform::InstallDocumentManager(nullptr);
    // Called here although ~PApplication calls it too: by then profile_ and the other members are
    // destroyed, and the preferences were built with a reference to that profile.
    DeleteServices();
    platform::InstallRecentFiles(nullptr);
    // Comes after the services, so that anything they put into the profile while going is saved
    // too.
    SaveProfileIfChanged();
    platform::InstallProfile(nullptr);
    if (GetAppShell() == this) InstallAppShell(nullptr);
    platform::InstallResultReporter(nullptr);
    if (gApp == this) gApp = nullptr;
}

// Must be called before InitInstance, which reads the path once; an empty path means the default.
void cHtmlApp::SetProfilePath(const std::string& path) { gProfilePath = path; }
// Must be called before StartServices, which uses the maker once; null means the keyring.
void cHtmlApp::SetSecretStoreMaker(SecretStoreMaker maker) { gSecretStoreMaker = maker; }

// The map is built at the first call and shared from then on, so the handlers capture nothing and
// get the object as their target. The static_casts rely on the map being handed out for a
// cHtmlApp.
const platform::CommandMap* cHtmlApp::GetCommandMap() const {
    static const platform::CommandMap map = [] {
        platform::CommandMap m;
        // The framework's exit: the main window's close request.
        m.OnDo(kAppExitCommand, [](platform::CommandTarget& target, std::uint32_t) {
            auto& app = static_cast<cHtmlApp&>(target);
            if (platform::MainWindow* main = app.GetMainWindow()) main->RequestClose();
        });
        // These two ids are bridged to the cCommandHandler interface, where PApplication's
        // DoCommand and GetCommandState answer them.
        cCommandHandler::Bridge<cHtmlApp>(m, kJavaConsoleCommand, kJavaConsoleCommand);
        cCommandHandler::Bridge<cHtmlApp>(m, kPreferencesCommand, kPreferencesCommand);
        auto enabled = [](platform::CommandTarget&, platform::CommandState& state) { state.Enable(true); };
        m.OnDo(kUpdateServiceCommand, [](platform::CommandTarget& target, std::uint32_t) {
            static_cast<cHtmlApp&>(target).OnUpdateService();
        });
        m.OnState(kUpdateServiceCommand, enabled);
        m.OnDo(kAboutCommand, [](platform::CommandTarget& target, std::uint32_t) {
            static_cast<cHtmlApp&>(target).ShowAbout();
        });
        m.OnState(kAboutCommand, enabled);
        m.OnDo(kFileNewCommand, [](platform::CommandTarget& target, std::uint32_t) {
            static_cast<cHtmlApp&>(target).OnFileNew();
        });
        m.OnState(kFileNewCommand, enabled);
        m.OnDo(kNewFrameSetCommand, [](platform::CommandTarget& target, std::uint32_t) {
            static_cast<void>(static_cast<cHtmlApp&>(target).NewFrameSet());  // a failure was shown
        });
        m.OnState(kNewFrameSetCommand, enabled);
        m.OnDo(kFileOpenCommand, [](platform::CommandTarget& target, std::uint32_t) {
            static_cast<cHtmlApp&>(target).OnFileOpen();
        });
        m.OnState(kFileOpenCommand, enabled);
        // Print Setup: its choice is kept for the next print.
        m.OnDo(kPrintSetupCommand, [](platform::CommandTarget&, std::uint32_t) {
            static_cast<void>(platform::RunPageSetup());  // cancelled: the last setup stays
        });
        m.OnState(kPrintSetupCommand, enabled);
        m.OnDo(platform::kFirstRecentFile, kLastRecentFile, [](platform::CommandTarget& target, std::uint32_t id) {
            platform::RecentFiles* recent = platform::CurrentRecentFiles();
            // With three paths in the list, the first id + 2 gives index 2 and opens the last
            // path; + 3 is ignored.
            const int index = static_cast<int>(id - platform::kFirstRecentFile);
            if (!recent || index >= static_cast<int>(recent->Paths().size())) return;
            // A copy, not a reference: the list may change during the open, and the path is needed
            // afterwards to find the entry again. The index is not reused for the same reason.
            const std::string path = recent->Paths()[static_cast<std::size_t>(index)];
            // An entry that does not open leaves the list.
            if (!static_cast<cHtmlApp&>(target).OpenDocumentFile(path.c_str())) {
                const auto& paths = recent->Paths();
                for (std::size_t i = 0; i < paths.size(); ++i)
                    if (paths[i] == path) {
                        recent->Remove(static_cast<int>(i));
                        break;
                    }
            }
        });
        // The placeholder of an empty list stays disabled.
        m.OnState(platform::kFirstRecentFile, kLastRecentFile, [](platform::CommandTarget&, platform::CommandState& state) {
            const platform::RecentFiles* recent = platform::CurrentRecentFiles();
            // The subtraction is unsigned but cannot wrap, as the registered range starts at the
            // first id. With no list, or an empty one, all sixteen ids are disabled.
            state.Enable(recent && state.Id() - platform::kFirstRecentFile < recent->Paths().size());
        });
        return m;
    }();
    return &map;
}

// Returns false just when the main frame cannot be created; what was made until then is left to
// the destructor. The global lookups are set up early, since later stages find the application,
// profile and registry through them.
bool cHtmlApp::InitInstance() {
    gApp = this;
    InstallAppShell(this);
    platform::InstallResultReporter([](std::int32_t code) { ReportError(ToResult(code)); });
    profile_ = std::make_unique<platform::Profile>(gProfilePath.empty()
                                                       ? platform::Profile::DefaultPath()
                                                       : gProfilePath);
    platform::InstallProfile(profile_.get());
    palette_ = std::make_unique<cAppPalette>(profile_.get());
    StartServices();
    bool showSplash = true;
    for (const std::string& argument : Arguments())
        if (IsNoSplashSwitch(argument.c_str())) showSplash = false;
    cSplashWnd::EnableSplashScreen(showSplash);
    // ExitInstance sets this back to 0, so a 1 in the saved profile belongs to a run that is still
    // going or did not get that far.
    profile_->WriteInt("Environment", "Running", 1);
    recentFiles_ = std::make_unique<platform::RecentFiles>(kRecentFileCount);
    recentFiles_->Load(*profile_);
    platform::InstallRecentFiles(recentFiles_.get());
    // The main window is asked at the time of the call, so the registry can be made before the
    // frame exists; until then the list is empty.
    registry_ = std::make_unique<cWindowRegistry>([this] {
        platform::MainWindow* main = GetMainWindow();
        return main ? main->ChildrenByCreation() : std::vector<platform::ChildWindow*>{};
    });
    InstallWindowRegistry(registry_.get());
    docManager_ = std::make_unique<cTolDocManager>();
    platform::InstallDocumentManager(docManager_.get());
    auto* frame = new cHtmlMainFrame;
    // The frame is not yet the main window, so a failed one has to be deleted here.
    if (!frame->Create()) {
        delete frame;
        return false;
    }
    SetMainWindow(frame);
    // Has to follow the registry and document manager that take the templates, and to precede
    // LoadWorkspace below, which restores windows.
    RegisterDocTemplates();
    if (gClassRegistrar) gClassRegistrar(*registry_);
    frame->Show(platform::kShowNormal);
    cSplashWnd::ShowSplashScreen(*frame);
    const int restored = frame->LoadWorkspace();
    OpenAtStart(restored);
    SaveProfileIfChanged();
    return true;
}

// Opens the first file named and ignores further ones. A name on the command line rules out the
// new page even if it fails to open; with two windows restored and no name, nothing is opened.
void cHtmlApp::OpenAtStart(int restored) {
    std::vector<std::string> named;
    for (const std::string& argument : NativeArguments())
        if (!IsNoSplashSwitch(argument.c_str())) named.push_back(argument);
    if (named.empty()) {
        if (restored == 0 && NewPageAtStart()) OnFileNew();
        return;
    }
    // A file that does not open is reported once, and the program goes on
    // without it.
    std::string path;
    if (const ResultCode code = PathFromCommandLine(named.front(), path); code != kNoErr) {
        ReportError(code);
        return;
    }
    static_cast<void>(OpenDocumentFile(path.c_str()));
}

int cHtmlApp::ExitInstance() {
    // No transfer may report into a program that is going away.
    cDownloadTask::AbortAll();
    // The templates are destroyed before the registry, being declared after it, so the classes
    // registered with them are dropped while they still live.
    if (registry_) registry_->ClearClasses();
    // The custom colours go back into the profile before it is written.
    palette_.reset();
    if (profile_) {
        profile_->WriteInt("Environment", "Running", 0);
        if (recentFiles_) recentFiles_->Save(*profile_);
    }
    LogServiceStep("running", "0");
    // This save has to follow the colours, the running mark and the recent files, so that all
    // three reach the stored profile.
    SaveProfileIfChanged();
    // The very last step: the service replaces the program's files once it
    // is gone.
    if (updateAtExit_) {
        LogServiceStep("update", "service absent");
        platform::StartUpdateService();
    }
    return 0;
}

void cHtmlApp::ShowAbout() { RunAboutBox(); }

void cHtmlApp::OnUpdateService() {
    std::string text;
    platform::LookupString(kUpdateServicePrompt, text);
    if (platform::ShowBox(platform::BoxIcon::Question, platform::BoxButtons::OkCancel, text) != platform::BoxAnswer::Ok)
        return;
    // A save question cancelled during the exit keeps the program running
    // with the flag set: the next exit starts the service.
    updateAtExit_ = 1;
    if (platform::MainWindow* main = GetMainWindow()) main->RequestClose();
}

bool cHtmlApp::PreTranslateMessage(const platform::InputMessage& message) {
    return cSplashWnd::PreTranslateAppMessage(message);
}

// Saving here keeps a profile change from waiting for the exit to be written.
void cHtmlApp::OnIdle() {
    PApplication::OnIdle();
    SaveProfileIfChanged();
}

void cHtmlApp::SetClassRegistrar(ClassRegistrar registrar) { gClassRegistrar = registrar; }

// Hands out an interface the caller has to Release when done, as RegisterDocTemplates does; null
// before InitInstance has made the registry.
IWindowRegistry* cHtmlApp::QueryWindowRegistry() {
    void* out = nullptr;
    return registry_ && registry_->QueryInterface(kIID_IWindowRegistry, &out) ? static_cast<IWindowRegistry*>(out)
                                                                              : nullptr;
}

platform::ChildWindow* cHtmlApp::CreateRegisteredWindow(const cClassGuid& guid, const std::vector<unsigned char>* record,
                                                        const cLongRect* rect) {
    return registry_ ? registry_->CreateRegisteredWindow(guid, record, rect) : nullptr;
}

// The scope operator picks the free function; the bare name would find this member, which takes
// two arguments. The second argument is ignored.
bool cHtmlApp::ActivateFrame(platform::ChildWindow* frame, bool) { return ::ActivateFrame(frame); }

// The manager gets a plain pointer and templates_ the ownership. get() has to come before the
// move, which leaves documentTemplate null.
void cHtmlApp::AddDocTemplate(std::unique_ptr<platform::DocumentTemplate> documentTemplate) {
    if (docManager_) docManager_->AddTemplate(documentTemplate.get());
    templates_.push_back(std::move(documentTemplate));
}

// Both templates go to the registry as plain pointers first and then to the application, which
// keeps them; moving the unique_ptr leaves the object where it is, so the registry's pointer stays
// good. Without an application or registry nothing is registered.
void RegisterDocTemplates() {
    cHtmlApp* app = GetApp();
    IWindowRegistry* registry = app ? app->QueryWindowRegistry() : nullptr;
    if (!registry) return;
    // The two site windows' factories are given by the subsystems that
    // make them.
    auto page = std::make_unique<platform::DocumentTemplate>(
        kPageTemplateId,
        "\nHTML\nQuillet HTML Editor\nHTML Files (*.htm; *.html; *.shtml)|*.htm;*.html;*.shtml\n.htm\n"
        "HtmlEditor.Document\nHTML Document",
        []() -> platform::Document* { return new (std::nothrow) cTextDoc; }, MakePageWindow);
    registry->RegisterTemplate(kPageWindowClass, page.get());
    app->AddDocTemplate(std::move(page));
    auto image = std::make_unique<platform::DocumentTemplate>(
        kImageTemplateId,
        "\nImage\n\nImage Files (*.gif, *.jpg, *.jpeg, *.bmp, *.dib)|*.gif; *.jpg; *.jpeg; *.bmp; *.dib\n.gif\n"
        "HtmlEditor.Document\nGif Document",
        []() -> platform::Document* { return new (std::nothrow) PImageDoc; }, MakeImageWindow);
    registry->RegisterTemplate(kImageWindowClass, image.get());
    app->AddDocTemplate(std::move(image));
    RegisterLocalSiteWindowClass(*registry);
    RegisterFtpSiteWindowClass(*registry);
    registry->Release();
}

// Null both when there is no main window and when it is of another class.
cHtmlMainFrame* cHtmlApp::MainFrame() const {
    return dynamic_cast<cHtmlMainFrame*>(GetMainWindow());
}

cPreferences* cHtmlApp::Preferences() const { return gPreferences; }

// The flags and the name are dropped: the link opens with no frame view and no local path.
void cHtmlApp::OpenLink(const cLinkRef& link, std::uint32_t, const unsigned char*) {
    PApplication::OpenLink(link, nullptr, nullptr);
}

// The scope operator matters: without it this member would call itself without end.
cJavaConsole* cHtmlApp::GetJavaConsole(bool create) { return ::GetJavaConsole(create); }

void* cHtmlApp::GetActiveChildFrame() {
    platform::MainWindow* main = GetMainWindow();
    return main ? main->ActiveChild() : nullptr;
}

bool cHtmlApp::AppHasFocus() { return IsActive(); }

void cHtmlApp::Beep() { platform::Beep(); }

// True means the program was already active. False is returned even after the window was asked to
// come forward, so a caller must not take it for a failure.
bool cHtmlApp::ActivateMainWindow() {
    if (IsActive()) return true;
    if (platform::MainWindow* main = GetMainWindow()) main->BringToFront();
    return false;
}
