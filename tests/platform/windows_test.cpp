// The platform's windows: menus from the resources, bar commands and button
// states, child windows and the menu bar they bring, accelerators that run
// only while enabled, presses offered to the program first, and the boxes'
// answer hook shared by notices and the file chooser.
#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QToolBar>
#include <QMenu>
#include <QMenuBar>
#include <QStatusTipEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/file_chooser.h"
#include "platform/prompts.h"
#include "platform/ui_resources.h"
#include "platform/user_notice.h"
#include "platform/toolbar_resources.h"
#include "platform/windows.h"

namespace {

using platform::CommandMap;
using platform::CommandState;
using platform::CommandTarget;

// Starts a small application with a real main window for each fixture test and drives it through
// commands, menus, bars, child windows and key clicks. Handlers in the frame's command map append
// the ids they run to this list, which the tests compare with what should have run. Menu and
// button states are computed on request, so they are refreshed before they are read. The remaining
// tests need no window: they check the shared answer hook of the boxes and the parsers for menus,
// accelerators and toolbars.
std::vector<std::uint32_t> gRan;

// Adds two commands to the base map it chains to. 57600 simply runs; 57601 has a handler too, but
// its state entry disables it, so it shows that the state is asked before the handler runs.
struct Frame : platform::MainWindow {
    const CommandMap* GetCommandMap() const override {
        // Built on the first call and kept for the life of the program, so the returned pointer
        // stays valid and all frames share one map. The handlers capture nothing and reach the
        // outside only through gRan.
        static const CommandMap map = [] {
            CommandMap m(&MainWindow::BaseCommandMap());
            m.OnDo(57600, [](CommandTarget&, std::uint32_t id) { gRan.push_back(id); });
            m.OnDo(57601, [](CommandTarget&, std::uint32_t id) { gRan.push_back(id); });
            m.OnState(57601, [](CommandTarget&, CommandState& s) { s.Enable(false); });
            return m;
        }();
        return &map;
    }
};

// Refuses to close until mayClose is set: OnClose then returns without destroying anything, and
// RequestClose reports false.
struct Child : platform::ChildWindow {
    using ChildWindow::ChildWindow;
    void OnClose() override {
        if (mayClose) Destroy();
    }
    bool mayClose = false;
};

struct App : platform::Application {
    using Application::Application;
    // Reports failure when the frame cannot be created, and shows the frame only after that check.
    bool InitInstance() override {
        frame = new Frame;
        if (!frame->Create(128, "Quillet")) return false;
        frame->Show(platform::kShowNormal);
        return true;
    }
    // Counts the press before deciding, so swallowed presses are counted too. Returning true ends
    // the handling of the message, and only key presses are ever held back.
    bool PreTranslateMessage(const platform::InputMessage& m) override {
        if (m.kind == platform::InputMessage::Kind::KeyPress) ++keyPresses;
        return swallowKeys && m.kind == platform::InputMessage::Kind::KeyPress;
    }
    Frame* frame = nullptr;
    int keyPresses = 0;
    bool swallowKeys = false;
};

// Searches depth first and never returns an entry that opens a submenu, even if its id matches. An
// action without the property reads as 0, so looking for id 0 could return a separator.
QAction* FindItem(QMenu* menu, std::uint32_t id) {
    for (QAction* a : menu->actions()) {
        if (a->menu())
            if (QAction* found = FindItem(a->menu(), id)) return found;
        if (a->property("quilletCommand").toUInt() == id && !a->menu()) return a;
    }
    return nullptr;
}

QAction* MenuItem(platform::MainWindow& w, std::uint32_t id) {
    // Enabled and checked marks are only as fresh as the last update, so it is done before each
    // lookup. The menu bar is also read anew, because the active child can replace it.
    w.UpdateMenuStates();
    for (QAction* a : static_cast<QMainWindow*>(w.Widget())->menuBar()->actions())
        if (a->menu())
            if (QAction* found = FindItem(a->menu(), id)) return found;
    return nullptr;
}

class Windows : public ::testing::Test {
protected:
    void SetUp() override {
        // The list is global and would otherwise still hold the ids of the previous test.
        gRan.clear();
        // A fatal failure here makes the test framework skip the test body, so the tests may use
        // app.frame without checking it.
        ASSERT_TRUE(app.Start());
    }
    // The arguments come before app because members are built in order: they are ready when app
    // receives them and outlive it.
    int argc = 1;
    char name[5] = "test";
    char* argv[2] = {name, nullptr};
    App app{argc, argv};
};

TEST_F(Windows, BarsAndChildrenAnswerThroughTheRouter) {
    Frame& frame = *app.frame;
    EXPECT_EQ(frame.MenuId(), 128u);
    // A bar's command is available only while that bar exists; once the status bar has been
    // created, the same item is checked.
    EXPECT_FALSE(MenuItem(frame, 59393)->isEnabled());  // no status bar yet
    EXPECT_TRUE(MenuItem(frame, 57600)->isEnabled());
    EXPECT_FALSE(MenuItem(frame, 57601)->isEnabled());  // a state entry says no
    EXPECT_FALSE(MenuItem(frame, 57665)->isEnabled());  // nobody names it

    // Pane 0 shows the prompt under the pointer, else the idle text.
    platform::StatusBar* status = frame.CreateStatusBar(59393, {0, 59137});
    EXPECT_TRUE(MenuItem(frame, 59393)->isChecked());
    auto* window = static_cast<QWidget*>(frame.Widget());
    // Qt sends this event when the pointer rests on an action. Sending it directly tests the
    // prompt without moving a mouse.
    QStatusTipEvent tip(QStringLiteral("Create a new page"));
    QApplication::sendEvent(window, &tip);
    EXPECT_EQ(status->PaneText(0), "Create a new page");
    // An empty tip means that the pointer has left the item, and the pane returns to its idle
    // text.
    QStatusTipEvent none{QString()};
    QApplication::sendEvent(window, &none);
    EXPECT_EQ(status->PaneText(0), "Ready");
    EXPECT_EQ(status->Panes(), (std::vector<std::uint32_t>{0, 59137}));

    platform::ControlBar* bar = frame.CreateControlBar(59392, "Standard");
    bar->AddButton(57600);
    bar->AddButton(57601);
    // The bar's own id is also the command that shows or hides it, so this button must appear
    // enabled, and checked while the bar is visible.
    bar->AddButton(59392);
    // Buttons take their states during the idle pass, so they are read only after it.
    app.IdlePass();
    bool enabled = false, checked = false;
    ASSERT_TRUE(bar->ButtonState(57600, enabled, checked));
    EXPECT_TRUE(enabled);
    ASSERT_TRUE(bar->ButtonState(57601, enabled, checked));
    EXPECT_FALSE(enabled);
    ASSERT_TRUE(bar->ButtonState(59392, enabled, checked));
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(checked);
    QAction* standard = MenuItem(frame, 59392);
    EXPECT_TRUE(standard->isEnabled());
    EXPECT_TRUE(standard->isChecked());
    EXPECT_TRUE(app.RunCommand(59392));
    EXPECT_FALSE(bar->IsVisible());
    EXPECT_FALSE(MenuItem(frame, 59392)->isChecked());
    // A disabled command is refused with false and its handler does not run, which is why gRan
    // ends up with 57600 alone.
    EXPECT_FALSE(app.RunCommand(57601));
    EXPECT_TRUE(app.RunCommand(57600));
    EXPECT_EQ(gRan, (std::vector<std::uint32_t>{57600}));

    // A child brings its own menu bar while it is active.
    auto* first = new Child(frame);
    ASSERT_TRUE(first->Create("{7b9491f5-546b-11d0-a60d-00a024ce4469}", 27109, "one.htm"));
    first->Show(platform::kShowNormal);
    auto* second = new Child(frame);
    // A menu id of 0 means that the child brings no menu, so the frame's own menu 128 stays while
    // this child is active. Activating the first child switches to 27109.
    ASSERT_TRUE(second->Create("", 0, "two.htm"));
    second->Show(platform::kShowMaximized);
    second->Activate();
    // Lets the queued window events run, so that the activation has taken effect before it is
    // checked.
    QApplication::processEvents();
    EXPECT_EQ(frame.ActiveChild(), second);
    EXPECT_EQ(frame.MenuId(), 128u);
    EXPECT_EQ(second->GetShowState(), platform::kShowMaximized);
    first->Activate();
    QApplication::processEvents();
    EXPECT_EQ(frame.MenuId(), 27109u);
    ASSERT_EQ(frame.Children().size(), 2u);
    EXPECT_EQ(frame.Children().front(), first);

    EXPECT_FALSE(first->RequestClose());  // refused
    first->mayClose = true;
    EXPECT_TRUE(first->RequestClose());
    // The child is gone from the list once the reaping is done. After this, first is only compared
    // as an address and must not be dereferenced.
    app.Reap();
    EXPECT_EQ(frame.Children().size(), 1u);
    EXPECT_NE(frame.ActiveChild(), first);

    // Destroying the main window takes its children and ends the loop.
    frame.Destroy();
    // The frame reference must not be used past this point; the application is asked instead.
    app.Reap();
    EXPECT_EQ(app.GetMainWindow(), nullptr);
}

// Bars placed in rows, beside one another, at another side and floating keep
// their visibility, and the rows close up behind a bar that leaves.
TEST_F(Windows, BarsMoveBetweenRowsSidesAndFloating) {
    using platform::BarSide;
    Frame& frame = *app.frame;
    for (std::uint32_t id : {59392u, 59399u, 59396u}) ASSERT_NE(frame.CreateControlBar(id, "b", BarSide::Top, true), nullptr);
    frame.ShowBar(59396, false);
    // Both bars are placed beside 59392, and the later one goes directly next to it. The order
    // becomes 59392, 59396, 59399, although 59399 was docked first.
    frame.DockBarBeside(59399, 59392);
    frame.DockBarBeside(59396, 59392);
    // Writes a place as side:row:index. In this test side 0 is the top, 1 the bottom and 4
    // floating.
    auto place = [&](std::uint32_t id) {
        platform::BarPlace p;
        EXPECT_TRUE(frame.PlaceOfBar(id, p));
        return std::to_string(static_cast<int>(p.side)) + ":" + std::to_string(p.row) + ":" + std::to_string(p.index);
    };
    EXPECT_EQ(place(59392), "0:0:0");
    EXPECT_EQ(place(59396), "0:0:1");  // just right of the left bar
    EXPECT_EQ(place(59399), "0:0:2");
    // Moving a hidden bar must not show it, yet it still holds an index in its row.
    EXPECT_FALSE(frame.IsBarVisible(59396));
    EXPECT_TRUE(frame.IsBarVisible(59399));
    auto* window = static_cast<QMainWindow*>(frame.Widget());
    // The Qt toolbar is found by its object name, which is the bar's id in decimal.
    EXPECT_EQ(window->toolBarArea(window->findChild<QToolBar*>("59399")), Qt::TopToolBarArea);
    // When the leftmost bar leaves the row, 59396 moves up from index 1 to 0.
    frame.DockBar(59392, BarSide::Bottom);
    EXPECT_EQ(place(59392), "1:0:0");
    EXPECT_EQ(place(59396), "0:0:0");
    EXPECT_EQ(window->toolBarArea(window->findChild<QToolBar*>("59392")), Qt::BottomToolBarArea);
    frame.FloatBar(59399, 200, 200);
    EXPECT_EQ(place(59399), "4:0:0");
    EXPECT_TRUE(frame.IsBarVisible(59399));
    // A floating toolbar is a top-level window in Qt, so this confirms that the bar really left
    // the frame.
    EXPECT_TRUE(window->findChild<QToolBar*>("59399")->isWindow());
    // The order runs by side, not by creation: top, then bottom, then floating.
    EXPECT_EQ(frame.BarsInOrder(), (std::vector<std::uint32_t>{59396, 59392, 59399}));
}

TEST_F(Windows, AcceleratorsRunOnlyEnabledCommandsAfterThePreTranslation) {
    auto* widget = static_cast<QWidget*>(app.frame->Widget());
    widget->activateWindow();
    // Qt runs window shortcuts only in the active window, and activation is not immediate, so the
    // key clicks have to wait for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(widget));
    QTest::keyClick(widget, Qt::Key_N, Qt::ControlModifier);  // 57600
    QTest::keyClick(widget, Qt::Key_O, Qt::ControlModifier);  // 57601, disabled
    QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);  // 57642, nobody's
    EXPECT_EQ(gRan, (std::vector<std::uint32_t>{57600}));
    // Only a lower bound, since one click with Control may bring more than one press, such as that
    // of Control itself. Keys without an enabled command are seen here as well.
    EXPECT_GE(app.keyPresses, 3);
    app.swallowKeys = true;
    QTest::keyClick(widget, Qt::Key_N, Qt::ControlModifier);
    // Still the single run from before: a press taken by the pre-translation never reaches the
    // accelerators.
    EXPECT_EQ(gRan.size(), 1u);
}

// Stands in for the user: boxes get No, the chooser gets a fixed path, and each request is logged
// as one line, so the order across all three kinds can be compared.
struct Answers : platform::PromptHook {
    platform::BoxAnswer AnswerBox(platform::BoxIcon icon, platform::BoxButtons,
                                  const std::string& text) override {
        seen.push_back(std::to_string(static_cast<int>(icon)) + " " + text);
        return platform::BoxAnswer::No;
    }
    bool ChooseFile(const std::string& filter, std::string& path) override {
        seen.push_back("chooser " + filter);
        path = "/tmp/a.htm";
        return true;
    }
    void Beep() override { seen.push_back("beep"); }
    std::vector<std::string> seen;
};

TEST(Prompts, NoticesChoosersAndBeepsShareTheAnswerHook) {
    Answers answers;
    // The platform keeps a pointer to this local object, so the hook is removed before the test
    // ends.
    platform::InstallPromptHook(&answers);
    EXPECT_EQ(platform::ShowBox(platform::BoxIcon::Question, platform::BoxButtons::YesNo, "Save?"),
              platform::BoxAnswer::No);
    // A notice takes the same route as a box and is logged by AnswerBox with its icon number, here
    // as "1 Careful".
    platform::CurrentUserNotice().Show({platform::NoticeIcon::Caution, "Careful"});
    std::string path;
    EXPECT_TRUE(platform::CurrentFileChooser().ChooseFileToOpen("All|*.*||", path));
    EXPECT_EQ(path, "/tmp/a.htm");
    platform::Beep();
    platform::InstallPromptHook(nullptr);
    EXPECT_EQ(answers.seen, (std::vector<std::string>{"3 Save?", "1 Careful", "chooser All|*.*||",
                                                      "beep"}));
    // Dismissing a box picks one of the answers it offers: No where there is no Cancel button, and
    // Cancel where there is one.
    EXPECT_EQ(platform::DismissAnswer(platform::BoxButtons::YesNo), platform::BoxAnswer::No);
    EXPECT_EQ(platform::DismissAnswer(platform::BoxButtons::YesNoCancel),
              platform::BoxAnswer::Cancel);
}

TEST(UiResources, MenusAndTablesParseAndBadLinesAreFound) {
    std::vector<platform::MenuResource> menus;
    int bad = -1;
    // Two spaces of indent make one level. The item under popup B therefore has six, while "item
    // 3" with two belongs to the menu itself. The doubled backslash puts a backslash and a t into
    // the text, which the parser turns into a tab.
    ASSERT_TRUE(platform::ParseMenus("# c\nmenu 5 helpid 9\n  popup &A\n    item 1 One\\tCtrl+1\n"
                                     "    separator\n    popup B\n      item 2 Two\n  item 3 Three\n",
                                     menus, bad));
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].helpId, 9u);
    ASSERT_EQ(menus[0].items.size(), 2u);
    const auto& a = menus[0].items[0];
    // The separator counts as a child, so popup B is at index 2.
    ASSERT_EQ(a.children.size(), 3u);
    EXPECT_EQ(a.children[0].text, "One\tCtrl+1");
    EXPECT_EQ(a.children[2].children[0].id, 2u);
    EXPECT_EQ(menus[0].items[1].id, 3u);

    // Each text has one fault, paired with the line number to be reported, counted from 1. Comment
    // lines and correct lines before the fault count too.
    const struct {
        const char* text;
        int line;
    } broken[] = {
        {"  item 1 A\n", 1},                      // before any menu
        {"menu 1\n   item 2 B\n", 2},             // odd indent
        {"menu 1\n      item 2 B\n", 2},          // too deep
        {"menu 1\n  item x B\n", 2},              // no number
        {"menu 1\n  item 2\n", 2},                // no text
        {"menu 1 helpid\n", 1},
        {"menu 1\n  bogus\n", 2},
    };
    for (const auto& b : broken) {
        SCOPED_TRACE(b.text);
        EXPECT_FALSE(platform::ParseMenus(b.text, menus, bad));
        EXPECT_EQ(bad, b.line);
    }
    std::vector<std::pair<std::uint32_t, std::vector<platform::Accelerator>>> tables;
    ASSERT_TRUE(platform::ParseAccelerators("accelerators 128\n  Ctrl+[ 40010\n", tables, bad));
    // The key text may contain punctuation; the number after the space is the command, and the
    // next check shows that a row without it is refused.
    EXPECT_EQ(tables[0].second[0].keys, "Ctrl+[");
    EXPECT_FALSE(platform::ParseAccelerators("accelerators 1\n  Ctrl+A\n", tables, bad));

    std::vector<platform::ToolbarResource> bars;
    // A toolbar line gives id, width and height; a button gives id, glyph and an optional colour
    // of six hex digits. The second button leaves the colour out and gets the default 0x202080.
    ASSERT_TRUE(platform::ParseToolbars("# c\ntoolbar 7 41 15\n  button 1 Ab 00FF00\n  separator\n  button 2 C\n",
                                        bars, bad));
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(bars[0].width, 41);
    ASSERT_EQ(bars[0].items.size(), 3u);
    EXPECT_EQ(bars[0].items[0].glyph, "Ab");
    EXPECT_EQ(bars[0].items[0].color, 0x00FF00u);
    EXPECT_TRUE(bars[0].items[1].separator);
    EXPECT_EQ(bars[0].items[2].color, 0x202080u);
    // Covers a button before any toolbar, a missing height, a zero width, an id that is no number,
    // a missing glyph, a colour of five digits and an unknown word.
    for (const auto& b : {std::pair<const char*, int>{"  button 1 A\n", 1}, {"toolbar 1 16\n", 1},
                          {"toolbar 1 0 15\n", 1}, {"toolbar 1 16 15\n  button x A\n", 2},
                          {"toolbar 1 16 15\n  button 1\n", 2}, {"toolbar 1 16 15\n  button 1 A 12345\n", 2},
                          {"toolbar 1 16 15\n  gap\n", 2}}) {
        SCOPED_TRACE(b.first);
        EXPECT_FALSE(platform::ParseToolbars(b.first, bars, bad));
        EXPECT_EQ(bad, b.second);
    }
    platform::ToolbarResource standard;
    EXPECT_TRUE(platform::LoadToolbarResource(128, standard));

    // The embedded resources are whole.
    platform::MenuResource menu;
    EXPECT_TRUE(platform::LoadMenuResource(128, menu));
    EXPECT_TRUE(platform::LoadMenuResource(27109, menu));
    EXPECT_EQ(menu.items[0].text, "&Toolbars");
    std::vector<platform::Accelerator> table;
    ASSERT_TRUE(platform::LoadAcceleratorTable(128, table));
    // The exact count catches a lost row, so it has to change whenever an accelerator is added to
    // table 128 or removed from it.
    EXPECT_EQ(table.size(), 47u);
}

}  // namespace
