// The reader's content parsers: recursive descent over one token stream, one
// parser per content model. Each is made on the stack of the parser that
// meets its tag, reads tokens until something ends it, opens child parsers
// for nested content and writes through the shared cTextBuilder.
//
// Protocol: Parse(false) runs after the start tag's name was read (it is the
// current token); Parse(true) after the opener put the token back, the start
// tag being implied. A token a parser may not contain is put back and ends
// it, so that the enclosing parser reads it next. The first failure is
// returned unchanged by every parser up the chain.
#pragma once
#include <cstdint>

#include "html/text_builder.h"
#include "html/tokenizer.h"

class cBodyAttrs;
class cHtmlReader;
class cImageMap;

// The UTF-8 bytes of a code point below 0x10000 into out (room for three);
// returns their count.
std::int32_t EncodeUtf8(std::int32_t codePoint, unsigned char* out);

class cContentParser {
  public:
    cContentParser(cHtmlTokenizer& tokenizer, const unsigned char* path, cTextBuilder& builder)
        : builder_(builder), tokenizer_(tokenizer), path_(path) {}
    virtual ~cContentParser() = default;
    virtual ResultCode Parse(bool implied) = 0;

  protected:
    cHtmlTokenizer& Tok() { return tokenizer_; }
    cTextBuilder& Builder() { return builder_; }
    const unsigned char* Path() const { return path_; }
    // Puts the current token back.
    void Unread() { tokenizer_.SetPosition(tokenizer_.TokenStart()); }
    std::int32_t NextNonSpace();
    // Skips the rest of the current tag.
    void SkipWhole() { tokenizer_.SkipTag(); }
    std::int32_t Token() const { return tokenizer_.TokenResult(); }
    bool IsEnd() const { return tokenizer_.IsEndTag(); }
    std::int32_t Category() const { return tokenizer_.Category(); }
    // Runs a child with the nesting counted; past the limit an explicit
    // start tag is kept as a raw item instead (ownBlock as for raw tags).
    ResultCode RunChild(cContentParser& child, bool implied, bool ownBlock);
    bool ParseBlockTag(std::int32_t t, bool end, ResultCode* r);
    // The rest of a run of white space is skipped; the next token is put back.
    void SkipSpaces();
    // The character of the current char token into the builder: one byte, or
    // the UTF-8 bytes of a reference in a UTF-8 page.
    ResultCode AppendCharToken(std::uint8_t* whiteSpaceFlag = nullptr) {
        if (tokenizer_.ReferenceCodePoint() >= 0) return AppendReferenceBytes(whiteSpaceFlag);
        ResultCode r =
            builder_.AppendChar(static_cast<unsigned char>(tokenizer_.CurrentChar()), whiteSpaceFlag);
        // The rest of the text up to the next tag or reference comes in one
        // piece instead of a token a byte. Callers without a flag of their
        // own fold white space (everything but PRE).
        if (tokenizer_.AtPlainChar())
            tokenizer_.SetPosition(builder_.AppendPlainRun(tokenizer_.Position(),
                                                           tokenizer_.TextEnd(),
                                                           whiteSpaceFlag == nullptr,
                                                           whiteSpaceFlag, &r));
        return r;
    }
    ResultCode AppendReferenceBytes(std::uint8_t* whiteSpaceFlag);
    // Lists nested deeper than the paragraph tree holds are kept as raw
    // items, with their items and end tags, rather than flattened; true when
    // the tag was kept so.
    bool KeepDeepListTag(std::int32_t t, bool end, bool ownBlock, ResultCode* r);
    // Past the nesting limit a parser that allows it only takes its start
    // tag's effect, and its content and end tag are read by its opener.
    std::uint8_t flatAllowed_ = 0;
    std::uint8_t flat_ = 0;
    // A comment or unrecognised tag as a raw-HTML element.
    ResultCode RawTag(bool ownBlock);
    // FONT, BASEFONT, DIV, CENTER and MAP of the block parsers.
    ResultCode InPlace(bool* handled, bool rawOwnBlock);
    ResultCode Font(bool anyExtra);
    ResultCode BaseFont();

  private:
    cTextBuilder& builder_;
    cHtmlTokenizer& tokenizer_;
    const unsigned char* path_;
};

class cBodyParser : public cContentParser {
  public:
    using cContentParser::cContentParser;
    ~cBodyParser() override;
    ResultCode Parse(bool implied) override;
    cHtmlReader* owner = nullptr;
    cBodyAttrs* attrs = nullptr;
};

class cBlockQuoteParser : public cContentParser {
  public:
    cBlockQuoteParser(cHtmlTokenizer& t, const unsigned char* p, cTextBuilder& b, std::int32_t tag)
        : cContentParser(t, p, b), tag_(tag) {}
    ResultCode Parse(bool implied) override;

  private:
    std::int32_t tag_;
};

class cListParser : public cContentParser {
  public:
    cListParser(cHtmlTokenizer& t, const unsigned char* p, cTextBuilder& b, std::int32_t tag)
        : cContentParser(t, p, b), tag_(tag) {}
    ResultCode Parse(bool implied) override;

  private:
    std::int32_t tag_;
};

class cDefListParser : public cContentParser {
  public:
    using cContentParser::cContentParser;
    ResultCode Parse(bool implied) override;
};

// LI (context LI) and DD (context DD): one parser with the two tables.
class cItemParser : public cContentParser {
  public:
    cItemParser(cHtmlTokenizer& t, const unsigned char* p, cTextBuilder& b, bool definition)
        : cContentParser(t, p, b), definition_(definition),
          context(definition ? kTagDD : kTagLI) {}
    ResultCode Parse(bool implied) override;

  private:
    bool definition_;

  public:
    std::int32_t context;
};

class cListItemParser : public cItemParser {
  public:
    cListItemParser(cHtmlTokenizer& t, const unsigned char* p, cTextBuilder& b)
        : cItemParser(t, p, b, false) {}
};

class cDefDataParser : public cItemParser {
  public:
    cDefDataParser(cHtmlTokenizer& t, const unsigned char* p, cTextBuilder& b)
        : cItemParser(t, p, b, true) {}
};

class cParagraphParser : public cContentParser {
  public:
    cParagraphParser(cHtmlTokenizer& t, const unsigned char* p, cTextBuilder& b,
                     std::int32_t context, bool continueBlock)
        : cContentParser(t, p, b), context_(context), continue_(continueBlock) {}
    ResultCode Parse(bool implied) override;

  private:
    std::int32_t context_;
    bool continue_;
};

class cPreParser : public cContentParser {
  public:
    using cContentParser::cContentParser;
    ResultCode Parse(bool implied) override;
};

class cHeadingParser : public cContentParser {
  public:
    using cContentParser::cContentParser;
    ResultCode Parse(bool implied) override;
};

class cDefTermParser : public cContentParser {
  public:
    using cContentParser::cContentParser;
    ResultCode Parse(bool implied) override;
};

class cRawTagParser : public cContentParser {
  public:
    cRawTagParser(cHtmlTokenizer& t, const unsigned char* p, cTextBuilder& b, bool ownBlock)
        : cContentParser(t, p, b), ownBlock_(ownBlock) {}
    ResultCode Parse(bool implied) override;

  private:
    bool ownBlock_;
};

class cSelectElement;
class cOptionAttrs;

class cTextTagParser : public cContentParser {
  public:
    cTextTagParser(cHtmlTokenizer& t, const unsigned char* p, cTextBuilder& b, bool pre)
        : cContentParser(t, p, b), pre_(pre) {
        flatAllowed_ = 1;
    }
    ResultCode Parse(bool implied) override;

  private:
    ResultCode ParseAnchor();
    ResultCode ParseFont();
    ResultCode ParseForm();
    ResultCode ParseScript();
    ResultCode ParseImage();
    ResultCode ParseSpacer();
    // EMBED, APPLET with its PARAMs and content (html/embed_parsers.cpp).
    ResultCode ParseEmbed();
    ResultCode ParseApplet();
    ResultCode ParseVerbatim(std::int32_t tag);
    // Form fields (html/form_parsers.cpp).
    ResultCode ParseTextArea();
    ResultCode ParseInput();
    ResultCode ParseSelect(std::int32_t tag);
    ResultCode ReadOption(cSelectElement* select, cOptionAttrs& attrs);
    ResultCode ContentLoop(std::int32_t tag);
    bool pre_;
};

class cMapParser : public cContentParser {
  public:
    using cContentParser::cContentParser;
    // A comment inside the map is kept in the text where the map stood
    // (the map itself has no place for it), in a block of its own when the
    // map stood between blocks.
    // (Between a table's cells, where no text may stand, comments are not
    // kept: that parser is made without keepComments.)
    cMapParser(cHtmlTokenizer& tokenizer, const unsigned char* path, cTextBuilder& builder,
               bool keepComments, bool rawOwnBlock)
        : cContentParser(tokenizer, path, builder), keepComments_(keepComments),
          rawOwnBlock_(rawOwnBlock) {}
    ResultCode Parse(bool implied) override;
    ResultCode ParseArea(cImageMap* map);

  private:
    bool keepComments_ = false;
    bool rawOwnBlock_ = false;
};

// Fills the area's points from a COORDS value: numbers in pairs, horizontal
// first; a circle given by centre and radius gets an edge point.
struct cImageMapArea;
// -108 when memory runs out; coordinates that do not fit the shape leave
// the area without points.
ResultCode ParseAreaCoords(cImageMapArea& area, const char* text, std::int32_t length);

// The current token is the start tag of literal text (XMP, LISTING,
// PLAINTEXT): body content, kept whole as one raw item.
bool StartsLiteralText(const cHtmlTokenizer& tokenizer);

// Copies the raw text of the current tag (from after "<" to before ">")
// into a new size-prefixed block and moves past the tag; null on -108.
char* CopyRawTagText(cHtmlTokenizer& tokenizer, std::int32_t* length);
