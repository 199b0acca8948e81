/*
 * Takes one tag's attributes from the cursor to a holder and turns raw value text into numbers,
 * colours and codes. Parse either skips the tag or runs ParseAttributes, which offers each scanned
 * attribute to the virtual OnAttribute and hands the refused ones to AddExtraAttr. The extra list
 * is made when the first attribute has to be kept, and an ownership flag decides whether the
 * destructor deletes it. The free functions work on (pointer, length) text without a terminating
 * NUL and compare names and keywords through IsAttrName.
 */
#include "elements/tag_attrs.h"

#include <cstring>
#include <new>

#include "toolbox/ascii.h"
#include "toolbox/memory.h"
#include "toolbox/pstring.h"
#include "toolbox/text_compare.h"

cTagAttrs::cTagAttrs(cTagCursor* cursor, bool skip) : mSkip(skip), mCursor(cursor) {}

cTagAttrs::~cTagAttrs() {
    if (mOwnsExtras) delete mExtras;
}

cAttrList* cTagAttrs::DetachExtraAttrs() {
    // Clearing the flag keeps the destructor, SetExtraAttrs and CopyFrom from deleting the list
    // the caller now holds.
    mOwnsExtras = false;
    return mExtras;
}

ResultCode cTagAttrs::Parse() {
    if (!mCursor) return kNoErr;
    if (mSkip) {
        SkipTagText(*mCursor);
    } else {
        ParseAttributes(*mCursor);
    }
    return kNoErr;
}

void cTagAttrs::ParseAttributes(cTagCursor& cursor) {
    cTagAttribute attribute;
    // The whole record is overwritten for each attribute, so no value of an earlier one is carried
    // over.
    while (NextTagAttribute(cursor, &attribute)) {
        if (!OnAttribute(attribute.name, attribute.nameLength, attribute.value,
                         attribute.valueLength)) {
            AddExtraAttr(attribute.name, attribute.nameLength, attribute.value,
                         attribute.valueLength);
        }
    }
}

bool cTagAttrs::OnAttribute(const char*, std::int32_t, const char*, std::int32_t) {
    return false;
}

void cTagAttrs::SetExtraAttrs(cAttrList* list, bool owns) {
    // Setting the same list again must not delete it: the pointer stored below would then dangle.
    if (mOwnsExtras && mExtras != list) delete mExtras;
    mExtras = list;
    mOwnsExtras = owns;
}

cTagAttrs& cTagAttrs::CopyFrom(const cTagAttrs& other) {
    if (&other == this) return *this;
    if (mOwnsExtras) delete mExtras;
    // The old list is gone, so the pointer is cleared before anything can fail: without memory the
    // holder ends with no list, not with a deleted one.
    mExtras = nullptr;
    mOwnsExtras = true;
    mSkip = other.mSkip;
    // The cursor itself is shared, so reading through one holder moves the position of the other.
    mCursor = other.mCursor;
    if (other.mExtras && AllocationAllowed()) {
        mExtras = new (std::nothrow) cAttrList();
        // The source is the receiver and the new list the target. A copy that fails part way is
        // deleted, so the result is the full list or none.
        if (mExtras && other.mExtras->CopyFrom(*mExtras) != kNoErr) {
            delete mExtras;
            mExtras = nullptr;
        }
    }
    return *this;
}

void cTagAttrs::AddExtraAttr(const char* name, std::int32_t nameLength, const char* value,
                             std::int32_t valueLength) {
    if (!name || nameLength <= 0) return;
    if (!mExtras) {
        if (!AllocationAllowed()) return;
        mExtras = new (std::nothrow) cAttrList();
        if (!mExtras) return;
        // The flag may still be false from DetachExtraAttrs or SetExtraAttrs, but a list made here
        // belongs to the holder.
        mOwnsExtras = true;
    }
    char* nameCopy = NewCStringCopy(name, nameLength);
    if (!nameCopy) return;
    char* valueCopy = nullptr;
    // TITLE="" is no bare TITLE: an empty value stays a value.
    if (value) {
        valueCopy = NewCStringCopyKeepingEmpty(value, valueLength);
        if (!valueCopy) {
            FreeCopy(nameCopy);
            return;
        }
    }
    // After a successful Add the copies are left to the list; only on failure are they freed here.
    if (mExtras->Add(nameCopy, valueCopy, nameLength, valueLength, false) != kNoErr) {
        FreeCopy(nameCopy);
        FreeCopy(valueCopy);
    }
}

bool IsAttrName(const char* name, std::int32_t nameLength, const char* known) {
    // Every attribute of every tag is asked about many names: most differ
    // in their first byte, so the known name is not measured first.
    if (nameLength < 0) return false;
    for (std::int32_t i = 0; i < nameLength; ++i) {
        // Testing known[i] first stops the loop at the end of the known name, however long the
        // other name is.
        if (!known[i] || ToAsciiLower(static_cast<unsigned char>(name[i])) !=
                             ToAsciiLower(static_cast<unsigned char>(known[i])))
            return false;
    }
    // The known name must end here too, or "col" would match "cols". A null name of length 0 is
    // not read and matches no non-empty word.
    return known[nameLength] == 0;
}

std::int32_t HexDigitValue(unsigned char c) {
    if (IsAsciiDigit(c)) return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

bool ParseHtmlColor(const char* value, std::int32_t length, cRgbColor* color) {
    if (!value || length < 0) return false;
    if (length > 0 && value[0] == '#') {
        ++value;
        --length;
    }
    for (std::int32_t i = 0; i < length; ++i) {
        if (!IsAsciiHexDigit(static_cast<unsigned char>(value[i]))) return false;
    }
    if (length < 4) return false;
    const auto pair = [value](std::int32_t i) {
        return HexDigitValue(static_cast<unsigned char>(value[i])) * 16 +
               HexDigitValue(static_cast<unsigned char>(value[i + 1]));
    };
    const std::int32_t red = pair(0);
    const std::int32_t green = pair(2);
    // Blue is taken from the end. "112233" gives 0x11, 0x22, 0x33; "11223" gives blue 3, and
    // "1122" gives blue 2 from a digit that green has used as well.
    const std::int32_t blue = length > 5
                                  ? pair(length - 2)
                                  : HexDigitValue(static_cast<unsigned char>(value[length - 1]));
    color->Set(static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
               static_cast<std::uint8_t>(blue));
    return true;
}

bool ParseImgAlign(const char* name, std::int32_t nameLength, const char* value,
                   std::int32_t valueLength, std::uint8_t* code) {
    if (!IsAttrName(name, nameLength, "align") || !value) return false;
    static const struct {
        const char* word;
        std::uint8_t code;
    } kWords[] = {{"top", 2}, {"middle", 1}, {"bottom", 0}, {"left", 3}, {"right", 4}};
    for (const auto& w : kWords) {
        if (IsAttrName(value, valueLength, w.word)) {
            *code = w.code;
            return true;
        }
    }
    return false;
}

std::int32_t ParseTargetName(const char* value, std::int32_t length) {
    if (!value || length <= 0) return 0;
    // Other names are frames; a name that starts with "_" but is none of the four words gives 0.
    if (value[0] != '_') return 5;
    if (IsAttrName(value, length, "_blank")) return 1;
    if (IsAttrName(value, length, "_self")) return 2;
    if (IsAttrName(value, length, "_top")) return 3;
    if (IsAttrName(value, length, "_parent")) return 4;
    return 0;
}

namespace {

// Parses the number; false when there are no digits.
bool ParseNumber(const char* value, std::int32_t length, std::int32_t* number) {
    if (!value) return false;
    std::int32_t i = 0;
    while (i < length && IsAsciiSpace(static_cast<unsigned char>(value[i])))
        ++i;
    bool negative = false;
    if (i < length && (value[i] == '+' || value[i] == '-')) {
        negative = value[i] == '-';
        ++i;
    }
    if (i >= length || !IsAsciiDigit(static_cast<unsigned char>(value[i]))) return false;
    std::int64_t n = 0;
    for (; i < length && IsAsciiDigit(static_cast<unsigned char>(value[i])); ++i) {
        // Digits stop counting once n is above 2147483648, so n stays far inside 64 bits while the
        // rest are passed over. "99999999999" stops at 9999999999 and is then cut to 2147483647.
        if (n <= 0x80000000LL) n = n * 10 + (value[i] - '0');
    }
    if (negative) n = -n;
    if (n > 0x7FFFFFFFLL) n = 0x7FFFFFFFLL;
    if (n < -0x80000000LL) n = -0x80000000LL;
    *number = static_cast<std::int32_t>(n);
    return true;
}

} // namespace

std::int32_t ReadTagNumber(const char* value, std::int32_t length) {
    std::int32_t number = 0;
    return ParseNumber(value, length, &number) ? number : 0;
}

bool ScanTagNumber(const char* value, std::int32_t length, std::int32_t* number) {
    return ParseNumber(value, length, number);
}

bool HasPercent(const char* value, std::int32_t length) {
    return value && length > 0 && std::memchr(value, '%', static_cast<std::size_t>(length));
}
