/*
 * Converts between length-prefixed and NUL-terminated strings by moving the text one byte up or
 * down and writing the length byte or the NUL. Text is cut to 255 bytes before its length is
 * stored in a prefix. Routines that make a new block get it from AllocateCopy and return null when
 * it fails. The assign, append and in-place routines use memmove, so their source and destination
 * may overlap.
 */
#include "toolbox/pstring.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "toolbox/memory.h"
#include "toolbox/text_compare.h"

namespace {

void* AllocateCopy(std::size_t size) {
    if (!AllocationAllowed()) return nullptr;
    return std::malloc(size);
}

}  // namespace

unsigned char* CToPStrInPlace(char* buffer) {
    if (!buffer) return nullptr;
    const std::size_t n = std::min<std::size_t>(std::strlen(buffer), 255);
    // The shift by one reuses the byte of the NUL, so a buffer that just holds the C string is
    // large enough: "abc" becomes 3, a, b, c in the same 4 bytes.
    std::memmove(buffer + 1, buffer, n);
    auto* p = reinterpret_cast<unsigned char*>(buffer);
    p[0] = static_cast<unsigned char>(n);
    return p;
}

unsigned char* CStringToPString(char* buffer) { return CToPStrInPlace(buffer); }

unsigned char* CToPStr(const char* source, unsigned char* destination, std::size_t size) {
    std::size_t n = source ? std::min<std::size_t>(std::strlen(source), 255) : 0;
    if (destination) {
        // size counts the length byte too: a size of 4 keeps 3 bytes of text.
        if (size > 0) n = std::min(n, size - 1);
    } else {
        destination = static_cast<unsigned char*>(AllocateCopy(n + 1));
        if (!destination) return nullptr;
    }
    if (n) std::memcpy(destination + 1, source, n);
    destination[0] = static_cast<unsigned char>(n);
    return destination;
}

char* PToCStrInPlace(unsigned char* buffer) {
    if (!buffer) return nullptr;
    // Read first, because the move overwrites the length byte. The NUL then lands where the last
    // text byte was, so the string needs no extra room.
    const std::size_t n = buffer[0];
    std::memmove(buffer, buffer + 1, n);
    buffer[n] = 0;
    return reinterpret_cast<char*>(buffer);
}

char* PStringToCString(unsigned char* buffer) { return PToCStrInPlace(buffer); }

char* PToCStr(const unsigned char* source, char* destination, std::size_t size) {
    std::size_t n = source ? source[0] : 0;
    if (destination) {
        if (size > 0) n = std::min(n, size - 1);
    } else {
        destination = static_cast<char*>(AllocateCopy(n + 1));
        if (!destination) return nullptr;
    }
    if (n) std::memcpy(destination, source + 1, n);
    destination[n] = 0;
    return destination;
}

std::string PStringText(const unsigned char* source) {
    if (!source) return {};
    return std::string(reinterpret_cast<const char*>(source + 1), source[0]);
}

void PStrToCString(std::string& destination, const unsigned char* source) {
    destination = PStringText(source);
}

bool PStringEqualNoCase(const unsigned char* a, const unsigned char* b) {
    return EqualsIgnoringCase(reinterpret_cast<const char*>(a + 1), a[0], reinterpret_cast<const char*>(b + 1), b[0]);
}

void PStringAssignC(unsigned char* destination, const char* source) {
    const std::size_t n = source ? std::min<std::size_t>(std::strlen(source), 255) : 0;
    if (n) std::memmove(destination + 1, source, n);
    destination[0] = static_cast<unsigned char>(n);
}

void PStringAssignBytes(unsigned char* destination, const void* bytes, std::int32_t count) {
    const std::int32_t n = bytes ? std::clamp(count, 0, 255) : 0;
    if (n) std::memmove(destination + 1, bytes, static_cast<std::size_t>(n));
    destination[0] = static_cast<unsigned char>(n);
}

void AppendPString(unsigned char* destination, const unsigned char* source) {
    if (!source) return;
    const std::size_t have = destination[0];
    // With 250 bytes held and 10 to add, 5 fit and the length becomes 255; the rest is dropped.
    const std::size_t n = std::min<std::size_t>(source[0], 255 - have);
    std::memmove(destination + 1 + have, source + 1, n);
    destination[0] = static_cast<unsigned char>(have + n);
}

unsigned char* NewPStringCopy(const void* source, std::int32_t count) {
    if (!source || count == 0) return nullptr;
    const auto* bytes = static_cast<const unsigned char*>(source);
    // count takes the prefix's value and bytes steps past it, since the copy gets a length byte of
    // its own below.
    if (count < 0) {
        count = bytes[0];
        ++bytes;
        // An empty length-prefixed source copies nothing, as a count of 0 does.
        if (count == 0) return nullptr;
    }
    const std::int32_t n = std::min(count, 255);
    auto* copy = static_cast<unsigned char*>(AllocateCopy(static_cast<std::size_t>(n) + 1));
    if (!copy) return nullptr;
    std::memcpy(copy + 1, bytes, static_cast<std::size_t>(n));
    copy[0] = static_cast<unsigned char>(n);
    return copy;
}

char* NewCStringCopy(const char* source, std::int32_t count) {
    if (!source || count == 0) return nullptr;
    // A positive count is taken as given, with no search for a NUL, so source must hold that many
    // bytes.
    const std::size_t n = count < 0 ? std::strlen(source) : static_cast<std::size_t>(count);
    auto* copy = static_cast<char*>(AllocateCopy(n + 1));
    if (!copy) return nullptr;
    std::memcpy(copy, source, n);
    copy[n] = 0;
    return copy;
}

unsigned char* NewPStringCopyKeepingEmpty(const void* source, std::int32_t count) {
    if (!source) return nullptr;
    const bool empty = count == 0 || (count < 0 && static_cast<const unsigned char*>(source)[0] == 0);
    if (!empty) return NewPStringCopy(source, count);
    auto* copy = static_cast<unsigned char*>(AllocateCopy(1));
    if (copy) copy[0] = 0;
    return copy;
}

char* NewCStringCopyKeepingEmpty(const char* source, std::int32_t count) {
    if (!source) return nullptr;
    if (count != 0 && !(count < 0 && source[0] == 0)) return NewCStringCopy(source, count);
    auto* copy = static_cast<char*>(AllocateCopy(1));
    if (copy) copy[0] = 0;
    return copy;
}

void NumberToPString(std::int32_t number, unsigned char* destination) {
    // The longest value, -2147483648, takes 11 characters, so to_chars cannot run out of room and
    // its error code can be ignored.
    char text[16];
    auto [end, ec] = std::to_chars(text, text + sizeof text, number);
    (void)ec;
    PStringAssignBytes(destination, text, static_cast<std::int32_t>(end - text));
}

// Strips spaces only, not the other bytes that FindWordBounds counts as blank. A text of spaces
// alone gives 0.
std::int32_t LengthWithoutTrailingBlanks(const unsigned char* bytes, std::int32_t count) {
    while (count > 0 && bytes[count - 1] == ' ') --count;
    return count;
}

// Grows the run both ways from offset while the neighbours are of the same kind. offset must lie
// in 0 to count - 1, since that byte is read first. For "ab  cd" with a count of 6 and an offset
// of 3, start is 2, blank is true and the result is 2.
std::int32_t FindWordBounds(const unsigned char* bytes, std::int32_t count, std::int32_t offset,
                            std::int32_t* start, bool* blank) {
    auto isBlank = [](unsigned char b) { return b <= 32; };
    const bool inBlanks = isBlank(bytes[offset]);
    std::int32_t s = offset;
    while (s > 0 && isBlank(bytes[s - 1]) == inBlanks) --s;
    std::int32_t e = offset + 1;
    while (e < count && isBlank(bytes[e]) == inBlanks) ++e;
    if (start) *start = s;
    if (blank) *blank = inBlanks;
    return e - s;
}
