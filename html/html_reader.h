// ParseHtml turns the text of an HTML file into the content of one engine,
// plus the page data that lives outside the text: the title, the BASE link,
// the BODY attributes, the head text the program does not model, the
// frame-set grid of a frame document and where the page's FORM begins.
//
// cHtmlReader reads the document level (HTML, HEAD with TITLE, BASE and
// META, FRAMESET with FRAME and NOFRAMES, BODY) and hands the body to the
// content parsers (content_parsers.h); one cTextBuilder writes everything.
#pragma once
#include <cstdint>

#include "html/content_parsers.h"
#include "toolbox/link_ref.h"
#include "toolbox/pstring.h"

class cBodyAttrs;
class cFlowEngine;
class cFrameSetGrid;
class cFrameCell;
class cClientMapList;

// 1 while a document is being read.
extern std::uint8_t gHtmlParsing;

class cHtmlReader : public cContentParser {
  public:
    cHtmlReader(cHtmlTokenizer& tokenizer, const unsigned char* path, cTextBuilder& builder);
    ~cHtmlReader() override;

    ResultCode Parse(bool implied) override;
    ResultCode ParseDocument(bool htmlName, char** rawHead, cFrameSetGrid** grid);
    ResultCode ParseHead(bool implied);
    ResultCode ReadTitle(bool implied);
    ResultCode ParseBase();
    ResultCode AppendHeadText(const char* start, std::int32_t count);
    ResultCode ParseFrameset(cFrameSetGrid** grid);
    ResultCode ParseFrame(cFrameCell** cell);
    ResultCode ParseBody(bool implied);

    const unsigned char* Title() const { return title_; }
    const cBodyAttrs* BodyAttrs() const { return bodyAttrs_; }
    // The copied BACKGROUND value (a C string), or null.
    const char* Background() const { return background_; }
    const cLinkRef* BaseLink() const { return base_; }
    // The page is written without its BASE from now on.
    void DropBaseLink();
    std::int16_t ScriptCode() const { return scriptCode_; }
    bool IsHtml() const { return isHtml_ != 0; }
    // The charset a META (or a UTF-8 byte-order mark) declared, as read;
    // empty when none.
    const unsigned char* CharsetName() const { return charsetName_; }
    bool HadByteOrderMark() const { return bom_ != 0; }
    // Detaches what was collected so far (ParseDocument hands it out).
    char* TakeRawHead() {
        char* head = rawHead_;
        rawHead_ = nullptr;
        return head;
    }


  private:
    friend ResultCode ParseHtml(char**, const unsigned char*, cFlowEngine&, cHtmlReader**,
                                cFrameSetGrid**, char**, cFlowEngine**, std::uint32_t*);
    ResultCode ReadMeta();
    ResultCode AppendTokenText();
    ResultCode KeepDocumentLevelTag(bool beforeBody);

    Str255 title_ = {0};
    cBodyAttrs* bodyAttrs_ = nullptr;
    char* background_ = nullptr;
    char* rawHead_ = nullptr;
    std::uint8_t bodySeen_ = 0;
    std::int16_t scriptCode_ = 0;
    cLinkRef* base_ = nullptr;
    std::uint8_t isHtml_ = 1;
    std::uint8_t framesetSeen_ = 0;
    // The first TITLE is the page's; later ones are kept as raw items.
    std::uint8_t titleSeen_ = 0;
    Str255 charsetName_ = {0};
    std::uint8_t bom_ = 0;
};

// The result is 0, -108, kFileTypeNotSupported for a text holding NUL
// bytes, or the first failure of a parser or the builder. Every output is
// the caller's afterwards, also after a failure.
ResultCode ParseHtml(char** text, const unsigned char* path, cFlowEngine& engine,
                     cHtmlReader** reader, cFrameSetGrid** grid, char** rawHead,
                     cFlowEngine** formStore, std::uint32_t* formOffset);
