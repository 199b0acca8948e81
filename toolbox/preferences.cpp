#include "toolbox/preferences.h"

#include <cstring>

namespace {

cPreferences* gPreferences = nullptr;

void CopyP(unsigned char* out, const unsigned char* in) {
    std::memcpy(out, in, static_cast<std::size_t>(in[0]) + 1);
}

}  // namespace

cPreferences* GetPreferences() { return gPreferences; }

void InstallPreferences(cPreferences* preferences) { gPreferences = preferences; }

const cPreferences& PreferencesOrDefaults() {
    if (gPreferences) return *gPreferences;
    static const cDefaultPreferences defaults;
    return defaults;
}

cDefaultPreferences::cDefaultPreferences() {
    PStringAssignC(defaultExtension, "htm");
    author[0] = 0;
    imageFolder[0] = 0;
}

void cDefaultPreferences::GetDefaultExtension(unsigned char* out) const {
    CopyP(out, defaultExtension);
}

void cDefaultPreferences::GetAuthor(unsigned char* out) const { CopyP(out, author); }

void cDefaultPreferences::GetImageFolder(unsigned char* out) const { CopyP(out, imageFolder); }

cScopedPreferences::cScopedPreferences() : previous_(GetPreferences()) {
    InstallPreferences(this);
}

cScopedPreferences::~cScopedPreferences() { InstallPreferences(previous_); }
