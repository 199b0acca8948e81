// File types by name: the table that maps extensions to four-character file
// types, and the helpers that read, strip, add and invent extensions.
//
// An extension is the text after the last "." of the file name, the part
// after the last separator: a "." in a folder name is never an extension.
#pragma once
#include <cstdint>

#include "toolbox/fourcc.h"
#include "toolbox/result.h"

inline constexpr FourCC kTextFileType = MakeFourCC("TEXT");
inline constexpr FourCC kGifFileType = MakeFourCC("GIFf");
inline constexpr FourCC kJpegFileType = MakeFourCC("JPEG");
inline constexpr FourCC kMovieFileType = MakeFourCC("MooV");
inline constexpr FourCC kAppletFileType = MakeFourCC("clss");
inline constexpr FourCC kDibFileType = MakeFourCC("DIBf");
inline constexpr FourCC kPictFileType = MakeFourCC("PICT");
inline constexpr FourCC kUnknownFileType = MakeFourCC("????");

struct cFileTypeRow {
    const unsigned char* extension;  // length-prefixed, with its "."
    FourCC type;
};

inline constexpr std::int32_t kFileTypeCount = 15;
// .html .htm .shtml .txt .gif .jpeg .jpg .mov .moov .mpg .js .class .zip
// .bmp .dib, in that order.
extern const cFileTypeRow kFileTypeTable[kFileTypeCount];

// Index of the first table row that ends the name, ignoring ASCII case; -1
// when none. A negative length takes the name as length-prefixed; a null
// table is the built-in one.
std::int32_t FindExtensionIndex(const void* name, std::int32_t length, const cFileTypeRow* table,
                                std::int32_t rowCount);
// The type of the name's table row; "TEXT" (index 0) for the preferred HTML
// extension of the preferences; else the default type (index -1).
FourCC FileTypeFromName(FourCC defaultType, const unsigned char* name, std::int32_t* index);

// The extension without its ".", at most 31 bytes (a 32-byte buffer); true
// when not empty. A negative length takes the name as length-prefixed.
bool GetExtension(unsigned char* extension, const void* name, std::int32_t length);
void RemoveExtension(unsigned char* name);
// The extension replaced by ".map" (added when there is none). -50 (name
// unchanged) when the result would not fit in 255 bytes.
ResultCode MakeMapFileName(unsigned char* name);
// With its "."; empty for an index outside the table.
void GetStandardExtension(unsigned char* extension, std::int32_t index);
// When the name has no extension: "." unless the extension begins with one,
// then the extension, cut at 255 bytes.
void AddExtensionIfNone(unsigned char* name, const unsigned char* extension);
void AddStandardExtension(unsigned char* name, std::int32_t index);
// With keepExisting an extension the name has stays; otherwise the
// preferred HTML extension (".html" when that is empty) is added when the
// name has none. The extension used goes to `used` (may be null).
void EnsureHtmlExtension(unsigned char* name, bool keepExisting, unsigned char* used);
// Appends 1, 2, 3 and so on (and the row's extension with an index of 0 or
// more) until no file of that name exists. -50 (name unchanged) when the
// next candidate would not fit in 255 bytes.
ResultCode MakeUniqueFileName(unsigned char* name, std::int32_t extensionIndex);

// "GIFf", "JPEG", "PICT" or "DIBf".
bool IsPictureFileType(FourCC type);
// Rows 0, 1 and 2: ".html", ".htm", ".shtml" (0 also stands for the
// preferred HTML extension).
constexpr bool IsHtmlTypeIndex(std::int32_t index) { return index >= 0 && index <= 2; }
