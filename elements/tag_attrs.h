// cTagAttrs: the typed record of one HTML tag's attributes. The reader makes
// a holder for a start tag, lets it read the attribute text through the
// tokenizer's cursor and builds an element, style, block or link from its
// fields; the writer lets an element fill an empty holder and writes its
// fields. Every attribute a holder does not recognise goes, in order, to its
// extra attribute list, so that it is written back unchanged.
//
// Field conventions of every holder: a text is a (pointer, length) pair into
// the parsed text (or the element's own storage), never owned, null when not
// given; a number is signed 32-bit, -1 when not given; a byte enumeration is
// 255 when not given; a colour is kUnsetColor when not given.
#pragma once
#include <cstdint>

#include "elements/tag_cursor.h"
#include "toolbox/attr_list.h"
#include "toolbox/color.h"
#include "toolbox/result.h"

struct cTagText {
    const char* text = nullptr;
    std::int32_t length = 0;

    bool IsGiven() const { return text != nullptr; }
    void Set(const char* value, std::int32_t valueLength) {
        text = value;
        length = value ? valueLength : 0;
    }
};

inline constexpr std::uint8_t kNotGivenByte = 255;

class cTagAttrs : public cExtraAttrSource {
  public:
    // A null cursor makes a holder that an element fills. With the skip flag
    // Parse passes the tag over instead of reading it.
    cTagAttrs(cTagCursor* cursor, bool skip);
    virtual ~cTagAttrs();
    cTagAttrs(const cTagAttrs&) = delete;
    cTagAttrs& operator=(const cTagAttrs&) = delete;

    // Hands the extra list to the caller; the holder still points at it but
    // no longer owns it.
    cAttrList* DetachExtraAttrs() override;
    // Reads the rest of the current tag, up to and including its ">". Always
    // 0: an extra attribute that cannot be kept is dropped.
    virtual ResultCode Parse();
    virtual void ParseAttributes(cTagCursor& cursor);
    // Offered every attribute with a non-empty name; the value is null when
    // no "=" followed. True when the holder handled it (usable or not).
    virtual bool OnAttribute(const char* name, std::int32_t nameLength, const char* value,
                             std::int32_t valueLength);

    void SetExtraAttrs(cAttrList* list, bool owns);
    // Copies the skip flag, the cursor and a deep copy of the extra list
    // (none when memory runs out); the copy owns its list.
    cTagAttrs& CopyFrom(const cTagAttrs& other);
    // Keeps one unrecognised attribute; a value of length 0 stays an empty
    // value (null only when no "=" followed). Dropped when memory runs out.
    void AddExtraAttr(const char* name, std::int32_t nameLength, const char* value,
                      std::int32_t valueLength);

    cAttrList* ExtraAttrs() const { return mExtras; }
    bool OwnsExtraAttrs() const { return mOwnsExtras; }
    bool SkipFlag() const { return mSkip; }
    cTagCursor* Cursor() const { return mCursor; }

  private:
    bool mOwnsExtras = true;
    bool mSkip;
    cTagCursor* mCursor;
    cAttrList* mExtras = nullptr;
};

// True when the attribute name is `known`, ignoring case, over its length.
bool IsAttrName(const char* name, std::int32_t nameLength, const char* known);

// "0" to "9", "A" to "F" and "a" to "f" give their values; anything else 0.
std::int32_t HexDigitValue(unsigned char c);

// "#RRGGBB" or "RRGGBB" (and the short forms of 4 and 5 digits, whose last
// digit is blue); false, with the colour unchanged, for anything else.
bool ParseHtmlColor(const char* value, std::int32_t length, cRgbColor* color);

// ALIGN of IMG, EMBED and APPLET: bottom 0, middle 1, top 2, left 3, right 4.
bool ParseImgAlign(const char* name, std::int32_t nameLength, const char* value,
                   std::int32_t valueLength, std::uint8_t* code);

// The target code a link keeps: 0 none, 1 "_blank", 2 "_self", 3 "_top",
// 4 "_parent", 5 a named frame.
std::int32_t ParseTargetName(const char* value, std::int32_t length);

// A value read as a decimal number: leading white space, an optional sign,
// the digits up to the first other byte; 0 without digits. Saturates.
std::int32_t ReadTagNumber(const char* value, std::int32_t length);
// The same number, but false (and nothing stored) without digits.
bool ScanTagNumber(const char* value, std::int32_t length, std::int32_t* number);
// True when the value holds a "%" anywhere.
bool HasPercent(const char* value, std::int32_t length);
