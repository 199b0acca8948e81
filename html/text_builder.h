// cTextBuilder: the one object through which the HTML reader writes
// content. The content parsers hand it characters, block starts and ends,
// style changes of text-level tags, FONT and BASEFONT, the alignment of DIV
// and CENTER, the current link and finished elements; it keeps the style and
// alignment state that HTML nesting implies, folds white space, collects
// characters and writes text, runs, block marks and paragraph blocks into
// one engine through its cTextStoreWriter.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/flow_engine.h"
#include "engine/text_style.h"
#include "toolbox/dyn_array.h"
#include "toolbox/link_ref.h"

class cAnchorAttrs;
class cFontAttrs;
class cFormAttrs;
class cHrAttrs;
class cSpacerAttrs;
class cSrcAttrs;
class cTagAttrs;
class cEmbeddedElement;
class cFormElement;
class cClientMapList;
class cMapUserList;
class cImageMap;
class cClientMapUser;
class cImageElement;
class cImgAttrs;
class cTableAttrs;
class cRowAttrs;
class cCellAttrs;
class cCaptionAttrs;
class cTableBuilder;
class cTableElement;
class cTextBuilder;
class cEmbedAttrs;
class cAppletAttrs;
class cParamAttrs;
class cAppletElement;

// The style bit of a text-level tag; 0 for any other tag.
std::uint32_t StyleBitForTag(std::int32_t tag);
// LI, DD and DT.
bool IsListItemContext(std::int32_t tag);

// Adapts an anchor holder to what a link takes from it.
class cAnchorLinkSource : public cLinkAttrSource {
  public:
    explicit cAnchorLinkSource(cAnchorAttrs& attrs) : attrs_(attrs) {}
    bool GetLinkTarget(std::int32_t* code, const unsigned char** name,
                       std::int32_t* length) const override;
    cAttrList* DetachExtraAttrs() override;

  private:
    cAnchorAttrs& attrs_;
};

class cTextStoreWriter {
  public:
    explicit cTextStoreWriter(cFlowEngine& engine);
    ~cTextStoreWriter();
    cTextStoreWriter(const cTextStoreWriter&) = delete;
    cTextStoreWriter& operator=(const cTextStoreWriter&) = delete;

    ResultCode SetStyle(std::uint32_t bits, const cRgbColor& color, std::int8_t size,
                        std::int8_t face, const cLinkRef* link, cAttrList* extras);
    void SetFace(std::int8_t face);
    ResultCode AppendText(const char* bytes, std::int32_t count);
    unsigned char LastChar() const;
    // Takes the caller's reference; -108 releases it.
    ResultCode InsertObject(cEmbeddedElement* element);
    ResultCode EndParagraph(std::uint32_t start, std::uint32_t* end, std::int8_t kind,
                            unsigned char mark, bool* markAdded);
    ResultCode Finish(bool finalMark);

    // Element construction: each gives an element (or none) ready to insert.
    ResultCode MakeRule(cHrAttrs& attrs, cEmbeddedElement** out);
    // The image of an IMG holder with its picture from the cache (none when
    // memory runs out for the element: the tag is then dropped like other
    // elements that cannot be made); -108 when the picture's record fails.
    // An image button (INPUT TYPE=IMAGE) passes its form flag and NAME.
    ResultCode MakeImage(cImgAttrs& attrs, const unsigned char* documentPath, const cLinkRef* link,
                         cImageElement** out, bool formImage = false, const char* name = nullptr,
                         std::int32_t nameLength = 0);
    ResultCode MakeSpacer(cSpacerAttrs& attrs, cEmbeddedElement** out);
    ResultCode MakeFormMarker(cFormAttrs& attrs, cEmbeddedElement** out);
    ResultCode MakeAnchorIcon(cAnchorAttrs& attrs, cEmbeddedElement** out, bool takeExtras = true);
    ResultCode MakeScript(cSrcAttrs& attrs, const unsigned char* path, cEmbeddedElement** out);
    // EMBED: a plug-in, or a movie element (kept as a placeholder when its
    // movie does not open); none only when memory runs out.
    ResultCode MakePlugin(cEmbedAttrs& attrs, const unsigned char* path, cEmbeddedElement** out);
    ResultCode MakeMovie(cEmbedAttrs& attrs, const unsigned char* path, cEmbeddedElement** out);
    // APPLET with its class URL from CODEBASE and CODE; -108 without memory.
    ResultCode MakeApplet(cAppletAttrs& attrs, const unsigned char* path, cAppletElement** out);
    // A PARAM's NAME and VALUE into the applet's parameters.
    ResultCode AddAppletParam(cParamAttrs& attrs, cAppletElement& applet);
    // The element takes the size-prefixed block; -108 leaves it the caller's.
    ResultCode MakeRawHtml(char* text, std::int32_t length, bool comment, bool endTag,
                           cEmbeddedElement** out);

    // A link or source naming a local file becomes its file URL (unless,
    // with `fragmentsStay`, it names a place in the page itself). A page
    // names the same few files again and again, so each distinct URL is
    // worked out once per page.
    ResultCode MakeFileUrl(cLinkRef& link, const unsigned char* documentPath,
                           bool fragmentsStay);

    // Tables (table_parsers.cpp): the table being built in this writer's
    // text, its rows and cells (each cell and the caption get a builder of
    // their own), and its insertion at the end.
    ResultCode BeginTable(cTableAttrs& attrs, cTableElement** table);
    ResultCode BeginRow(cRowAttrs& attrs);
    ResultCode BeginCell(cCellAttrs& attrs, cTextBuilder& enclosing, cTextBuilder** cell);
    ResultCode BeginCaption(cCaptionAttrs& attrs, cTextBuilder& enclosing,
                            cTextBuilder** caption);
    ResultCode AddTableRawItem(const char* text, std::int32_t length, bool inRow);
    ResultCode EndTable(cTextBuilder& enclosing);
    // A table that fails half way is released and never inserted.
    void AbandonTable();

    cFlowEngine& Engine() { return engine_; }
    const cFlowEngine& Engine() const { return engine_; }
    cBlockBuilder& Blocks() { return blocks_; }
    const cTextStyle& Style() const { return style_; }

  private:
    cTextStyle style_;
    cFlowEngine& engine_;
    cBlockBuilder blocks_;
    std::int32_t face_ = 0;
    std::uint8_t objectLast_ = 0;
    // The last run holds the current style (lastRun_, pooled): more text of
    // it only lengthens that run.
    std::uint8_t runOpen_ = 0;
    const cRunObject* lastRun_ = nullptr;
    std::unordered_map<std::string, std::string> fileUrls_;
    std::string urlKey_;
    cTableBuilder* table_ = nullptr;
    std::int8_t rowAlign_ = -1;
};

class cTextBuilder {
  public:
    cTextBuilder(cFlowEngine& engine, cClientMapList* maps, cMapUserList* users);
    virtual ~cTextBuilder();
    cTextBuilder(const cTextBuilder&) = delete;
    cTextBuilder& operator=(const cTextBuilder&) = delete;

    // Character 0 stands for folded white space; the flag is the "last
    // character was white space" state (the builder's own unless given).
    ResultCode AppendChar(unsigned char c, std::uint8_t* whiteSpaceFlag = nullptr);
    // Takes text from `from` on, as if each byte were given to AppendChar,
    // up to the first byte that would be no char token of its own (see
    // cHtmlTokenizer::RunClass); with `foldSpaces` a run of white space
    // followed by such a byte becomes one blank, as folded white space after
    // a character does. Answers where it stopped.
    const char* AppendPlainRun(const char* from, const char* end, bool foldSpaces,
                               std::uint8_t* whiteSpaceFlag, ResultCode* result);
    // A blank given now would begin a line, and be dropped.
    bool AtLineStart() const;
    // Takes back a blank just given outside PRE (folded white space), while
    // it is still buffered.
    void DropFoldedSpace() {
        if (pending_ > 0 && buffer_[pending_ - 1] == ' ') --pending_;
    }
    ResultCode Flush();
    ResultCode AppendRawText(const char* bytes, std::int32_t count);
    ResultCode BeginBlock(std::int8_t kind, std::uint32_t* start, cTagAttrs* holder);
    ResultCode EndBlock(std::int8_t kind, std::uint32_t start, bool paragraphBreak);
    ResultCode StyleOn(std::int32_t tag, cTagAttrs* holder = nullptr);
    ResultCode EndTag(std::int32_t tag);
    ResultCode PushFont(cFontAttrs& holder);
    void PopFont();
    void SetBaseFontSize(std::int32_t size) {
        if (size != -1) baseFontSize_ = size;
    }
    std::int32_t BaseFontSize() const { return baseFontSize_; }
    // A DIV's attributes besides ALIGN (CLASS, ID, STYLE...) go with its
    // alignment onto the blocks begun inside it; the builder owns them.
    ResultCode PushAlign(std::int32_t alignment, cAttrList* extras = nullptr);
    void PopAlign();
    std::int32_t CurrentAlign() const;
    ResultCode SetCurrentLink(const unsigned char* path, cAnchorAttrs* holder);
    // The link in force, or null outside links.
    const cLinkRef* CurrentLink() const { return link_.IsEmpty() ? nullptr : &link_; }
    ResultCode InsertObject(cEmbeddedElement* element);
    void SetScript(std::int16_t face);
    void SetCharsetCode(std::int32_t code) { charset_ = code; }
    ResultCode BeginForm(cFormAttrs& holder, cEmbeddedElement** marker);
    cFlowEngine* GetPendingForm(std::uint32_t* offset) const;
    bool FormValid() const { return formValid_ != 0; }
    ResultCode AddClientMap(cImageMap* map, const char* name, std::int32_t length);
    ResultCode AddMapUser(const char* name, std::int32_t length, cClientMapUser* image);
    bool IsTopLevel() const { return openBlocks_ == 0; }
    // The text offset where the next character will go.
    std::uint32_t TextOffset() const {
        return writer_.Engine().Text().Length() + static_cast<std::uint32_t>(pending_);
    }
    void SetBlockAlign(std::uint8_t alignment) { writer_.Blocks().SetAlign(alignment); }
    virtual ResultCode Finish();

    cTextStoreWriter& Writer() { return writer_; }
    std::uint32_t StyleBits() const { return bits_; }

    // A cell's or caption's builder: the style bits it cannot lose (TH is
    // bold), its alignment when no DIV or CENTER says otherwise, and what it
    // shares with the builder of the text around the table.
    ResultCode SetCellDefaults(std::uint32_t lockedBits, std::int32_t defaultAlign);
    void ShareFrom(const cTextBuilder& enclosing);
    // The cell's form record goes to this builder; two FORMs make it invalid.
    void TakeCellForm(const cTextBuilder& cell);
    // Set on a caption's builder: its end tag ends the paragraph within.
    std::uint8_t inCaption = 0;

    // Nesting of the content parsers, so that tag soup cannot overflow the
    // stack.
    static constexpr std::int32_t kMaxNesting = 200;
    std::int32_t nesting = 0;
    // List start tags kept as raw items past the paragraph tree's depth,
    // whose end tags are not yet read.
    std::int32_t rawLists = 0;
    std::uint8_t whiteSpace = 0;

  private:
    struct cFontEntry {
        std::int8_t size;
        cRgbColor color;
        cAttrList* extras;
    };
    struct cFontInForce {
        std::int8_t size = 0;
        cRgbColor color = kUnsetColor;
        const cAttrList* extras = nullptr;
    };
    cFontInForce CurrentFont() const;
    ResultCode ApplyStyle(cTagAttrs* holder = nullptr);
    const cFontEntry* TopFont() const {
        return fonts_.Count() ? static_cast<const cFontEntry*>(fonts_.At(fonts_.Count() - 1))
                              : nullptr;
    }

    cTextStoreWriter writer_;
    std::uint8_t finalMark_ = 0;
    std::uint32_t bits_ = 0;
    std::uint32_t locked_ = 0;
    std::int32_t defaultAlign_ = -1;
    cDynArray fonts_{sizeof(cFontEntry), 3};
    struct cAlignEntry {
        std::int32_t alignment;
        cAttrList* extras;
    };
    cDynArray aligns_{sizeof(cAlignEntry), 3};
    cClientMapList* maps_;
    cMapUserList* users_;
    cLinkRef link_;
    std::int32_t pending_ = 0;
    char buffer_[1024];
    std::uint8_t styleJustSet_ = 0;
    std::uint8_t formValid_ = 1;
    std::uint32_t formOffset_ = 0;
    cFlowEngine* formStore_ = nullptr;
    std::int16_t face_ = 0;
    std::int32_t charset_ = -1;
    std::int32_t baseFontSize_ = 3;
    std::int32_t openBlocks_ = 0;
    std::int8_t leafKind_ = -1;
};
