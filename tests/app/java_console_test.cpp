/*
 * Checks how applet output ends up as text in the console window. The first test calls the
 * cleaning function directly. The others run the program, send text through JavaOutputToConsole or
 * AppendText and read it back from the engine of the console's view. They share one console, which
 * GetJavaConsole(true) makes when there is none, so a test about the first creation must not touch
 * Console() or Text() before it.
 */
#include <string>

#include <gtest/gtest.h>

#include "app/java_console.h"
#include "elements/applet_element.h"
#include "engine/run_table.h"
#include "engine/text_style.h"
#include "tests/support/engine_text.h"
#include "tests/support/html_app_fixture.h"
#include "toolbox/font_set.h"
#include "views/common_view.h"
#include "views/text_view.h"

namespace {

TEST(ConsoleText, LineEndsBecomeOneReturnAndControlBytesGo) {
    struct Case {
        // Only a return followed by a line feed counts as one line end: "a\n\rb" holds two and
        // gives two returns. Tab and 0x7F pass through. The lengths are given by hand so that zero
        // bytes get in: the 9 takes in the literal's closing zero, which must go as well.
        std::string in, out;
    } const cases[] = {
        {"line\n", "line\r"},
        {"a\r\nb", "a\rb"},
        {"a\rb", "a\rb"},
        {"a\n\rb", "a\r\rb"},
        {"\r\n\r\n", "\r\r"},
        {std::string("x\x01y\ty\x1f\x7fz", 9), "xy\ty\x7fz"},
        {std::string("\0a", 2), "a"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(ConsoleText(c.in.data(), static_cast<std::int32_t>(c.in.size())), c.out);
    }
}

class JavaConsoleTest : public HtmlAppFixture {
protected:
    PJavaConsole& Console() {
        cJavaConsole* console = GetJavaConsole(true);
        EXPECT_NE(console, nullptr);
        return *static_cast<PJavaConsole*>(console);
    }
    std::string Text() { return EngineText(*Console().View()->Engine()); }
};

TEST_F(JavaConsoleTest, FirstOutputMakesOneHiddenConsoleAndLaterOutputGoesThere) {
    // Asking with false must come first: it finds no console and makes none.
    EXPECT_EQ(GetJavaConsole(false), nullptr);
    JavaOutputToConsole("one\n", 4);
    PJavaConsole* console = CurrentJavaConsole();
    ASSERT_NE(console, nullptr);
    EXPECT_EQ(console->Title(), "Java Console");
    EXPECT_FALSE(console->IsShown());
    ASSERT_NE(console->View(), nullptr);
    EXPECT_TRUE(console->View()->GetFlags() & kConsoleViewFlag);
    // Views made afterwards are ordinary ones.
    EXPECT_EQ(gNextViewFlags, 0u);
    // This text has no line end of its own and gets a return, while "one\n" above ends with just
    // one.
    JavaOutputToConsole("two", 3);
    EXPECT_EQ(CurrentJavaConsole(), console);
    EXPECT_EQ(Text(), "one\rtwo\r");
}

TEST_F(JavaConsoleTest, AFinalReturnIsAddedOnceAndNothingComesOfNoText) {
    struct Case {
        std::string text;
        bool lineEnd;
        std::string after;
    } const cases[] = {
        {"abc", true, "abc\r"},
        {"abc\r", true, "abc\r"},
        {"abc\n", true, "abc\r"},
        {"abc", false, "abc"},
        {"", true, ""},
        {"\x01", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The rows share one console, so each starts by emptying it.
        PutEngineText(*Console().View()->Engine(), "");
        // Whether there is text is judged after cleaning: "\x01" cleans to nothing, so no return
        // is added although one is asked for.
        Console().AppendText(c.text.data(), static_cast<std::int32_t>(c.text.size()), false, c.lineEnd);
        EXPECT_EQ(Text(), c.after);
    }
}

TEST_F(JavaConsoleTest, TheOldestTextGoesInBlocksOnceTheConsoleIsFull) {
    // One character short of the limit, so the first append is not cut and ends at kConsoleTrimAt
    // - 1 + 10. The size is checked before the new text goes in, so only the second append removes
    // kConsoleTrimBy characters and then adds its 2.
    PutEngineText(*Console().View()->Engine(), std::string(kConsoleTrimAt - 1, 'a'));
    Console().AppendText("bbbbbbbbbb", 10, false, false);
    EXPECT_EQ(Text().size(), kConsoleTrimAt + 9);
    Console().AppendText("cc", 2, false, false);
    const std::string text = Text();
    EXPECT_EQ(text.size(), kConsoleTrimAt + 9 - kConsoleTrimBy + 2);
    // The newest 12 characters are intact, so the cut was made at the front.
    EXPECT_EQ(text.substr(text.size() - 12), "bbbbbbbbbbcc");
}

TEST_F(JavaConsoleTest, RedOutputIsBoldRedAndOtherOutputHasTheDefaultStyle) {
    Console().AppendText("plain", 5, false, false);
    Console().AppendText("alarm", 5, true, false);
    const cRunTable& runs = Console().View()->Engine()->Runs();
    // "plain" fills positions 0 to 4 and "alarm" 5 to 9, so 1 and 7 lie well inside each run.
    const cTextStyle* plain = runs.StyleAt(1, false);
    const cTextStyle* red = runs.StyleAt(7, false);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(plain->Bits(), 0u);
    EXPECT_TRUE(plain->Color().IsUnset());
    EXPECT_EQ(red->Bits(), kStyleB);
    EXPECT_EQ(red->Color(), (cRgbColor{0xFFFF, 0, 0}));
}

TEST_F(JavaConsoleTest, CloseMinimisesAndTheCommandShowsRestoresAndMinimises) {
    JavaOutputToConsole("kept", 4);
    PJavaConsole* console = CurrentJavaConsole();
    ASSERT_NE(console, nullptr);
    auto text = [&] {
        // These start as the opposite of what is expected, so the command has to set them itself.
        bool enabled = false, usesCheck = true;
        std::uint16_t mark = 1;
        unsigned char item[256] = {};
        EXPECT_EQ(app_->GetCommandState(kShowJavaConsoleCommand, enabled, usesCheck, mark, item), 0);
        EXPECT_TRUE(enabled);
        EXPECT_FALSE(usesCheck);
        // The item text is a Pascal string: its length is in byte 0 and the characters follow.
        return std::string(reinterpret_cast<const char*>(item + 1), item[0]);
    };
    EXPECT_EQ(text(), "Show &Java Console");
    EXPECT_TRUE(app_->DoCommand(kShowJavaConsoleCommand, 0));
    EXPECT_TRUE(console->IsShown());
    EXPECT_EQ(console->GetShowState(), platform::kShowNormal);
    EXPECT_EQ(text(), "Hide &Java Console");
    // The window's close minimises it; its text stays.
    EXPECT_FALSE(console->RequestClose());
    EXPECT_EQ(console->GetShowState(), platform::kShowMinimized);
    EXPECT_EQ(CurrentJavaConsole(), console);
    EXPECT_EQ(Text(), "kept\r");
    EXPECT_TRUE(app_->DoCommand(kShowJavaConsoleCommand, 0));
    EXPECT_EQ(console->GetShowState(), platform::kShowNormal);
    // Hiding by the command minimises the window too, just as its close does.
    EXPECT_TRUE(app_->DoCommand(kShowJavaConsoleCommand, 0));
    EXPECT_EQ(console->GetShowState(), platform::kShowMinimized);
}

}  // namespace
