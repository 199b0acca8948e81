#include "app/profile_save.h"

#include "platform/profile.h"

bool SaveProfileIfChanged() {
    platform::Profile* profile = platform::CurrentProfile();
    if (!profile || !profile->Changed()) return true;
    return profile->Flush();
}
