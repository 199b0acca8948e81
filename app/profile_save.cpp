/*
 * Flushes the current profile if it has changed, with a flag kept between calls so that repeated
 * failures raise one box.
 */
#include "app/profile_save.h"

#include <string>

#include "platform/profile.h"
#include "platform/string_table.h"
#include "platform/user_notice.h"

namespace {

constexpr int kSettingsNotSaved = 30002;

bool gReported = false;

}  // namespace

bool SaveProfileIfChanged() {
    platform::Profile* profile = platform::CurrentProfile();
    if (!profile || !profile->Changed()) return true;
    if (profile->Flush()) return true;
    if (!gReported) {
        // A later successful write does not clear this; only ResetProfileSaveReport does.
        gReported = true;
        std::string text;
        platform::LookupString(kSettingsNotSaved, text);
        platform::CurrentUserNotice().Show(platform::Notice{platform::NoticeIcon::Stop, text});
    }
    return false;
}

void ResetProfileSaveReport() { gReported = false; }
