#include "toolbox/preferences.h"

#include <gtest/gtest.h>

namespace {

TEST(Preferences, DefaultsStandInUntilAStoreIsInstalled) {
    ASSERT_EQ(GetPreferences(), nullptr);
    const cPreferences& defaults = PreferencesOrDefaults();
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
        EXPECT_EQ(GetPreferences(), &outer);
        EXPECT_EQ(PreferencesOrDefaults().GetLineSep(), kLineSepCR);
    }
    EXPECT_EQ(GetPreferences(), nullptr);
}

}  // namespace
