/*
 * Builds and runs the main window: its bars, its remembered rectangle, its commands and its
 * shutdown. The constructor reads the saved rectangle, and Create applies it, makes the bars and
 * starts the timer; idle passes then refresh the bars that hold controls. OnClose and OnCommitData
 * share one order: save the workspace, ask about modified documents, then close the documents and
 * destroy the window. cMainCommandFilter sees a few commands before the usual routing does and
 * hands back those that neither the format bar nor the link field takes.
 */
#include "app/main_frame.h"

#include "app/application.h"
#include "app/common_window.h"
#include "app/doc_manager.h"
#include "app/little_endian.h"
#include "toolbox/error_report.h"
#include "app/download_commands.h"
#include "app/window_registry.h"
#include "app/workspace.h"
#include "sites/ftp_frame.h"
#include "sites/site_frame.h"
#include "platform/profile.h"
#include "platform/prompts.h"
#include "platform/string_table.h"

namespace {

constexpr const char* kOptionsSection = "Options";
constexpr const char* kFrameRectKey = "FrameRect";
constexpr std::size_t kFrameRectBytes = 16;

// One bar: its own id, the resource its buttons are loaded from and the string number of its
// caption.
struct BarSpec {
    std::uint32_t id;
    std::uint32_t resource;
    int caption;
};

// The bars docked at the top, each first in a row of its own.
constexpr BarSpec kTopBars[] = {
    {kViewsBar, 137, 5006}, {kInsertBar, 129, 5002}, {kFormatBar, 131, 5004}, {kFormToolsBar, 139, 5005}};
// This bar and the two below stay out of kTopBars because CreateBars handles them separately: the
// standard bar is made before the status bar, and the other two get their own controls.
constexpr BarSpec kStandardSpec{kStandardBar, 128, 5003};
constexpr BarSpec kLinkSpec{kLinkBar, 142, 5022};
constexpr BarSpec kImageToolsSpec{kImageToolsBar, 542, 5020};
constexpr int kImageToolsFloatAt = 200;

std::string Caption(int id) {
    std::string text;
    platform::LookupString(id, text);
    return text;
}

}  // namespace

// The counterpart of FrameRectBytes: left, top, right and bottom as four 32-bit numbers. Any size
// but 16 is refused and leaves rect untouched.
bool FrameRectFromBytes(const std::vector<unsigned char>& bytes, platform::WindowRect& rect) {
    if (bytes.size() != kFrameRectBytes) return false;
    // The step through int32_t brings back the sign: the bytes F8 FF FF FF read as 4294967288
    // unsigned and become -8, as a window partly off the left edge may have.
    auto at = [&](int i) { return static_cast<int>(static_cast<std::int32_t>(GetLE32(bytes.data() + 4 * i))); };
    rect = {at(0), at(1), at(2), at(3)};
    return true;
}

std::vector<unsigned char> FrameRectBytes(const platform::WindowRect& rect) {
    std::vector<unsigned char> bytes(kFrameRectBytes);
    const int values[] = {rect.left, rect.top, rect.right, rect.bottom};
    for (int i = 0; i < 4; ++i) PutLE32(bytes.data() + 4 * i, static_cast<std::uint32_t>(values[i]));
    return bytes;
}

// Both corners are tested as points on the screen, so at 1024 by 768 a right edge of 1023 passes
// and 1024 does not. An empty rectangle, such as the constructor's fallback, fails the first test.
bool FrameRectFits(const platform::WindowRect& r, int screenWidth, int screenHeight) {
    auto onScreen = [&](int x, int y) { return x >= 0 && x < screenWidth && y >= 0 && y < screenHeight; };
    return r.right > r.left && r.bottom > r.top && onScreen(r.left, r.top) && onScreen(r.right, r.bottom);
}

// No profile, no stored value or one of the wrong size all end in a zero rectangle, which Create
// then declines to apply.
cHtmlMainFrame::cHtmlMainFrame() {
    std::vector<unsigned char> bytes;
    if (platform::Profile* profile = platform::CurrentProfile();
        !profile || !profile->GetBinary(kOptionsSection, kFrameRectKey, bytes) || !FrameRectFromBytes(bytes, frameRect_))
        frameRect_ = {};
}

// Covers a frame whose OnDestroy never ran; after a normal close it only writes the same rectangle
// again, or nothing if the profile has gone.
cHtmlMainFrame::~cHtmlMainFrame() { WriteFrameRect(); }

void cHtmlMainFrame::WriteFrameRect() {
    const std::vector<unsigned char> bytes = FrameRectBytes(frameRect_);
    if (platform::Profile* profile = platform::CurrentProfile())
        profile->WriteBinary(kOptionsSection, kFrameRectKey, bytes.data(), bytes.size());
}

bool cHtmlMainFrame::Create() {
    if (!MainWindow::Create(kMainFrameResource, "Quillet")) return false;
    // A rectangle from another screen (or none) leaves the default place.
    int width = 0, height = 0;
    // The saved rectangle is skipped as well when the screen size cannot be had, since it could
    // not be checked.
    if (platform::PrimaryScreenSize(width, height) && FrameRectFits(frameRect_, width, height))
        SetNormalRect(frameRect_);
    if (!CreateBars()) return false;
    // Started last, so a Create that fails leaves no timer running.
    SetTimer(kPeriodicTimer, kPeriodicInterval);
    return true;
}

// Makes each bar at the top first, then moves some of them to their starting places. It stops at
// the first failure, and Create then fails too.
bool cHtmlMainFrame::CreateBars() {
    platform::ControlBar* standard =
        CreateControlBar(kStandardSpec.id, Caption(kStandardSpec.caption), platform::BarSide::Top, true);
    if (!standard || !standard->LoadToolBar(kStandardSpec.resource)) return false;
    if (!CreateStatusBar(kStatusBarId, {0, 59137, 59138, 59139})) return false;
    for (const BarSpec& spec : kTopBars) {
        platform::ControlBar* bar = CreateControlBar(spec.id, Caption(spec.caption), platform::BarSide::Top, true);
        if (!bar || !bar->LoadToolBar(spec.resource)) return false;
        if (spec.id == kFormatBar && !formatBar_.Create(*bar, *this)) return false;
    }
    platform::ControlBar* link =
        CreateControlBar(kLinkSpec.id, Caption(kLinkSpec.caption), platform::BarSide::Top, true);
    // The order of the three tests matters: linkBar_ puts its label and field on the bar's first
    // two items, which exist only after LoadToolBar.
    if (!link || !link->LoadToolBar(kLinkSpec.resource) || !linkBar_.Create(*link)) return false;
    platform::ControlBar* imageTools =
        CreateControlBar(kImageToolsSpec.id, Caption(kImageToolsSpec.caption), platform::BarSide::Top, true);
    if (!imageTools || !imageTools->LoadToolBar(kImageToolsSpec.resource) ||
        !imageToolBar_.BuildControls(*imageTools, *this))
        return false;
    // Must agree with cImageToolBar, whose shownForEditing_ starts false. Its IdleUpdate acts only
    // on a change, so a bar left visible here would stay up until an image window had come and
    // gone.
    imageTools->SetVisible(false);
    FloatBar(kImageToolsBar, kImageToolsFloatAt, kImageToolsFloatAt);
    // Each call names the bar to move and then its neighbour. Views has to join Standard before
    // Insert joins Views, so that the three end up together.
    DockBarBeside(kViewsBar, kStandardBar);
    DockBarBeside(kInsertBar, kViewsBar);
    DockBarBeside(kFormToolsBar, kFormatBar);
    ShowBar(kFormToolsBar, false);
    DockBar(kLinkBar, platform::BarSide::Bottom);
    return true;
}

void cHtmlMainFrame::OnPlacementChanged() {
    // Minimising and maximising keep the rectangle the window goes back to.
    if (GetShowState() == platform::kShowNormal) frameRect_ = NormalRect();
}

void cHtmlMainFrame::OnDestroy() {
    // The window has gone from the screen: its last rectangle is the one to
    // keep, written now while the profile is still there.
    WriteFrameRect();
}

// True means the drop was dealt with, not that each file opened. A path that cannot be converted
// is reported and skipped, and the files after it are still tried.
bool cHtmlMainFrame::OnDropFiles(const std::vector<std::string>& nativePaths) {
    cHtmlApp* app = GetApp();
    if (!app) return false;
    BringToFront();
    for (const std::string& native : nativePaths) {
        std::string path;
        // Named as a file on the command line is.
        if (const ResultCode code = cHtmlApp::PathFromCommandLine(native, path); code != kNoErr) {
            ReportError(code);
            continue;
        }
        static_cast<void>(app->OpenDocumentFile(path.c_str()));  // a failure is shown by the open
    }
    return true;
}

bool cHtmlMainFrame::OnCommitData() {
    // The workspace first, while every window is still open; then the
    // questions, whose Cancel cancels the logout.
    SaveWorkspace();
    auto* manager = dynamic_cast<cTolDocManager*>(platform::CurrentDocumentManager());
    // Set only while the questions are asked. It goes back to false after a Cancel and after an
    // exception too, since the program then carries on.
    gAppClosing = true;
    bool agreed = true;
    try {
        // Without a document manager there is nothing to ask, and the logout goes ahead.
        agreed = !manager || manager->SaveAllModified();
    } catch (...) {
        gAppClosing = false;
        throw;
    }
    gAppClosing = false;
    if (!agreed) return false;
    // The logon ends: the documents close as they are and the program goes.
    if (manager) manager->CloseAllDocuments();
    Destroy();
    return true;
}

// False both when there is no registry and when the registry could not do it.
bool cHtmlMainFrame::OpenOrActivateWindow(const cClassGuid& guid, const StateRecord* record) {
    IWindowRegistry* registry = GetWindowRegistry();
    return registry && registry->OpenOrActivate(guid, record, 0);
}

const platform::CommandMap* cHtmlMainFrame::GetCommandMap() const {
    // Built once, at the first call, and kept for the whole run, so the handlers take the frame
    // from target and capture nothing. The casts hold because only this class hands out the map.
    static const platform::CommandMap map = [] {
        platform::CommandMap m(&MainWindow::BaseCommandMap());
        m.OnDo(kOpenLocalSiteCommand, [](platform::CommandTarget&, std::uint32_t) { RunOpenLocalSite(); });
        m.OnDo(kCloseAllCommand, [](platform::CommandTarget& target, std::uint32_t) {
            static_cast<cHtmlMainFrame&>(target).CloseAll();
        });
        m.OnState(kCloseAllCommand, [](platform::CommandTarget& target, platform::CommandState& state) {
            state.Enable(static_cast<cHtmlMainFrame&>(target).CanCloseAll());
        });
        // Downloads.
        AddDownloadFileCommand(m);
        // File > Open FTP Site...
        m.OnDo(kOpenFtpSiteCommand, [](platform::CommandTarget&, std::uint32_t) { RunOpenFtpSite(); });
        return m;
    }();
    return &map;
}

void cHtmlMainFrame::OnTimer(std::uint32_t id) {
    if (id == kPeriodicTimer)
        if (cHtmlApp* app = GetApp()) app->RunPeriodicTasks();
}

std::string cHtmlMainFrame::WorkspaceFilePathForMainFrame() { return WorkspaceFilePath(); }

// The bars go to the profile and the windows to the workspace file, so without a profile the
// windows are still saved. It lists the windows that are open now, so callers must run it before
// they close anything.
void cHtmlMainFrame::SaveWorkspace() {
    if (platform::Profile* profile = platform::CurrentProfile()) {
        const std::vector<unsigned char> layout = SaveBarLayout();
        profile->WriteBinary("BarState", "Layout", layout.data(), layout.size());
    }
    cWorkspaceStorage(workspacePath_).Save(SaveWindowStates(MakeWorkspaceList(*this, GetWindowRegistry())));
}

// The bars are restored first and on their own, so they come back even when the workspace file is
// absent or refused. The result is 0 in those cases and without a registry, otherwise what
// LoadWindowStates returns.
int cHtmlMainFrame::LoadWorkspace() {
    if (platform::Profile* profile = platform::CurrentProfile()) {
        std::vector<unsigned char> layout;
        if (profile->GetBinary("BarState", "Layout", layout)) RestoreBarLayout(layout);
    }
    std::vector<cWorkspaceEntry> entries;
    switch (cWorkspaceStorage(workspacePath_).Load(entries)) {
        case cWorkspaceStorage::LoadStatus::kNone:
            return 0;
        // Only a refused file is worth a message; an absent one, as above, passes in silence.
        case cWorkspaceStorage::LoadStatus::kRefused: {
            std::string text;
            platform::LookupString(kWorkspaceDamagedMessage, text);
            platform::ShowBox(platform::BoxIcon::Caution, platform::BoxButtons::Ok, text);
            return 0;
        }
        case cWorkspaceStorage::LoadStatus::kLoaded:
            break;
    }
    IWindowRegistry* registry = GetWindowRegistry();
    return registry ? LoadWindowStates(*this, *registry, entries) : 0;
}

void cHtmlMainFrame::OnClose() {
    // The workspace first, while every window is still there: it holds the
    // state at the close request even when a question then keeps the
    // window open.
    SaveWorkspace();
    // Here the flag stays set while the documents close and the window is destroyed, not just
    // during the questions. Both ways out clear it, as the window may live on after a Cancel or an
    // exception.
    gAppClosing = true;
    try {
        auto* manager = dynamic_cast<cTolDocManager*>(platform::CurrentDocumentManager());
        // If SaveAllModified returns false, nothing has been closed yet and the window stays as it
        // was.
        if (!manager || manager->SaveAllModified()) {
            if (manager) manager->CloseAllDocuments();
            Destroy();
        }
    } catch (...) {
        gAppClosing = false;
        throw;
    }
    gAppClosing = false;
}

bool cHtmlMainFrame::CanCloseAll() { return !MakeWorkspaceList(*this, GetWindowRegistry()).empty(); }

// Unlike OnClose, this does nothing at all without a document manager. The questions come before
// the first close, so a Cancel leaves every window open.
void cHtmlMainFrame::CloseAll() {
    auto* manager = dynamic_cast<cTolDocManager*>(platform::CurrentDocumentManager());
    if (!manager || !manager->SaveAllModified()) return;
    // Comes before the list below is made, so that the list holds what is left once the documents
    // have closed.
    manager->CloseAllDocuments();
    // The windows without documents (site windows and the like) close
    // through their own close, which a busy one may refuse.
    for (platform::ChildWindow* window : MakeWorkspaceList(*this, GetWindowRegistry()))
        static_cast<void>(window->RequestClose());  // a refusal leaves that window open
}

void cHtmlMainFrame::OnActivateApp(bool active) {
    cHtmlApp* app = GetApp();
    if (!app) return;
    if (active) app->OnAppActivate();
    else app->OnAppDeactivate();
}

void cHtmlMainFrame::OnIdleUpdate() {
    formatBar_.IdleUpdate();
    linkBar_.IdleUpdate();
    imageToolBar_.IdleUpdate();
}

namespace {

// The rest of the chain, as if the filter were not there.
void PassState(platform::CommandTarget&, platform::CommandState& state) {
    // The false argument leaves the filter out of the chain. With it in, the command would come
    // back to this map and be passed on again without end.
    platform::CommandRouter::ForActiveWindow(false).UpdateState(state);
}

void PassDo(std::uint32_t id) { static_cast<void>(platform::CommandRouter::ForActiveWindow(false).Do(id)); }  // nobody naming it is a disabled command

}  // namespace

const platform::CommandMap* cMainCommandFilter::GetCommandMap() const {
    static const platform::CommandMap map = [] {
        // Has no base map, so the filter catches just the ids named here and others go their usual
        // way.
        platform::CommandMap m;
        m.OnDo(kFormatTextColorCommand, [](platform::CommandTarget& target, std::uint32_t) {
            static_cast<cMainCommandFilter&>(target).FormatBar().OnTextColor();
        });
        // Without a document window the popup still opens, on the default.
        m.OnState(kFormatTextColorCommand, [](platform::CommandTarget& target, platform::CommandState& state) {
            cHtmlApp* app = GetApp();
            platform::MainWindow* main = app ? app->GetMainWindow() : nullptr;
            auto* child = main ? dynamic_cast<PCommonWindow*>(main->ActiveChild()) : nullptr;
            // A child window that has no active view counts the same as no window.
            if (child && child->GetActiveView()) PassState(target, state);
            else state.Enable(true);
        });
        m.OnDo(kObjectAlignmentCommand, [](platform::CommandTarget& target, std::uint32_t) {
            static_cast<cMainCommandFilter&>(target).FormatBar().OnObjectAlignment();
        });
        // Choosing the command goes to the format bar, but whether it is enabled is left to the
        // rest of the chain.
        m.OnState(kObjectAlignmentCommand, PassState);
        for (const std::uint32_t id : {57632u, 57634u, 57635u, 57637u, 57642u, 57643u}) {
            m.OnDo(id, [](platform::CommandTarget&, std::uint32_t command) {
                cLinkEdit* field = GetLinkBarField();
                // DoEditCommand is false for these ids only when the field lacks the focus, so the
                // command goes either to the field or to the rest of the chain, never to both.
                if (!field || !field->DoEditCommand(command)) PassDo(command);
            });
            m.OnState(id, [](platform::CommandTarget& target, platform::CommandState& state) {
                cLinkEdit* field = GetLinkBarField();
                // Tests the focus just as the action does. While the field has it, the field alone
                // decides: Cut is disabled with nothing selected there, even if the page has a
                // selection.
                if (field && field->HasFocus()) state.Enable(field->EditCommandEnabled(state.Id()));
                else PassState(target, state);
            });
        }
        return m;
    }();
    return &map;
}

void cHtmlMainFrame::OnContextMenu(int x, int y) { TrackPopupMenu(kBarContextMenu, 0, x, y); }
