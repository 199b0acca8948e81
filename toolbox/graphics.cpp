/*
 * Owns the drawing resources shared by the whole process and hands them out through plain getters.
 * InitGraphics makes them all or none, and a font-name list that exists marks the state as
 * initialised. Fonts are known elsewhere by their index in that list, which only grows until
 * TermGraphics, so an index stays good for that long. The getters return null before InitGraphics
 * and after TermGraphics.
 */
#include "toolbox/graphics.h"

#include <cstring>
#include <new>

#include "platform/device_context.h"
#include "toolbox/ascii.h"
#include "toolbox/color.h"
#include "toolbox/dyn_array.h"
#include "toolbox/font_cache.h"
#include "toolbox/memory.h"
#include "toolbox/pstring.h"

cPort* gCurrentPort = nullptr;
bool gPrinting = false;
bool gPrintBackgrounds = false;
bool gDraftDrawing = false;

namespace {

cDynArray* gFontNames = nullptr; // owned C strings; entry 0 is null
cFontCache* gFontCache = nullptr;
platform::Palette* gAppPalette = nullptr;
cPattern* gGrayPattern = nullptr;

// Adds a private copy of the name at the end of the list; a null name adds a null entry. The list
// stores only the pointer, so when Insert fails the copy must be freed here.
bool AppendName(const char* name, std::int32_t length) {
    char* copy = nullptr;
    if (name) {
        copy = NewCStringCopy(name, length);
        if (!copy) return false;
    }
    if (!gFontNames->Insert(-1, &copy, 1)) {
        FreeCopy(copy);
        return false;
    }
    return true;
}

bool SameNameIgnoringCase(const char* a, const unsigned char* b, std::int32_t length) {
    // The second name is counted, not terminated, so the lengths must agree before its bytes are
    // compared.
    if (static_cast<std::int32_t>(std::strlen(a)) != length) return false;
    for (std::int32_t i = 0; i < length; ++i)
        if (ToAsciiLower(static_cast<unsigned char>(a[i])) != ToAsciiLower(b[i])) return false;
    return true;
}

} // namespace

bool InitGraphics() {
    if (gFontNames) return true;
    gCurrentPort = nullptr;
    if (!AllocationAllowed()) return false;
    gFontNames = new (std::nothrow) cDynArray(sizeof(char*), 8);
    gFontCache = new (std::nothrow) cFontCache();
    gGrayPattern = new (std::nothrow) cPattern(kGrayPatternRows);
    gAppPalette = new (std::nothrow) platform::Palette();
    cLogPalette* description = BuildAppPalette();
    // The order of the three AppendName calls fixes the indexes 0, 1 and 2 that the header's
    // constants name. The null tests come first because AppendName uses the list.
    if (!gFontNames || !gFontCache || !gGrayPattern || !gAppPalette || !description ||
        !AppendName(nullptr, 0) || !AppendName("Times New Roman", -1) ||
        !AppendName("Courier New", -1)) {
        FreeAppPaletteDescription(description);
        // Copes with a half-made state, since deleting a null pointer does nothing.
        TermGraphics();
        return false;
    }
    gAppPalette->count = description->count;
    for (int i = 0; i < description->count; ++i) {
        gAppPalette->rgb[i][0] = description->entries[i].red;
        gAppPalette->rgb[i][1] = description->entries[i].green;
        gAppPalette->rgb[i][2] = description->entries[i].blue;
    }
    FreeAppPaletteDescription(description);
    return true;
}

void TermGraphics() {
    if (gFontNames) {
        // The names go before the list, which holds the only pointers to them.
        for (std::int32_t i = 0; i < gFontNames->Count(); ++i) {
            char* name = nullptr;
            gFontNames->Read(i, 1, &name);
            FreeCopy(name);
        }
    }
    delete gFontNames;
    gFontNames = nullptr;
    delete gFontCache;
    gFontCache = nullptr;
    delete gAppPalette;
    gAppPalette = nullptr;
    delete gGrayPattern;
    gGrayPattern = nullptr;
    gCurrentPort = nullptr;
}

ResultCode FindOrAddFontName(const unsigned char* faceName, std::int32_t* index) {
    if (!gFontNames || !faceName || !index) return kParamErr;
    const std::int32_t length = faceName[0];
    // Starts at 1 because entry 0 is the null that stands for the system font.
    for (std::int32_t i = 1; i < gFontNames->Count(); ++i) {
        char* name = nullptr;
        gFontNames->Read(i, 1, &name);
        if (name && SameNameIgnoringCase(name, faceName + 1, length)) {
            *index = i;
            return kNoErr;
        }
    }
    if (!AppendName(reinterpret_cast<const char*>(faceName + 1), length)) return kMemFullErr;
    *index = gFontNames->Count() - 1;
    return kNoErr;
}

// The text still belongs to the list: callers must not free it or keep it past TermGraphics.
const char* GetFontName(std::int32_t index) {
    if (!gFontNames || index <= 0 || index >= gFontNames->Count()) return nullptr;
    char* name = nullptr;
    gFontNames->Read(index, 1, &name);
    return name;
}

std::int32_t FontNameCount() {
    return gFontNames ? gFontNames->Count() : 0;
}
cFontCache* GetFontCache() {
    return gFontCache;
}
const platform::Palette* GetAppPalette() {
    return gAppPalette;
}
cPattern* GetGrayPattern() {
    return gGrayPattern;
}
