// cCorePreferences: what the editing core reads of the user's preferences. The
// application owns the store (the profile, the preference dialogs) and
// installs it at start-up; the core only reads, each time it needs a value,
// so that a changed preference takes effect at the next use.
//
// cDefaultPreferences holds every value in memory with the defaults a fresh
// profile has. It stands in until the application installs its store, and
// tests set its fields directly.
#pragma once
#include <cstdint>
#include <memory>

#include "toolbox/attr_list.h"
#include "toolbox/pstring.h"

// "Line sep" of the Output group; any other value counts as CR.
inline constexpr std::uint8_t kLineSepCR = 1;
inline constexpr std::uint8_t kLineSepCRLF = 2;
inline constexpr std::uint8_t kLineSepLF = 3;

// The bytes that end a line under a "Line sep" value, and their count.
constexpr const char* LineEndBytes(std::uint8_t lineSep, std::int32_t* length) {
    switch (lineSep) {
    case kLineSepCRLF:
        *length = 2;
        return "\r\n";
    case kLineSepLF:
        *length = 1;
        return "\n";
    default:
        *length = 1;
        return "\r";
    }
}

class cCorePreferences {
public:
    virtual ~cCorePreferences() = default;

    // Output group.
    // "Ext": the preferred extension of HTML files, without a leading dot;
    // may be empty.
    virtual void GetDefaultExtension(unsigned char* extension) const = 0;
    virtual std::uint8_t GetLineSep() const = 0;
    // The "Gen ..." switches, on when not 0: the generator META, the Author
    // META and the time stamp comment.
    virtual std::uint8_t GetGenAppName() const = 0;
    virtual std::uint8_t GetGenAuthor() const = 0;
    virtual std::uint8_t GetGenTime() const = 0;
    // The name written in the Author META.
    virtual void GetAuthor(unsigned char* author) const = 0;
    // "CR": 1 swaps what Return and Shift+Return type (a line break
    // without Shift, a new paragraph with it).
    virtual std::uint8_t GetReturnSwap() const { return 0; }

    // Images group.
    // "Is global": exported pictures go to the image folder.
    virtual bool IsGlobalImageFolder() const = 0;
    // At most 255 bytes.
    virtual void GetImageFolder(unsigned char* folder) const = 0;
    // "Is CERN": 1 writes server-side map files in the CERN form, 0 NCSA.
    virtual std::uint8_t GetIsCern() const = 0;

    // Miscellaneous group.
    // "Pad cells": a new empty table cell gets the placeholder byte.
    virtual bool GetPadCells() const = 0;
    // "Preview java": applets run in preview.
    virtual std::uint8_t GetPreviewJava() const = 0;

    // The site folder mappings: pairs of (remote URL prefix, local folder as
    // a "file:" URL), each ending in "/". Null when there are none.
    virtual const cAttrList* GetSiteMappings() const = 0;
};

// The store in force, or null when the application has installed none (the
// writer then refuses to export pictures).
cCorePreferences* GetPreferences();
// Installs a store (not owned); null removes it.
void InstallPreferences(cCorePreferences* preferences);

// The values to read when no store is installed: the defaults.
const cCorePreferences& PreferencesOrDefaults();

class cDefaultPreferences : public cCorePreferences {
public:
    cDefaultPreferences();

    void GetDefaultExtension(unsigned char* extension) const override;
    std::uint8_t GetLineSep() const override { return lineSep; }
    std::uint8_t GetGenAppName() const override { return genAppName; }
    std::uint8_t GetGenAuthor() const override { return genAuthor; }
    std::uint8_t GetGenTime() const override { return genTime; }
    void GetAuthor(unsigned char* out) const override;
    std::uint8_t GetReturnSwap() const override { return returnSwap; }
    bool IsGlobalImageFolder() const override { return isGlobalImageFolder; }
    void GetImageFolder(unsigned char* out) const override;
    std::uint8_t GetIsCern() const override { return isCern; }
    bool GetPadCells() const override { return padCells; }
    std::uint8_t GetPreviewJava() const override { return previewJava; }
    const cAttrList* GetSiteMappings() const override { return siteMappings.get(); }

    Str255 defaultExtension;  // "htm"
    std::uint8_t lineSep = kLineSepLF;
    std::uint8_t genAppName = 1;
    std::uint8_t genAuthor = 0;
    std::uint8_t genTime = 0;
    Str255 author;  // empty
    std::uint8_t returnSwap = 0;
    bool isGlobalImageFolder = false;
    Str255 imageFolder;  // empty
    std::uint8_t isCern = 0;
    bool padCells = true;
    std::uint8_t previewJava = 1;
    std::unique_ptr<cAttrList> siteMappings;  // none
};

// Installs a cDefaultPreferences for the life of the object (tests change
// its fields) and puts the previous store back afterwards.
class cScopedPreferences : public cDefaultPreferences {
public:
    cScopedPreferences();
    ~cScopedPreferences() override;
    cScopedPreferences(const cScopedPreferences&) = delete;
    cScopedPreferences& operator=(const cScopedPreferences&) = delete;

private:
    cCorePreferences* previous_;
};
