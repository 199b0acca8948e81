// The reader's table parsers: TABLE, CAPTION, TR and TD/TH. The table
// parser is opened from a paragraph (a table stands in a paragraph's text as
// one element); rows and cells run within the table's nesting level, and
// each caption and cell reads its content with a builder of its own on its
// own engine, so any block content, nested tables included, may stand in a
// cell. Stray content opens implied rows and cells; comments and tags that
// stand between rows or cells are kept with the row.
#pragma once
#include <cstdint>

#include "html/content_parsers.h"

class cTableParser : public cContentParser {
  public:
    using cContentParser::cContentParser;
    ResultCode Parse(bool implied) override;
};

class cCaptionParser : public cContentParser {
  public:
    using cContentParser::cContentParser;
    ResultCode Parse(bool implied) override;
};

class cTableRowParser : public cContentParser {
  public:
    using cContentParser::cContentParser;
    ResultCode Parse(bool implied) override;
};

class cTableCellParser : public cContentParser {
  public:
    cTableCellParser(cHtmlTokenizer& t, const unsigned char* p, cTextBuilder& b, bool header)
        : cContentParser(t, p, b), header_(header) {}
    ResultCode Parse(bool implied) override;

  private:
    bool header_;
};

// A TABLE start tag in a paragraph: the table, or past the nesting limit
// the whole table through its matching end tag as one raw item.
ResultCode ParseTableInParagraph(cHtmlTokenizer& tokenizer, const unsigned char* path,
                                 cTextBuilder& builder, bool implied);
