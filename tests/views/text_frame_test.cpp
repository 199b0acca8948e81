// The HTML frame window: its state record, its match test and the colour
// submenu it puts into the page menu.
#include <gtest/gtest.h>

#include "app/common_doc.h"
#include "app/page_file.h"
#include "app/text_color_menu.h"
#include "app/text_frame.h"
#include "app/window_state.h"
#include "platform/ui_resources.h"
#include "platform/windows.h"
#include "tests/views/page_fixture.h"

namespace {


struct Frame : cTextFrame {
    explicit Frame(platform::MainWindow& main = UnshownMainWindow()) : cTextFrame(main) {}
    using cTextFrame::OnActivate;
};

TEST(TextFrame, StateIsTheKindAndPathOfThePageFileOrNothing) {
    platform::ScopedTestFonts fonts;
    const unsigned char path[] = "\x10/site/index.htm";
    cPageFile* file = new cPageFile(path, false);
    for (const std::uint32_t kind : {kPageDocument, kSourceDocument}) {
        Frame frame;
        EXPECT_TRUE(frame.GetState().empty());  // no document
        TestDocument document(kind);
        document.SetFrame(&frame);
        cTextView view;
        ASSERT_EQ(view.Init(nullptr), kNoErr);
        document.SetActiveView(&view);
        EXPECT_TRUE(frame.GetState().empty()) << kind;  // untitled: left out of the workspace
        view.SetPageFile(file, false);
        const StateRecord record = frame.GetState();
        cWindowState state;
        state.Unpack(record.data(), record.size());
        EXPECT_EQ(state.kind, kind);
        EXPECT_EQ(state.text, "/site/index.htm");
        // No record of a page window matches one: pages are found by path.
        EXPECT_FALSE(frame.Match(&record, 0));
        view.SetPageFile(nullptr, false);
        document.SetActiveView(nullptr);
    }
    EXPECT_TRUE(file->Release());
    Frame frame;
    EXPECT_FALSE(frame.Match(nullptr, 0));
    cWindowState empty;
    const StateRecord blank = empty.Pack();
    EXPECT_TRUE(frame.Match(&blank, 0));
}

TEST(TextFrame, TheColourMenuGoesInOnceAndFollowsTheFocus) {
    // A page menu with "&Style" and its "&Color" item at 11.
    platform::MenuResource menu;
    menu.id = 9555;
    platform::MenuNode style;
    style.kind = platform::MenuNode::Kind::Popup;
    style.text = "&Style";
    for (int i = 0; i < 12; ++i) {
        platform::MenuNode item;
        item.id = 40000 + static_cast<std::uint32_t>(i);
        item.text = i == 11 ? "&Color" : "item";
        style.children.push_back(item);
    }
    menu.items.push_back(style);
    platform::AddMenuResource(menu);

    platform::MainWindow main;
    ASSERT_TRUE(main.Create(128, "test"));
    ASSERT_FALSE(TextColorMenuInstalled());
    auto color = [] {
        platform::MenuNode item;
        EXPECT_TRUE(platform::GetMenuItem(9555, "&Style", 11, item));
        return item;
    };
    auto* first = new Frame(main);  // the main window deletes its children
    ASSERT_TRUE(first->LoadFrame("", 9555, "one", nullptr, nullptr));
    EXPECT_TRUE(TextColorMenuInstalled());
    platform::MenuNode item = color();
    EXPECT_EQ(item.kind, platform::MenuNode::Kind::Popup);
    EXPECT_EQ(item.text, "&Color");
    ASSERT_EQ(item.children.size(), 3u);
    EXPECT_EQ(item.children[0].text, "&Palette");
    EXPECT_EQ(item.children[1].text, "&Default");
    EXPECT_EQ(item.children[1].id, kTextColorDefault);
    EXPECT_EQ(item.children[2].text, "&Custom...");
    EXPECT_EQ(item.children[2].id, kTextColorCustom);

    // A second page window finds it there and adds nothing.
    platform::AttachMenuPopup(9555, "&Style", 11, {});
    auto* second = new Frame(main);
    ASSERT_TRUE(second->LoadFrame("", 9555, "two", nullptr, nullptr));
    EXPECT_TRUE(color().children.empty());

    first->OnActivate(true);
    EXPECT_FALSE(color().grayed);
    first->OnActivate(false);
    EXPECT_TRUE(color().grayed);
    second->OnActivate(true);
    EXPECT_FALSE(color().grayed);

    // Its commands reach it through the frame and change nothing.
    EXPECT_TRUE(TextColorMenu().OnCommand(kTextColorDefault));
    EXPECT_FALSE(TextColorMenu().OnCommand(kTextColorLastCommand + 1));
}

}  // namespace
