// The application shell: command routing, the command handler's bridge,
// the periodic list's walk, and the guard around handlers that throw.
#include <QApplication>
#include <QClipboard>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/command_handler.h"
#include "elements/applet_element.h"
#include "engine/engine_globals.h"
#include "engine/scrap_stream.h"
#include "app/periodic.h"
#include "platform/application.h"
#include "platform/commands.h"
#include "platform/guard.h"
#include "platform/prompts.h"
#include "platform/surface.h"
#include "platform/window_surface.h"
#include "platform/windows.h"
#include "toolbox/pstring.h"
#include "toolbox/result.h"

namespace {

using platform::CommandMap;
using platform::CommandRouter;
using platform::CommandState;
using platform::CommandTarget;

// A target whose map is built by the test; do requests are recorded.
struct Target : CommandTarget {
    explicit Target(std::string n) : name(std::move(n)) {}
    // The result is null until a test gives the target a map, and the pointer stays valid only as
    // long as the target keeps that map.
    const CommandMap* GetCommandMap() const override { return map.get(); }
    std::string name;
    std::unique_ptr<CommandMap> map;
    // One log is shared by every Target, so the order of its entries shows which object was
    // reached first. Being static, it outlives a test and has to be cleared before each step that
    // reads it.
    static inline std::vector<std::string> log;
};

// The cast is valid only because the maps that name this function are asked through Target
// objects. EnableAndCheck relies on the same thing.
void RecordDo(CommandTarget& t, std::uint32_t id) {
    Target::log.push_back(static_cast<Target&>(t).name + " do " + std::to_string(id));
}
// The entry says "state" where RecordDo writes "do", which lets a test tell a state request from a
// command that really ran.
void EnableAndCheck(CommandTarget& t, CommandState& state) {
    Target::log.push_back(static_cast<Target&>(t).name + " state " + std::to_string(state.Id()));
    state.Enable(true);
    state.SetCheck(1);
}
void Refuse(CommandTarget&, CommandState& state) { state.Enable(false); }

// The chain is view, document, application, then the application's base map. Each case asks for
// the state, sends the do request, and then sends it again through DoIfEnabled, clearing the log
// in between so that entries from one step cannot satisfy the next.
TEST(CommandRouter, FirstMapNamingTheIdTakesTheRequest) {
    CommandMap baseOfApp;
    baseOfApp.OnDo(700, RecordDo);
    Target view("view"), doc("doc"), app("app");
    view.map = std::make_unique<CommandMap>();
    view.map->OnState(100, Refuse).OnDo(300, 310, RecordDo);
    doc.map = std::make_unique<CommandMap>();
    doc.map->OnState(200, EnableAndCheck).OnDo(100, RecordDo);
    app.map = std::make_unique<CommandMap>(&baseOfApp);
    app.map->OnDo(200, RecordDo).OnDo(400, RecordDo);
    // The null stands between the view and the document, so ids 200, 400 and 700 are reached only
    // if the router steps over it.
    const CommandRouter router({&view, nullptr, &doc, &app});

    struct Case {
        std::uint32_t id;
        bool enabled;
        int check;
        const char* done;  // who takes the do request, "" for nobody
    } cases[] = {
        {100, false, -1, ""},          // the view's state-only entry decides both
        {200, true, 1, ""},  // the document names it: the app's do entry is never reached
        {305, true, -1, "view do 305"},  // a range, do-only: enabled
        {400, true, -1, "app do 400"},
        {700, true, -1, "app do 700"},  // from the base class's map
        {999, false, -1, ""},          // nobody names it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // A check of -1 in the table means that no handler called SetCheck. A do-only entry such
        // as 400 enables the command but leaves the check at that value.
        Target::log.clear();
        CommandState state(c.id, CommandState::Kind::MenuItem);
        router.UpdateState(state);
        EXPECT_EQ(state.Enabled(), c.enabled);
        EXPECT_EQ(state.Check(), c.check);
        // For id 200 the state request has just logged "doc state 200". Without this clear, that
        // entry would be taken for the one who did the command.
        Target::log.clear();
        const bool taken = router.Do(c.id);
        // The result tells whether a map names the id, not whether a handler ran: 100 and 200
        // count as taken although their first entries have only a state function, and nothing is
        // logged as done.
        EXPECT_EQ(taken, c.id != 999);
        EXPECT_EQ(Target::log.empty() ? std::string() : Target::log.front(), c.done);
        Target::log.clear();
        EXPECT_EQ(router.DoIfEnabled(c.id), c.enabled);
        // DoIfEnabled may log a state entry before the command, so the log being non-empty proves
        // nothing and the entries are searched for " do ".
        const bool ran = std::any_of(Target::log.begin(), Target::log.end(), [](const std::string& l) {
            return l.find(" do ") != std::string::npos;
        });
        // Id 200 is the case that needs both halves: it is enabled, yet its first entry has no do
        // function, so nothing may run.
        EXPECT_EQ(ran, c.enabled && c.done[0] != 0);
    }
}

// A handler whose answers are set by the test. It reports mark 1 whatever useCheck says, so a case
// with useCheck off shows that the bridge ignores the mark then.
struct Handler : cCommandHandler {
    std::int32_t GetCommandState(std::uint32_t id, bool& enabled, bool& usesCheck,
                                 std::uint16_t& mark, unsigned char* text) override {
        enabled = true;
        usesCheck = useCheck;
        mark = 1;
        // The bridge expects a Pascal string, with its length in the first byte, so the label is
        // converted rather than copied.
        PStringAssignC(text, label.c_str());
        (void)id;
        return 0;
    }
    bool DoCommand(std::uint32_t id, std::int32_t parameter) override {
        calls.push_back({id, parameter});
        return false;
    }
    bool useCheck = true;
    std::string label;
    std::vector<std::pair<std::uint32_t, std::int32_t>> calls;
};

// With a help id of 5, "&Undo\tCtrl+Z" is cut at the tab to "&Undo"; with 0 it stays whole. A
// button keeps an empty text but still takes the check, and a label without a tab passes unchanged
// under a help id.
TEST(CommandHandler, BridgeSetsTextOnlyOnMenuItemsAndCutsItUnderAHelpId) {
    struct Case {
        CommandState::Kind kind;
        std::uint32_t helpId;
        bool useCheck;
        const char* label;
        const char* text;
        int check;
    } cases[] = {
        {CommandState::Kind::MenuItem, 0, true, "&Undo\tCtrl+Z", "&Undo\tCtrl+Z", 1},
        {CommandState::Kind::MenuItem, 5, true, "&Undo\tCtrl+Z", "&Undo", 1},
        {CommandState::Kind::MenuItem, 5, false, "Plain", "Plain", -1},
        {CommandState::Kind::Button, 0, true, "&Undo\tCtrl+Z", "", 1},
        {CommandState::Kind::MenuItem, 0, true, "", "", 1},
    };
    for (const Case& c : cases) {
        Handler handler;
        handler.useCheck = c.useCheck;
        handler.label = c.label;
        CommandState state(9, c.kind, c.helpId);
        handler.OnUpdateCommand(state);
        EXPECT_TRUE(state.Enabled());
        EXPECT_EQ(state.Text(), c.text);
        EXPECT_EQ(state.Check(), c.check);
    }
    Handler handler;
    // A plain command carries no parameter, so the handler must receive 0 with the id.
    handler.OnCommand(42);
    ASSERT_EQ(handler.calls.size(), 1u);
    EXPECT_EQ(handler.calls[0], (std::pair<std::uint32_t, std::int32_t>{42, 0}));

    // The outputs start with values opposite to the expected ones, so the checks pass only if the
    // base class writes each of them. For the text, a zero length byte is enough to make it empty;
    // the letters behind it do not matter.
    cCommandHandler base;
    bool enabled = true, usesCheck = true;
    std::uint16_t mark = 7;
    Str255 text = {3, 'a', 'b', 'c'};
    EXPECT_EQ(base.GetCommandState(1, enabled, usesCheck, mark, text), 0);
    EXPECT_FALSE(enabled);
    EXPECT_FALSE(usesCheck);
    EXPECT_EQ(mark, 0);
    EXPECT_EQ(text[0], 0);
    EXPECT_FALSE(base.DoCommand(1, 0));
}

// A periodic object that runs a scripted action when called.
struct Idler : cPeriodical {
    // The log is held by reference, so the vector must be declared before the objects that write
    // to it and outlive them.
    explicit Idler(std::string n, std::vector<std::string>& l) : name(std::move(n)), log(l) {}
    void SpendTime() override {
        // The name goes in before the action runs, so a call is on record even when the action
        // throws or starts another walk.
        log.push_back(name);
        if (action) action();
    }
    std::string name;
    std::vector<std::string>& log;
    std::function<void()> action;
};

// The steps build on each other: the list left by one walk is the starting point of the next, and
// only the log is cleared between them.
TEST(PeriodicList, WalkCallsOnlyWhatIsListedAndStillThere) {
    std::vector<std::string> log;
    auto a = std::make_unique<Idler>("a", log);
    auto b = std::make_unique<Idler>("b", log);
    auto c = std::make_unique<Idler>("c", log);
    Idler late("late", log);
    for (Idler* i : {a.get(), b.get(), c.get()}) i->StartIdling();
    // Adding an object that is already listed is refused, so it cannot be called twice in one
    // walk.
    EXPECT_FALSE(PeriodicList().Add(a.get()));

    // a takes itself off, deletes c and puts `late` on; b starts a walk.
    a->action = [&] {
        a->StopIdling();
        c.reset();
        late.StartIdling();
    };
    b->action = [&] { PeriodicList().Walk(); };
    // In this walk a runs and changes the list under it. The deleted c must not be touched, `late`
    // must wait because it joined after the start, and the walk that b starts from inside adds no
    // calls, which leaves just a and b.
    PeriodicList().Walk();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    log.clear();
    PeriodicList().Walk();
    EXPECT_EQ(log, (std::vector<std::string>{"b", "late"}));
    EXPECT_EQ(PeriodicList().Count(), 2u);

    // Off and on again during a walk: called at the next one, once.
    log.clear();
    // The walk must not mistake `late` for an untouched entry: it was listed when the walk began
    // and is listed again when its turn comes, yet its place is a new one.
    b->action = [&] {
        late.StopIdling();
        late.StartIdling();
    };
    PeriodicList().Walk();
    EXPECT_EQ(log, (std::vector<std::string>{"b"}));
    log.clear();
    // With the old action still set, b would take `late` off and on again and put its call off
    // once more.
    b->action = nullptr;
    PeriodicList().Walk();
    EXPECT_EQ(log, (std::vector<std::string>{"b", "late"}));
    // Nobody calls StopIdling for b: destroying a periodic object has to take it off the list, or
    // the count below would stay at 1.
    b.reset();
    late.StopIdling();
    EXPECT_EQ(PeriodicList().Count(), 0u);

    // A throwing object ends the walk; the list is whole again after.
    Idler thrower("thrower", log);
    thrower.action = [] { throw cThrownResult{ToResult(-43), false}; };
    thrower.StartIdling();
    // The walk does not swallow the exception; it passes to the caller, and the list must still
    // leave its walking state on the way out.
    EXPECT_THROW(PeriodicList().Walk(), cThrownResult);
    EXPECT_FALSE(PeriodicList().Walking());
    thrower.StopIdling();
}

// ------------------------------------------------------------- the guard

std::vector<std::int32_t> gReports;
void RecordReport(std::int32_t code) { gReports.push_back(code); }

// Stands in for the user during the guard tests: boxes get the answer that dismisses them and file
// choices are cancelled, so nothing waits for input. Beeps are counted because they are the only
// sign of an unknown exception.
struct Beeps : platform::PromptHook {
    platform::BoxAnswer AnswerBox(platform::BoxIcon, platform::BoxButtons b,
                                  const std::string&) override {
        return platform::DismissAnswer(b);
    }
    bool ChooseFile(const std::string&, std::string&) override { return false; }
    void Beep() override { ++beeps; }
    int beeps = 0;
};

struct ThrowingFrame : platform::MainWindow {
    std::function<void()> onTimer;
    int timerCalls = 0;
    void OnTimer(std::uint32_t) override {
        // Counted before the callback runs, so the callback sees 1 on the first tick, even if it
        // then throws.
        ++timerCalls;
        if (onTimer) onTimer();
    }
    const CommandMap* GetCommandMap() const override {
        // The map is built once, on the first call, and shared by all frames of this type. That
        // works because its handlers capture nothing. It chains to the main window's own map, so
        // the standard commands stay reachable.
        static const CommandMap map = [] {
            CommandMap m(&MainWindow::BaseCommandMap());
            // The second member of the thrown result tells whether the error has been shown
            // already: 900 throws false and is reported, 901 throws the same code with true and
            // stays silent.
            m.OnDo(900, [](CommandTarget&, std::uint32_t) { throw cThrownResult{ToResult(-36), false}; });
            m.OnDo(901, [](CommandTarget&, std::uint32_t) { throw cThrownResult{ToResult(-36), true}; });
            m.OnDo(902, [](CommandTarget&, std::uint32_t) { throw std::bad_alloc(); });
            m.OnDo(903, [](CommandTarget&, std::uint32_t) { throw 5; });
            return m;
        }();
        return &map;
    }
};

struct TestApp : platform::Application {
    using Application::Application;
    bool InitInstance() override {
        frame = new ThrowingFrame;
        if (!frame->Create(128, "Test")) return false;
        frame->SetTimer(7, 5);
        frame->Show(platform::kShowNormal);
        return true;
    }
    ThrowingFrame* frame = nullptr;
};

class Guard : public ::testing::Test {
protected:
    void SetUp() override {
        gReports.clear();
        platform::InstallResultReporter(RecordReport);
        platform::InstallPromptHook(&beeps);
    }
    // The prompt hook points at a member of this fixture, so it must be taken out before the
    // fixture is destroyed.
    void TearDown() override {
        platform::InstallResultReporter(nullptr);
        platform::InstallPromptHook(nullptr);
    }
    Beeps beeps;
};

TEST_F(Guard, ThrowingCommandsReportOnceAndTheLoopLives) {
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    TestApp app(argc, argv);
    ASSERT_TRUE(app.Start());
    struct Case {
        std::uint32_t id;
        std::vector<std::int32_t> reports;
        int beeps;
    } cases[] = {
        {900, {-36}, 0},   // a code not yet shown
        {901, {}, 0},      // shown where it arose
        {902, {-108}, 0},  // out of memory
        {903, {}, 1},      // anything else: a beep
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        gReports.clear();
        beeps.beeps = 0;
        // An exception that got past the guard would leave RunCommand here and fail the test, so
        // reaching the next line is part of what is checked.
        app.RunCommand(c.id);
        EXPECT_EQ(gReports, c.reports);
        EXPECT_EQ(beeps.beeps, c.beeps);
    }

    // The real timer: a throwing tick reports once, and ticks go on.
    gReports.clear();
    // The first tick throws, the second does nothing and the third closes the frame. The loop can
    // end this way only if the timer survives the exception.
    app.frame->onTimer = [&] {
        if (app.frame->timerCalls == 1) throw cThrownResult{ToResult(-43), false};
        if (app.frame->timerCalls == 3) app.frame->RequestClose();
    };
    QTimer::singleShot(5000, [&] { app.frame->Destroy(); });
    app.Loop();
    EXPECT_EQ(gReports, (std::vector<std::int32_t>{-43}));
    EXPECT_EQ(app.GetMainWindow(), nullptr);
}

TEST_F(Guard, ReportsRaisedWhileOneShowsWaitTheirTurn) {
    // The reporter below is a lambda without captures, so the list it fills must be static; it is
    // cleared because a static keeps its contents between runs.
    static std::vector<std::int32_t> order;
    order.clear();
    platform::InstallResultReporter([](std::int32_t code) {
        order.push_back(code);
        // Something fails while the first box is up: it waits.
        if (code == -1) platform::Guarded([] { throw cThrownResult{ToResult(-2), false}; });
        order.push_back(-code * 100);
    });
    platform::Guarded([] { throw cThrownResult{ToResult(-1), false}; });
    // Each report writes its code on entry and the code times -100 on leaving. Reports shown one
    // inside the other would give -1, -2, 200, 100; waiting in turn gives -1, 100, -2, 200.
    EXPECT_EQ(order, (std::vector<std::int32_t>{-1, 100, -2, 200}));
}

struct ThrowingPainter : platform::WindowPainter {
    void Redraw(platform::WindowSurface*, const platform::Region&) override {
        ++paints;
        throw cThrownResult{ToResult(-34), false};
    }
    int paints = 0;
};

TEST_F(Guard, AThrowingPaintReportsOnce) {
    ThrowingPainter painter;
    platform::WindowSurface window(50, 40, &painter);
    window.Show();
    auto* widget = static_cast<QWidget*>(window.Widget());
    window.InvalidateAll();
    widget->repaint();
    QApplication::processEvents();
    // How many paint events arrive is up to the window system, so only a lower limit is checked.
    // The single report below must hold however often the painter was called.
    ASSERT_GE(painter.paints, 1);
    EXPECT_EQ(gReports, (std::vector<std::int32_t>{-34}));
}

}  // namespace

namespace {

// The application object, not started.
class Application : public ::testing::Test {
protected:
    // These members must stay ahead of app, because members are initialised in the order of
    // declaration and app is built from argc and argv.
    int argc = 1;
    char name[5] = "test";
    char* argv[2] = {name, nullptr};
    cHtmlApp app{argc, argv};
};

TEST_F(Application, JavaConsoleCommandFollowsTheAppletSwitch) {
    struct Case {
        bool allowed;
        bool enabled;
        const char* text;
    } cases[] = {{true, true, "Show &Java Console"}, {false, false, ""}};
    for (const Case& c : cases) {
        // The applet switch is global and outlasts a case, so it is put back before each one and
        // once more after the last.
        ResetAppletPreviewForTests();
        if (c.allowed) EnableJavaPreview();
        CommandState state(25887, CommandState::Kind::MenuItem);
        CommandRouter({&app}).UpdateState(state);
        EXPECT_EQ(state.Enabled(), c.enabled);
        EXPECT_EQ(state.Text(), c.text);
        EXPECT_EQ(state.Check(), -1);  // no check mark either way
    }
    ResetAppletPreviewForTests();
}

}  // namespace

namespace {

TEST_F(Application, PeriodicTickClearsTheResizeFlagAndNeverNests) {
    std::vector<std::string> log;
    Idler idler("idler", log);
    idler.action = [&] {
        EXPECT_TRUE(gViewResized);  // the views' work comes before the flag goes
        app.RunPeriodicTasks();     // a tick inside a tick does nothing
    };
    idler.StartIdling();
    gViewResized = true;
    app.RunPeriodicTasks();
    EXPECT_FALSE(gViewResized);
    // The action ran a second tick from inside the first; a single entry shows that the inner one
    // called nobody.
    EXPECT_EQ(log, (std::vector<std::string>{"idler"}));
    idler.StopIdling();
}

}  // namespace

namespace {

// Coming back takes what another program copied meanwhile, once; going away
// puts back only what was copied here, so the other program's copy stays.
TEST_F(Application, ActivationImportsForeignCopiesAndDeactivationExportsOnlyOurs) {
    // The engine has to be up before its scrap is started, and the end of the test takes them down
    // in the reverse order.
    ASSERT_EQ(InitFlowEngine(nullptr), kNoErr);
    ASSERT_EQ(StartEngineScrap(), kNoErr);
    QGuiApplication::clipboard()->setText(QStringLiteral("copied elsewhere"));
    app.OnAppActivate();
    ASSERT_NE(GetEngineScrap(), nullptr);
    EXPECT_FALSE(GetEngineScrap()->IsEmpty());
    // Once imported, the clipboard no longer counts as newer, so the same copy is not taken a
    // second time.
    EXPECT_FALSE(GetEngineScrap()->IsNewer());

    QGuiApplication::clipboard()->setText(QStringLiteral("changed elsewhere"));
    app.OnAppDeactivate();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("changed elsewhere"));
    // Stopping the scrap is another moment at which it could write to the clipboard, so the
    // foreign text is checked again afterwards.
    StopEngineScrap();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("changed elsewhere"));
    TermFlowEngine();
}

}  // namespace
