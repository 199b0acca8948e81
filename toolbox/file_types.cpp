/*
 * Works on file names as raw bytes, usually length-prefixed, and turns an extension into a file
 * type or a type row back into an extension. Two separate searches underlie it: one matches whole
 * table rows against the end of a name, the other finds the last "." within the last path
 * component, and the helpers that read, strip, replace or add extensions rest on the second. Names
 * are edited in place, so a caller's buffer needs room for the length byte and up to 255 bytes.
 * The preferred HTML extension comes from the preferences, and only the search for an unused name
 * asks the file system.
 */
#include "toolbox/file_types.h"

#include <charconv>
#include <cstring>
#include <string>

#include "toolbox/ascii.h"
#include "toolbox/file_io.h"
#include "toolbox/paths.h"
#include "toolbox/preferences.h"
#include "toolbox/pstring.h"

// Row order matters: IsHtmlTypeIndex counts on rows 0 to 2 being the HTML ones, and
// FileTypeFromName reports index 0 for the preferred extension. The octal escape that starts each
// string must equal the number of bytes after it, "." included; a wrong one would make the
// comparisons and copies run short or long.
const cFileTypeRow kFileTypeTable[kFileTypeCount] = {
    {reinterpret_cast<const unsigned char*>("\005.html"), kTextFileType},
    {reinterpret_cast<const unsigned char*>("\004.htm"), kTextFileType},
    {reinterpret_cast<const unsigned char*>("\006.shtml"), kTextFileType},
    {reinterpret_cast<const unsigned char*>("\004.txt"), kTextFileType},
    {reinterpret_cast<const unsigned char*>("\004.gif"), kGifFileType},
    {reinterpret_cast<const unsigned char*>("\005.jpeg"), kJpegFileType},
    {reinterpret_cast<const unsigned char*>("\004.jpg"), kJpegFileType},
    {reinterpret_cast<const unsigned char*>("\004.mov"), kMovieFileType},
    {reinterpret_cast<const unsigned char*>("\005.moov"), kMovieFileType},
    {reinterpret_cast<const unsigned char*>("\004.mpg"), kMovieFileType},
    {reinterpret_cast<const unsigned char*>("\003.js"), kTextFileType},
    {reinterpret_cast<const unsigned char*>("\006.class"), kAppletFileType},
    {reinterpret_cast<const unsigned char*>("\004.zip"), kAppletFileType},
    {reinterpret_cast<const unsigned char*>("\004.bmp"), kDibFileType},
    {reinterpret_cast<const unsigned char*>("\004.dib"), kDibFileType},
};

namespace {

// Offset of the extension's "." in the name's last component, -1 when the
// name has none.
std::int32_t ExtensionDot(const unsigned char* bytes, std::int32_t length) {
    // The scan stops at the last separator, so "a.b/readme" has no extension although its folder
    // name holds a ".".
    const std::int32_t start = LastSeparatorIndex(bytes, length) + 1;
    for (std::int32_t i = length; i-- > start;) {
        if (bytes[i] == '.') return i;
        // A drive letter's ":" ends the name in a Windows-style path.
        if (bytes[i] == ':' && !(length > 0 && bytes[0] == '/')) return -1;
    }
    return -1;
}

// The length is both input and output: a negative one is replaced by the prefix byte and the
// returned pointer skips that byte. Callers must therefore use the updated length with the
// returned pointer, never with the original name.
const unsigned char* NameBytes(const void* name, std::int32_t* length) {
    const auto* p = static_cast<const unsigned char*>(name);
    if (*length < 0) {
        *length = p[0];
        return p + 1;
    }
    return p;
}

}  // namespace

std::int32_t FindExtensionIndex(const void* name, std::int32_t length, const cFileTypeRow* table,
                                std::int32_t rowCount) {
    if (!name) return -1;
    const unsigned char* bytes = NameBytes(name, &length);
    // With the built-in table the caller's row count is ignored, which is why FileTypeFromName can
    // pass 0.
    if (!table) {
        table = kFileTypeTable;
        rowCount = kFileTypeCount;
    }
    // The rows are compared with the name from its last byte backwards, all
    // at once: the shortest row that agrees in full ends the search, the
    // first in table order among rows of that length.
    std::int32_t best = -1;
    for (std::int32_t row = 0; row < rowCount; ++row) {
        const unsigned char* ext = table[row].extension;
        const std::int32_t n = ext[0];
        // An empty row would agree with every name, and a row longer than the name would read
        // before its first byte.
        if (n == 0 || n > length) continue;
        // Skipping equal lengths keeps the earlier row. In the built-in table each row has its
        // only "." in front, so no two rows can agree with one name; the rule matters for a
        // caller's table.
        if (best >= 0 && n >= table[best].extension[0]) continue;
        bool agrees = true;
        // For "A.GIF" and ".gif", j = 1 compares "f" with "F" and j = 4 compares the two dots, so
        // the row agrees.
        for (std::int32_t j = 1; j <= n && agrees; ++j)
            agrees = ToAsciiLower(ext[n - j + 1]) == ToAsciiLower(bytes[length - j]);
        if (agrees) best = row;
    }
    return best;
}

FourCC FileTypeFromName(FourCC defaultType, const unsigned char* name, std::int32_t* index) {
    std::int32_t row = FindExtensionIndex(name, -1, nullptr, 0);
    if (row >= 0) {
        if (index) *index = row;
        return kFileTypeTable[row].type;
    }
    unsigned char extension[32];
    if (GetExtension(extension, name, -1)) {
        Str255 preferred;
        PreferencesOrDefaults().GetDefaultExtension(preferred);
        // Equal lengths are required before any byte is compared; as the extension holds at most
        // 31 bytes, the loop cannot run past its 32-byte buffer.
        bool same = preferred[0] == extension[0] && preferred[0] > 0;
        for (int i = 1; same && i <= preferred[0]; ++i)
            same = ToAsciiLower(preferred[i]) == ToAsciiLower(extension[i]);
        if (same) {
            if (index) *index = 0;
            return kTextFileType;
        }
    }
    if (index) *index = -1;
    return defaultType;
}

bool GetExtension(unsigned char* extension, const void* name, std::int32_t length) {
    // Cleared first, so each failing path leaves an empty string. The extension buffer must not be
    // the name itself, whose length byte would be lost here.
    extension[0] = 0;
    if (!name) return false;
    const unsigned char* bytes = NameBytes(name, &length);
    const std::int32_t dot = ExtensionDot(bytes, length);
    if (dot < 0) return false;
    // "page.html" has its dot at 4, giving 9 - 4 - 1 = 4 bytes; "page." gives 0 and so returns
    // false.
    std::int32_t n = length - dot - 1;
    if (n > 31) n = 31;
    std::memcpy(extension + 1, bytes + dot + 1, static_cast<std::size_t>(n));
    extension[0] = static_cast<unsigned char>(n);
    return n > 0;
}

void RemoveExtension(unsigned char* name) {
    const std::int32_t dot = ExtensionDot(name + 1, name[0]);
    // The dot's offset equals the number of bytes before it, so storing it as the length drops the
    // dot too; the bytes behind it stay in the buffer.
    if (dot >= 0) name[0] = static_cast<unsigned char>(dot);
}

ResultCode MakeMapFileName(unsigned char* name) {
    const std::int32_t dot = ExtensionDot(name + 1, name[0]);
    const std::int32_t stem = dot >= 0 ? dot : name[0];
    // Tested before anything is written, which keeps the name intact on failure. The longest stem
    // that passes is 251 bytes.
    if (stem + 4 > 255) return kParamErr;
    std::memcpy(name + 1 + stem, ".map", 4);
    name[0] = static_cast<unsigned char>(stem + 4);
    return kNoErr;
}

void GetStandardExtension(unsigned char* extension, std::int32_t index) {
    extension[0] = 0;
    if (index < 0 || index >= kFileTypeCount) return;
    const unsigned char* ext = kFileTypeTable[index].extension;
    std::memcpy(extension, ext, static_cast<std::size_t>(ext[0]) + 1);
}

void AddExtensionIfNone(unsigned char* name, const unsigned char* extension) {
    // A name ending in a bare "." counts as having an extension here, although GetExtension
    // returns false for it.
    if (ExtensionDot(name + 1, name[0]) >= 0) return;
    if (!extension || extension[0] == 0) return;
    if (extension[1] != '.') {
        const unsigned char dot[2] = {1, '.'};
        AppendPString(name, dot);
    }
    AppendPString(name, extension);
}

void AddStandardExtension(unsigned char* name, std::int32_t index) {
    Str255 extension;
    GetStandardExtension(extension, index);
    AddExtensionIfNone(name, extension);
}

void EnsureHtmlExtension(unsigned char* name, bool keepExisting, unsigned char* used) {
    Str255 extension;
    // An extension kept from the name is reported without its "."; on the other path `used` gets
    // the preference as it is spelled, or ".html" with the dot.
    if (keepExisting && GetExtension(extension, name, -1)) {
        if (used) std::memcpy(used, extension, static_cast<std::size_t>(extension[0]) + 1);
        return;
    }
    PreferencesOrDefaults().GetDefaultExtension(extension);
    if (extension[0] == 0) PStringAssignC(extension, ".html");
    AddExtensionIfNone(name, extension);
    if (used) std::memcpy(used, extension, static_cast<std::size_t>(extension[0]) + 1);
}

// The number is always added, even if the bare name is free: "pic" with index 4 tries "pic1.gif",
// then "pic2.gif". The file is not created, so the name is only known to be unused at the time of
// the check.
ResultCode MakeUniqueFileName(unsigned char* name, std::int32_t extensionIndex) {
    Str255 extension;
    GetStandardExtension(extension, extensionIndex);
    const std::string stem = PStringText(name);
    for (std::uint32_t n = 1;; ++n) {
        // A 32-bit number has at most 10 digits, so the conversion cannot fail; it writes no NUL,
        // hence the append by range.
        char digits[12];
        const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, n);
        (void)ec;
        std::string candidate = stem;
        candidate.append(digits, end);
        candidate += PStringText(extension);
        if (candidate.size() > 255) return kParamErr;
        Str255 probe;
        PStringAssignBytes(probe, candidate.data(), static_cast<std::int32_t>(candidate.size()));
        if (FileExists(probe, nullptr) != kNoErr) {
            std::memcpy(name, probe, static_cast<std::size_t>(probe[0]) + 1);
            return kNoErr;
        }
    }
}

// No row of the built-in table yields "PICT", so that type has to come from elsewhere, such as the
// default passed to FileTypeFromName.
bool IsPictureFileType(FourCC type) {
    return type == kGifFileType || type == kJpegFileType || type == kPictFileType ||
           type == kDibFileType;
}
