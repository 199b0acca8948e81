// Stand-in until the preferences store lands: the same constructor and
// dump, the core's defaults for every value.
#pragma once
#include <string>
#include <vector>

#include "platform/profile.h"
#include "platform/secret_store.h"
#include "toolbox/preferences.h"

class cPreferences : public cDefaultPreferences {
public:
    cPreferences(platform::Profile& profile, platform::SecretStore& secrets)
        : profile_(profile), secrets_(secrets) {}
    std::vector<std::string> DumpLines() const { return {}; }

private:
    platform::Profile& profile_;
    platform::SecretStore& secrets_;
};
