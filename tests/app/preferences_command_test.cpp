/*
 * Runs the Preferences command in the application with a hook that answers the property sheet in
 * place of a user. The hook records the caption and page titles, then presses OK or Cancel, and
 * the test looks in the current profile for what was written.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/preferences.h"
#include "platform/profile.h"
#include "platform/property_sheet.h"
#include "tests/support/html_app_fixture.h"

namespace {

// Installs itself for its own lifetime, so it must be alive while the command runs. The destructor
// installs null instead of any earlier hook, so two of these must not be nested.
class SheetAnswer final : public platform::SheetRunHook {
public:
    explicit SheetAnswer(bool ok) : ok_(ok) { platform::InstallSheetRunHook(this); }
    ~SheetAnswer() override { platform::InstallSheetRunHook(nullptr); }
    void RunModal(platform::PropertySheet& sheet) override {
        caption = sheet.Caption();
        for (int i = 0; i < sheet.PageCount(); ++i) titles.push_back(sheet.PageTitle(i));
        ok_ ? sheet.UserOk() : sheet.UserCancel();
    }
    std::string caption;
    std::vector<std::string> titles;

private:
    bool ok_;
};

using PreferencesCommandTest = HtmlAppFixture;

TEST_F(PreferencesCommandTest, TheCommandRunsTheSheetAndOkWritesTheShownPage) {
    constexpr std::uint32_t kPreferences = 25797;
    bool enabled = false, usesCheck = false;
    std::uint16_t mark = 0;
    unsigned char text[256] = {};
    EXPECT_EQ(app_->GetCommandState(kPreferences, enabled, usesCheck, mark, text), 0);
    EXPECT_TRUE(enabled);
    platform::Profile* profile = platform::CurrentProfile();
    ASSERT_NE(profile, nullptr);
    // Cancel has to come first: both passes share one profile, and after OK the Miscellaneous
    // section is no longer empty.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        SheetAnswer answer(ok);
        EXPECT_TRUE(app_->DoCommand(kPreferences, 0));
        EXPECT_EQ(answer.caption, "Preferences");
        EXPECT_EQ(answer.titles,
                  (std::vector<std::string>{"General", "Output", "Images", "Folder mappings", "Network", "Syntax Color"}));
        // Only the page the sheet opened on is written, and only on OK.
        EXPECT_EQ(profile->Keys("Miscellaneous").empty(), !ok);
        EXPECT_TRUE(profile->Keys("Output").empty());
    }
}

}  // namespace
