#include "app/application.h"

#include <string>

#include "app/app_object_cache.h"
#include "app/main_frame.h"
#include "app/periodic.h"
#include "app/preferences.h"
#include "app/profile_save.h"
#include "app/service_log.h"
#include "app/window_registry.h"
#include "engine/engine_globals.h"
#include "engine/timed_object_list.h"
#include "elements/applet_element.h"
#include "elements/movie_element.h"
#include "html/entities.h"
#include "platform/document_template.h"
#include "platform/guard.h"
#include "platform/prompts.h"
#include "platform/profile.h"
#include "platform/recent_files.h"
#include "platform/secret_store.h"
#include "toolbox/error_report.h"
#include "toolbox/font_set.h"
#include "toolbox/input.h"
#include "toolbox/preferences.h"
#include "views/periodical.h"
#include "views/source_styles.h"
#include "views/view_synchronizer.h"

namespace {

constexpr std::uint32_t kJavaConsoleCommand = 25887;
constexpr std::uint32_t kAppExitCommand = 57665;
constexpr int kRecentFileCount = 8;
// Menu texts that change with the state: string kStateTexts + n.
constexpr int kStateTexts = 26859;
constexpr int kShowJavaConsoleText = 31;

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
    LogSkip("cEngineScrap");
}

}  // namespace

cHtmlApp* GetApp() { return gApp; }
cPreferences* GetAppPreferences() { return gPreferences; }

// ---------------------------------------------------------------- PApplication

PApplication::PApplication(int& argc, char** argv) : platform::Application(argc, argv) {}

PApplication::~PApplication() { DeleteServices(); }

bool PApplication::AppletsMayRun() { return IsJavaAllowed(); }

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
    LogSkip("search case tables");
    LogSkip("cFindSettings");
    LogSkip("cPropertiesManager");
    gSecretStore = gSecretStoreMaker ? gSecretStoreMaker() : platform::MakeKeyringSecretStore();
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

void PApplication::DeleteServices() {
    if (!gServicesStarted) return;
    gServicesStarted = false;
    LogSkip("cEngineScrap");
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
    LogSkip("area clipboard");
    EndAppletSession();
    LogDelete("applet manager");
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
    LogSkip("search case tables");
    LogSkip("cPropertiesManager");
    LogSkip("cFindSettings");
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
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{ticking_};
    PeriodicList().Walk();
    gViewResized = false;
    if (cBusyCursor* busy = GetBusyCursor()) busy->End();
    if (cTimedObjectList* list = GetTimedObjectList()) list->Tick();
    // A frame pane waiting for destruction comes with the frame-set views.
}

// The private copy buffer follows the clipboard once it exists.
void PApplication::OnAppActivate() {}
void PApplication::OnAppDeactivate() {}

std::int32_t PApplication::GetCommandState(std::uint32_t id, bool& enabled, bool& usesCheck,
                                           std::uint16_t& mark, unsigned char* itemText) {
    if (id == kJavaConsoleCommand) {
        enabled = AppletsMayRun();
        usesCheck = false;
        mark = 0;
        if (enabled) LoadStringP(itemText, kStateTexts, kShowJavaConsoleText);
        return 0;
    }
    return cCommandHandler::GetCommandState(id, enabled, usesCheck, mark, itemText);
}

bool PApplication::DoCommand(std::uint32_t id, std::int32_t parameter) {
    // Showing, restoring and minimising the console come with its window.
    if (id == kJavaConsoleCommand) return true;
    return cCommandHandler::DoCommand(id, parameter);
}

// ---------------------------------------------------------------- cHtmlApp

cHtmlApp::cHtmlApp(int& argc, char** argv) : PApplication(argc, argv) {}

cHtmlApp::~cHtmlApp() {
    // Windows go before the services they use.
    DestroyWindows();
    InstallWindowRegistry(nullptr);
    DeleteServices();
    platform::InstallRecentFiles(nullptr);
    SaveProfileIfChanged();
    platform::InstallProfile(nullptr);
    if (GetAppShell() == this) InstallAppShell(nullptr);
    platform::InstallResultReporter(nullptr);
    if (gApp == this) gApp = nullptr;
}

void cHtmlApp::SetProfilePath(const std::string& path) { gProfilePath = path; }
void cHtmlApp::SetSecretStoreMaker(SecretStoreMaker maker) { gSecretStoreMaker = maker; }

const platform::CommandMap* cHtmlApp::GetCommandMap() const {
    static const platform::CommandMap map = [] {
        platform::CommandMap m;
        // The framework's exit: the main window's close request.
        m.OnDo(kAppExitCommand, [](platform::CommandTarget& target, std::uint32_t) {
            auto& app = static_cast<cHtmlApp&>(target);
            if (platform::MainWindow* main = app.GetMainWindow()) main->RequestClose();
        });
        cCommandHandler::Bridge<cHtmlApp>(m, kJavaConsoleCommand, kJavaConsoleCommand);
        return m;
    }();
    return &map;
}

bool cHtmlApp::InitInstance() {
    gApp = this;
    InstallAppShell(this);
    platform::InstallResultReporter([](std::int32_t code) { ReportError(ToResult(code)); });
    profile_ = std::make_unique<platform::Profile>(gProfilePath.empty()
                                                       ? platform::Profile::DefaultPath()
                                                       : gProfilePath);
    platform::InstallProfile(profile_.get());
    StartServices();
    profile_->WriteInt("Environment", "Running", 1);
    recentFiles_ = std::make_unique<platform::RecentFiles>(kRecentFileCount);
    recentFiles_->Load(*profile_);
    platform::InstallRecentFiles(recentFiles_.get());
    registry_ = std::make_unique<cWindowRegistry>([this] {
        platform::MainWindow* main = GetMainWindow();
        return main ? main->ChildrenByCreation() : std::vector<platform::ChildWindow*>{};
    });
    InstallWindowRegistry(registry_.get());
    auto* frame = new cHtmlMainFrame;
    if (!frame->Create()) {
        delete frame;
        return false;
    }
    SetMainWindow(frame);
    RegisterDocTemplates();
    if (gClassRegistrar) gClassRegistrar(*registry_);
    frame->Show(platform::kShowNormal);
    frame->LoadWorkspace();
    SaveProfileIfChanged();
    return true;
}

int cHtmlApp::ExitInstance() {
    if (registry_) registry_->ClearClasses();
    // The palette and the update at exit come with their subsystems.
    if (profile_) {
        profile_->WriteInt("Environment", "Running", 0);
        if (recentFiles_) recentFiles_->Save(*profile_);
    }
    SaveProfileIfChanged();
    return 0;
}

bool cHtmlApp::PreTranslateMessage(const platform::InputMessage&) {
    // The splash window comes first once it exists.
    return false;
}

void cHtmlApp::OnIdle() {
    PApplication::OnIdle();
    SaveProfileIfChanged();
}

void cHtmlApp::SetClassRegistrar(ClassRegistrar registrar) { gClassRegistrar = registrar; }

IWindowRegistry* cHtmlApp::QueryWindowRegistry() {
    void* out = nullptr;
    return registry_ && registry_->QueryInterface(kIID_IWindowRegistry, &out) ? static_cast<IWindowRegistry*>(out)
                                                                              : nullptr;
}

platform::ChildWindow* cHtmlApp::CreateRegisteredWindow(const cClassGuid& guid, const std::vector<unsigned char>* record,
                                                        const cLongRect* rect) {
    return registry_ ? registry_->CreateRegisteredWindow(guid, record, rect) : nullptr;
}

bool cHtmlApp::ActivateFrame(platform::ChildWindow* frame, bool) { return ::ActivateFrame(frame); }

void cHtmlApp::AddDocTemplate(std::unique_ptr<platform::DocumentTemplate> documentTemplate) {
    templates_.push_back(std::move(documentTemplate));
}

void RegisterDocTemplates() {
    cHtmlApp* app = GetApp();
    IWindowRegistry* registry = app ? app->QueryWindowRegistry() : nullptr;
    if (!registry) return;
    // The documents, frames and views of the two templates, and the two
    // site windows' factories, are given by the subsystems that make them;
    // until then a template makes no document.
    auto page = std::make_unique<platform::DocumentTemplate>(
        kPageTemplateId,
        "\nHTML\nQuillet HTML Editor\nHTML Files (*.htm; *.html; *.shtml)|*.htm;*.html;*.shtml\n.htm\n"
        "HtmlEditor.Document\nHTML Document");
    registry->RegisterTemplate(kPageWindowClass, page.get());
    app->AddDocTemplate(std::move(page));
    auto image = std::make_unique<platform::DocumentTemplate>(
        kImageTemplateId,
        "\nImage\n\nImage Files (*.gif, *.jpg, *.jpeg, *.bmp, *.dib)|*.gif; *.jpg; *.jpeg; *.bmp; *.dib\n.gif\n"
        "HtmlEditor.Document\nGif Document");
    registry->RegisterTemplate(kImageWindowClass, image.get());
    app->AddDocTemplate(std::move(image));
    registry->Release();
}

cHtmlMainFrame* cHtmlApp::MainFrame() const {
    return dynamic_cast<cHtmlMainFrame*>(GetMainWindow());
}

cPreferences* cHtmlApp::Preferences() const { return gPreferences; }

void cHtmlApp::OpenLink(const cLinkRef&, std::uint32_t, const unsigned char*) {
    // Opening documents comes with the documents.
}

cJavaConsole* cHtmlApp::GetJavaConsole(bool) { return nullptr; }

void* cHtmlApp::GetActiveChildFrame() {
    platform::MainWindow* main = GetMainWindow();
    return main ? main->ActiveChild() : nullptr;
}

bool cHtmlApp::AppHasFocus() { return IsActive(); }

void cHtmlApp::Beep() { platform::Beep(); }

bool cHtmlApp::ActivateMainWindow() {
    if (IsActive()) return true;
    if (platform::MainWindow* main = GetMainWindow()) main->BringToFront();
    return false;
}
