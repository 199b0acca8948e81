/*
 * Checks how the process-wide preferences and application shell are installed and removed by
 * scope. With none installed both getters return null, while PreferencesOrDefaults still gives
 * usable values. Each test expects to start with nothing installed and checks that it ends that
 * way.
 */
#include "toolbox/preferences.h"

#include <gtest/gtest.h>

#include "tests/support/recording_app_shell.h"

namespace {

TEST(Preferences, DefaultsStandInUntilAStoreIsInstalled) {
    ASSERT_EQ(GetPreferences(), nullptr);
    const cCorePreferences& defaults = PreferencesOrDefaults();
    Str255 text;
    defaults.GetDefaultExtension(text);
    EXPECT_EQ(PStringText(text), "htm");
    defaults.GetAuthor(text);
    EXPECT_EQ(text[0], 0);
    EXPECT_TRUE(defaults.GetPadCells());
    EXPECT_EQ(defaults.GetIsCern(), 0);
    EXPECT_EQ(defaults.GetPreviewJava(), 1);
    EXPECT_FALSE(defaults.IsGlobalImageFolder());
    EXPECT_EQ(defaults.GetSiteMappings(), nullptr);
    {
        cScopedPreferences outer;
        outer.lineSep = kLineSepCR;
        {
            cScopedPreferences inner;
            EXPECT_EQ(GetPreferences(), &inner);
        }
        // Leaving the inner scope brings back the outer store, not null, so nested stores must end
        // in reverse order.
        EXPECT_EQ(GetPreferences(), &outer);
        EXPECT_EQ(PreferencesOrDefaults().GetLineSep(), kLineSepCR);
    }
    EXPECT_EQ(GetPreferences(), nullptr);
}

}  // namespace

namespace {

TEST(AppServices, TheRecordingShellKeepsWhatItIsAsked) {
    EXPECT_EQ(GetAppShell(), nullptr);
    {
        cRecordingAppShell shell;
        ASSERT_EQ(GetAppShell(), &shell);
        // Passing false only looks for a console, and passing true creates one.
        EXPECT_EQ(shell.GetJavaConsole(false), nullptr);
        cJavaConsole* console = shell.GetJavaConsole(true);
        ASSERT_NE(console, nullptr);
        // The length 11 covers "applet says", and the recorded text gains a line break.
        console->AppendText("applet says", 11, true, true);
        cLinkRef link;
        EXPECT_EQ(link.SetURL("b.htm#x", 7), kNoErr);
        GetAppShell()->OpenLink(link, 1, nullptr);
        ASSERT_EQ(shell.openedLinks.size(), 1u);
        EXPECT_EQ(shell.openedLinks[0].url, "b.htm#x");
        EXPECT_EQ(shell.consoleText, "applet says\n");
    }
    EXPECT_EQ(GetAppShell(), nullptr);
}

}  // namespace
