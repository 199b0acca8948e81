/*
 * Keeps one global pointer to the store in force and lends it out without owning it, so a store
 * must stay alive while installed.
 */
#include "toolbox/preferences.h"

#include <cstring>

namespace {

cCorePreferences* gPreferences = nullptr;

void CopyP(unsigned char* out, const unsigned char* in) {
    std::memcpy(out, in, static_cast<std::size_t>(in[0]) + 1);
}

}  // namespace

cCorePreferences* GetPreferences() { return gPreferences; }

void InstallPreferences(cCorePreferences* preferences) { gPreferences = preferences; }

const cCorePreferences& PreferencesOrDefaults() {
    if (gPreferences) return *gPreferences;
    static const cDefaultPreferences defaults;
    return defaults;
}

// The Str255 members start uninitialised, so each length byte is set before a getter can copy by
// it.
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

// The previous store is read before this one replaces it. Nested scopes must end in reverse order.
cScopedPreferences::cScopedPreferences() : previous_(GetPreferences()) {
    InstallPreferences(this);
}

cScopedPreferences::~cScopedPreferences() { InstallPreferences(previous_); }
