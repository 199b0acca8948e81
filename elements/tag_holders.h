// The attribute holders of the individual tags. Each adds its fields behind
// those of cTagAttrs and recognises its own attributes in OnAttribute; the
// same fields are what elements fill for the writer. Not given: -1 for a
// number or 32-bit enumeration, 255 (kNotGivenByte) for a byte enumeration,
// a null text, kUnsetColor for a colour.
#pragma once
#include <cstdint>

#include "elements/tag_attrs.h"
#include "toolbox/font_set.h"

// Turns the attributes of one HTML tag into typed fields, one class per kind of tag, and serves
// the way back to HTML with the same fields. The constructors only hand the cursor and the skip
// flag to cTagAttrs. That base is constructed before the fields here take their initial values and
// cannot reach an override of OnAttribute yet, so attributes can only be delivered once the holder
// is complete. Alignment numbers differ from class to class and must be mapped, not copied,
// between holders.
class cImageMap;

// Image-family alignment (IMG, INPUT TYPE=IMAGE, EMBED, APPLET): bottom 0,
// middle 1, top 2, left 3, right 4.

class cHrAttrs : public cTagAttrs {
  public:
    cHrAttrs(cTagCursor* cursor, bool skip) : cTagAttrs(cursor, skip) {}
    // Name and value both come with a length, and that length is what bounds the text to compare
    // or convert.
    bool OnAttribute(const char* name, std::int32_t nameLength, const char* value,
                     std::int32_t valueLength) override;
    std::int32_t size = -1;
    // Numbered unlike the paragraph holders: 1 is left here but right in cParaAlignAttrs.
    std::int32_t align = -1; // center 0, left 1, right 2
    std::int32_t width = -1;
    // Kept beside width because the number alone cannot tell 50 from 50%.
    std::uint8_t widthPercent = 0;
    std::uint8_t noShade = 0;
};

class cSpacerAttrs : public cTagAttrs {
  public:
    cSpacerAttrs(cTagCursor* cursor, bool skip) : cTagAttrs(cursor, skip) {}
    bool OnAttribute(const char* name, std::int32_t nameLength, const char* value,
                     std::int32_t valueLength) override;
    // Has no not-given state: a tag without the attribute reads as horizontal.
    std::uint8_t orientation = 1; // vertical 0, horizontal 1
    std::int32_t size = -1;
};

class cTableAttrs : public cTagAttrs {
  public:
    cTableAttrs(cTagCursor* cursor, bool skip) : cTagAttrs(cursor, skip) {}
    bool OnAttribute(const char* name, std::int32_t nameLength, const char* value,
                     std::int32_t valueLength) override;
    // A border of 0 is a real value that differs from an absent one, so test for -1 and not for
    // zero.
    std::int32_t border = -1;
    std::int32_t cellPadding = -1;
    std::int32_t cellSpacing = -1;
    // Shares left 3 and right 4 with the image family, not the 0 and 1 that rows and cells use for
    // their contents.
    std::int32_t align = -1; // left 3, right 4
    std::int32_t width = -1;
    std::int32_t height = -1;
    cRgbColor bgColor = kUnsetColor;
    std::uint8_t widthPercent = 0;
    std::uint8_t heightPercent = 0;
};

class cRowAttrs : public cTagAttrs {
  public:
    cRowAttrs(cTagCursor* cursor, bool skip) : cTagAttrs(cursor, skip) {}
    bool OnAttribute(const char* name, std::int32_t nameLength, const char* value,
                     std::int32_t valueLength) override;
    // Written by hand, so a field added to this class is not sure to be copied until the
    // definition has been checked too.
    cRowAttrs& operator=(const cRowAttrs& other);
    std::int32_t align = -1;  // left 0, right 1, center 2
    std::int32_t valign = -1; // top 0, middle 1, bottom 2
    cRgbColor bgColor = kUnsetColor;
};

class cCaptionAttrs : public cTagAttrs {
  public:
    cCaptionAttrs(cTagCursor* cursor, bool skip) : cTagAttrs(cursor, skip) {}
    bool OnAttribute(const char* name, std::int32_t nameLength, const char* value,
                     std::int32_t valueLength) override;
    // Top is 0, so a plain truth test would mix it up with neither bottom nor absent correctly;
    // compare with the exact number.
    std::int32_t align = -1; // top 0, bottom 1
};

class cCellAttrs : public cTagAttrs {
  public:
    cCellAttrs(cTagCursor* cursor, bool skip) : cTagAttrs(cursor, skip) {}
    bool OnAttribute(const char* name, std::int32_t nameLength, const char* value,
                     std::int32_t valueLength) override;
    // An absent span stays -1 rather than 1, and a reader has to supply the HTML default of one
    // row or column itself.
    std::int32_t rowSpan = -1;
    std::int32_t colSpan = -1;
    std::int32_t align = -1;  // left 0, right 1, center 2
    std::int32_t valign = -1; // top 0, middle 1, bottom 2
    // A flag despite its 32 bits: it starts at 0, and there is no -1 state to check for.
    std::int32_t noWrap = 0;
    std::int32_t width = -1;
    std::int32_t height = -1;
    cRgbColor bgColor = kUnsetColor;
    // Applies to width only; height has no such flag in a cell, while cTableAttrs has one for
    // both.
    std::uint8_t widthPercent = 0;
    // Set by the table's row iterator for a TH cell filled for the writer.
    std::uint8_t headerCell = 0;
};

class cImgAttrs : public cTagAttrs {
  public:
    cImgAttrs(cTagCursor* cursor, bool skip) : cTagAttrs(cursor, skip) {}
    bool OnAttribute(const char* name, std::int32_t nameLength, const char* value,
                     std::int32_t valueLength) override;
    std::int32_t width = -1;
    std::int32_t height = -1;
    cTagText src;
    // An unsigned byte cannot hold -1. Compared with -1 it is promoted to 255 and never matches,
    // so absence has to be tested with kNotGivenByte.
    std::uint8_t align = kNotGivenByte;
    cTagText alt;
    std::uint8_t isMap = 0;
    std::int32_t border = -1;
    std::int32_t hspace = -1;
    std::int32_t vspace = -1;
    // Filled only by an image element for the writer; not owned.
    cImageMap* imageMap = nullptr;
    cTagText useMap;
};

// Extends the image holder because an image button takes the attributes of a picture as well as
// those of a form field. The field type starts at 0, so a tag without TYPE reads as a text field,
// and -1 means an unsupported type here, not an absent one.
class cInputAttrs : public cImgAttrs {
  public:
    cInputAttrs(cTagCursor* cursor, bool skip) : cImgAttrs(cursor, skip) {}
    // The parameters name and value hide the fields of the same names. A definition that keeps
    // these names must write this->name and this->value to reach the fields.
    bool OnAttribute(const char* name, std::int32_t nameLength, const char* value,
                     std::int32_t valueLength) override;
    // text 0, checkbox 16, radio 32, submit 96, reset 112, hidden 128,
    // password 144, image 160; -1 a type the program does not model.
    std::int32_t fieldType = 0;
    cTagText name;
    cTagText value;
    std::int32_t size = -1;
    std::uint8_t checked = 0;
    std::int32_t maxLength = -1;
};

// The initial text is a bare pointer and the class declares no destructor, so destroying a holder
// does not free the block, and a copied holder would share it.
class cTextAreaAttrs : public cTagAttrs {
  public:
    cTextAreaAttrs(cTagCursor* cursor, bool skip) : cTagAttrs(cursor, skip) {}
    bool OnAttribute(const char* name, std::int32_t nameLength, const char* value,
                     std::int32_t valueLength) override;
    cTagText name;
    std::int32_t rows = -1;
    std::int32_t cols = -1;
    // A size-prefixed block with the initial text; freed by whoever fills it.
    char* text = nullptr;
};

// The size stays -1 when absent, so a reader can still choose a default that depends on the
// multiple flag.
class cSelectAttrs : public cTagAttrs {
  public:
    cSelectAttrs(cTagCursor* cursor, bool skip) : cTagAttrs(cursor, skip) {}
    bool OnAttribute(const char* name, std::int32_t nameLength, const char* value,
                     std::int32_t valueLength) override;
    cTagText name;
    std::int32_t size = -1;
    std::uint8_t multiple = 0;
};

class cOptionAttrs : public cTagAttrs {
  public:
    cOptionAttrs(cTagCursor* cursor, bool skip) : cTagAttrs(cursor, skip) {}
    bool OnAttribute(const char* name, std::int32_t nameLength, const char* value,
                     std::int32_t valueLength) override;
    // Absence and "not selected" are the same state, 0, since the HTML attribute is a bare switch.
    std::uint8_t selected = 0;
};

class cFormAttrs : public cTagAttrs {
  public:
    cFormAttrs(cTagCursor* cursor, bool skip) : cTagAttrs(cursor, skip) {}
    bool OnAttribute(const char* name, std::int32_t nameLength, const char* value,
                     std::int32_t valueLength) override;
    cTagText action;
    // Zero is POST, so absence must be tested as -1. HTML treats a form without METHOD as GET,
    // which is 1 here.
    std::int32_t method = -1; // post 0, get 1
    cTagText encType;
};

class cBaseFontAttrs : public cTagAttrs {
  public:
    cBaseFontAttrs(cTagCursor* cursor, bool skip) : cTagAttrs(cursor, skip) {}
    bool OnAttribute(const char* name, std::int32_t nameLength, const char* value,
                     std::int32_t valueLength) override;
    // Absent is 255, far above the valid range, so check for it before using the number as a font
    // size.
    std::uint8_t size = kNotGivenByte; // 1 to 7
};

// Takes the base size from its creator because HTML allows a relative SIZE: +1 on a base of 3
// means 4, which the tag alone cannot tell.
class cFontAttrs : public cTagAttrs {
  public:
    cFontAttrs(cTagCursor* cursor, std::uint8_t baseSize, bool skip)
        : cTagAttrs(cursor, skip), baseSize(baseSize) {}
    bool OnAttribute(const char* name, std::int32_t nameLength, const char* value,
                     std::int32_t valueLength) override;
    // Signed, with -1 for absent, so a relative "-1" cannot be kept here as it stands without
    // looking like no size at all.
    std::int8_t size = -1;
    cRgbColor color = kUnsetColor;
    // Records that a colour was given separately from the colour value itself.
    std::uint8_t colorGiven = 0;
    // Has no initial value of its own; the constructor is what sets it.
    std::uint8_t baseSize;
};

// Also the base of cAreaAttrs, so a field added here appears in the AREA holder too.
class cAnchorAttrs : public cTagAttrs {
  public:
    cAnchorAttrs(cTagCursor* cursor, bool skip) : cTagAttrs(cursor, skip) {}
    bool OnAttribute(const char* name, std::int32_t nameLength, const char* value,
                     std::int32_t valueLength) override;
    cTagText name;
    cTagText href;
    cTagText target;
};

// The defaults are set in the constructor body, after the base and the fields exist and before
// attributes can arrive, so a given colour replaces its default. Afterwards the holder alone
// cannot tell an absent colour from one given with the default value.
class cBodyAttrs : public cTagAttrs {
  public:
    // A colour not given holds its default.
    cBodyAttrs(cTagCursor* cursor, bool skip) : cTagAttrs(cursor, skip) { colors.SetDefaults(); }
    bool OnAttribute(const char* name, std::int32_t nameLength, const char* value,
                     std::int32_t valueLength) override;
    cDocColors colors;
    cTagText background;
};

// Starts as the plain line break, so a tag without a CLEAR attribute needs no special case: its
// code is already 13.
class cBrAttrs : public cTagAttrs {
  public:
    cBrAttrs(cTagCursor* cursor, bool skip) : cTagAttrs(cursor, skip) {}
    bool OnAttribute(const char* name, std::int32_t nameLength, const char* value,
                     std::int32_t valueLength) override;
    // The mark the break becomes: 13 line break, 21 clear left, 22 clear
    // right, 23 clear both.
    std::uint8_t breakCode = 13;
};

class cParaAlignAttrs : public cTagAttrs {
  public:
    cParaAlignAttrs(cTagCursor* cursor, bool skip) : cTagAttrs(cursor, skip) {}
    bool OnAttribute(const char* name, std::int32_t nameLength, const char* value,
                     std::int32_t valueLength) override;
    // Copying this number to cHrAttrs would change its meaning: 0 is left here but center there.
    std::int32_t align = -1; // left 0, right 1, center 2
};

// Has the same field and numbering as cParaAlignAttrs but is a separate type with its own
// OnAttribute, so a change to one does not reach the other.
class cBlockAlignAttrs : public cTagAttrs {
  public:
    cBlockAlignAttrs(cTagCursor* cursor, bool skip) : cTagAttrs(cursor, skip) {}
    bool OnAttribute(const char* name, std::int32_t nameLength, const char* value,
                     std::int32_t valueLength) override;
    std::int32_t align = -1; // left 0, right 1, center 2
};

// Letter case matters in the list type: "a" is 3 and "A" is 4, so a comparison that ignores case
// would merge two numbering styles.
class cListAttrs : public cTagAttrs {
  public:
    cListAttrs(cTagCursor* cursor, bool skip) : cTagAttrs(cursor, skip) {}
    bool OnAttribute(const char* name, std::int32_t nameLength, const char* value,
                     std::int32_t valueLength) override;
    std::int32_t start = -1;
    // "1" 2, "a" 3, "A" 4, "i" 5, "I" 6, disc 7, circle 8, square 9.
    std::int32_t listType = -1;
};

// Keeps the texts raw and interprets them on request, because the meaning of one attribute depends
// on another and HTML allows them in any order. Ask the questions below only after the whole tag
// has been read.
class cMetaAttrs : public cTagAttrs {
  public:
    cMetaAttrs(cTagCursor* cursor, bool skip) : cTagAttrs(cursor, skip) {}
    bool OnAttribute(const char* name, std::int32_t nameLength, const char* value,
                     std::int32_t valueLength) override;
    // Depends on the collected texts, so an answer taken halfway through the tag may change.
    bool IsGenerator() const;
    bool IsAuthor() const;
    // The charset code of CHARSET (the short form), else the one named
    // after the word "charset" in CONTENT.
    bool GetCharset(std::int32_t* code) const;
    cTagText name;
    cTagText httpEquiv;
    cTagText content;
    cTagText charset;
};

// Plug-ins define attributes of their own, so names that other holders could ignore have to be
// kept here.
class cEmbedAttrs : public cTagAttrs {
  public:
    cEmbedAttrs(cTagCursor* cursor, bool skip) : cTagAttrs(cursor, skip) {}
    bool OnAttribute(const char* name, std::int32_t nameLength, const char* value,
                     std::int32_t valueLength) override;
    std::int32_t width = -1;
    std::int32_t height = -1;
    cTagText src;
    cTagText name;
    // Uses the image-family numbers, where 0 is bottom and not left.
    std::uint8_t align = kNotGivenByte;
    std::int32_t border = -1;
    std::int32_t hspace = -1;
    std::int32_t vspace = -1;
    // Every other attribute, in order, for the plug-in. Never deleted by the
    // holder: the element built from it takes it.
    cAttrList* params = nullptr;
};

class cAppletAttrs : public cTagAttrs {
  public:
    cAppletAttrs(cTagCursor* cursor, bool skip) : cTagAttrs(cursor, skip) {}
    bool OnAttribute(const char* name, std::int32_t nameLength, const char* value,
                     std::int32_t valueLength) override;
    std::int32_t width = -1;
    std::int32_t height = -1;
    // Same numbering and same 255 for absent as in cImgAttrs.
    std::uint8_t align = kNotGivenByte;
    std::int32_t border = -1;
    std::int32_t hspace = -1;
    std::int32_t vspace = -1;
    cTagText name;
    cTagText codeBase;
    cTagText code;
};

class cParamAttrs : public cTagAttrs {
  public:
    cParamAttrs(cTagCursor* cursor, bool skip) : cTagAttrs(cursor, skip) {}
    // As in cInputAttrs, the parameters name and value hide the fields that are to receive the
    // texts.
    bool OnAttribute(const char* name, std::int32_t nameLength, const char* value,
                     std::int32_t valueLength) override;
    cTagText name;
    cTagText value;
};

class cSrcAttrs : public cTagAttrs {
  public:
    cSrcAttrs(cTagCursor* cursor, bool skip) : cTagAttrs(cursor, skip) {}
    bool OnAttribute(const char* name, std::int32_t nameLength, const char* value,
                     std::int32_t valueLength) override;
    cTagText src;
};

class cFrameAttrs : public cTagAttrs {
  public:
    cFrameAttrs(cTagCursor* cursor, bool skip) : cTagAttrs(cursor, skip) {}
    bool OnAttribute(const char* name, std::int32_t nameLength, const char* value,
                     std::int32_t valueLength) override;
    cTagText src;
    cTagText name;
    // Here -1 is a meaningful setting as well as the absent one: scroll bars appear as needed.
    std::int32_t scrolling = -1; // no 0, yes 1, -1 automatic
    std::int32_t marginWidth = -1;
    std::int32_t marginHeight = -1;
    // Starts at 1, unlike the other switches, because HTML only has NORESIZE: an absent attribute
    // means the frame can be resized.
    std::uint8_t resize = 1;
};

// Both fields hold whole lists as text, such as "25%,*", and leave splitting them into sizes to
// the reader.
class cFramesetAttrs : public cTagAttrs {
  public:
    cFramesetAttrs(cTagCursor* cursor, bool skip) : cTagAttrs(cursor, skip) {}
    bool OnAttribute(const char* name, std::int32_t nameLength, const char* value,
                     std::int32_t valueLength) override;
    cTagText cols;
    cTagText rows;
};

class cMapAttrs : public cTagAttrs {
  public:
    cMapAttrs(cTagCursor* cursor, bool skip) : cTagAttrs(cursor, skip) {}
    bool OnAttribute(const char* name, std::int32_t nameLength, const char* value,
                     std::int32_t valueLength) override;
    // The name an image refers to through USEMAP, where HTML writes it with a leading "#".
    cTagText name;
};

class cAreaAttrs : public cAnchorAttrs {
  public:
    cAreaAttrs(cTagCursor* cursor, bool skip) : cAnchorAttrs(cursor, skip) {}
    bool OnAttribute(const char* name, std::int32_t nameLength, const char* value,
                     std::int32_t valueLength) override;
    // Zero is both rectangle and the state without SHAPE, which matches the HTML default.
    std::int32_t shape = 0; // rectangle 0, circle 1, polygon 2
    // Unparsed, because its meaning depends on the shape, which may come later in the tag: four
    // numbers for a rectangle, three for a circle, pairs for a polygon.
    cTagText coords;
    cTagText alt;
};
