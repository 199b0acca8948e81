// Process-wide drawing state: the current port, the printing and drawing
// switches that views set, the font-name list, the font cache, the
// application palette and the gray pattern. InitGraphics makes them and
// TermGraphics frees them (engine start-up and shut-down).
#pragma once
#include <cstdint>

#include "toolbox/result.h"

class cPort;
class cPattern;
class cFontCache;
namespace platform {
struct Palette;
}

extern cPort* gCurrentPort;
// Set while a page is laid out for the printer and while each page band is
// drawn: clips become rectangles, font sizes follow the printer, views draw
// white backgrounds and no selection.
extern bool gPrinting;
// While printing, keeps the views' background colours.
extern bool gPrintBackgrounds;
// Set by the page view around the redraws of a drag highlight.
extern bool gDraftDrawing;

// False when memory runs out (what was made is freed again). Calling it
// again while initialised does nothing.
bool InitGraphics();
void TermGraphics();

// Index 0 names no face (the system font); 1 "Times New Roman", 2 "Courier
// New"; more are appended and never removed.
inline constexpr std::int32_t kSystemFontIndex = 0;
inline constexpr std::int32_t kTimesFontIndex = 1;
inline constexpr std::int32_t kCourierFontIndex = 2;
// The index of a face among the named entries (ignoring case), appended when
// new; -108 when the list cannot grow.
ResultCode FindOrAddFontName(const unsigned char* faceName, std::int32_t* index);
// The face at an index (Windows-1252); null for index 0 and out of range.
const char* GetFontName(std::int32_t index);
std::int32_t FontNameCount();

cFontCache* GetFontCache();
const platform::Palette* GetAppPalette();
cPattern* GetGrayPattern();
