// cHtmlWriter: turns one engine's content (styled text, paragraph blocks,
// embedded elements) into HTML 3.2, the program's file format. One writer
// writes a whole page (prologue, body, client-side maps, closing lines); a
// writer without a document writes single elements for other subsystems.
//
// Output goes through a buffer in front of the stream, so that a page is
// handed to the stream in large pieces; the first failed write stops the
// writer and every later call answers that code.
#pragma once
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "html/append_text.h"
#include "html/html_page_data.h"
#include "toolbox/attr_list.h"
#include "toolbox/color.h"
#include "toolbox/file_io.h"
#include "toolbox/link_ref.h"
#include "toolbox/pstring.h"
#include "toolbox/result.h"
#include "toolbox/stream.h"

class cFlowEngine;
class cBlockList;
class cRunObject;
class cImageMap;
class cFrameSetGrid;
class cFrameCell;
class cTextStyle;
struct cBlockEntry;
struct cImageMapArea;
class cWritablePicture;
class cCellAttrs;
class cInputAttrs;
class cSelectElement;
class cTextAreaElement;

// Token numbers of the tag names and punctuation the writer emits.
enum : int {
    kTokA = 0, kTokOpen = 1, kTokClose = 2, kTokSlash = 3, kTokTitle = 4, kTokHead = 5,
    kTokBody = 6, kTokCR = 7, kTokHtml = 8, kTokFont = 9, kTokP = 10, kTokPre = 11,
    kTokAddress = 12, kTokH1 = 13, kTokForm = 19, kTokInput = 20, kTokSelect = 21,
    kTokOption = 22, kTokTextArea = 23, kTokHr = 24, kTokBr = 25, kTokImg = 26, kTokSpacer = 27,
    kTokBlockquote = 28, kTokDl = 29, kTokDd = 30, kTokDt = 31, kTokUl = 32, kTokOl = 33,
    kTokLi = 34, kTokDir = 35, kTokMenu = 36, kTokTable = 37, kTokTr = 38, kTokTd = 39,
    kTokTh = 40, kTokCaption = 41, kTokDiv = 42, kTokCenter = 43, kTokEmbed = 44,
    kTokApplet = 45, kTokParam = 46, kTokFrameset = 47, kTokFrame = 48, kTokNoframes = 49,
    kTokMap = 50, kTokArea = 51, kTokMeta = 52, kTokBase = 53, kTokenCount = 54
};

// Writer modes: a page or element, a table caption, a data cell, a header cell.
enum : std::int32_t { kWritePage = 0, kWriteCaption = 1, kWriteDataCell = 2, kWriteHeaderCell = 3 };

// The local time the "Gen time" comment shows; tests install a fixed one.
using cWriterClock = std::time_t (*)();
void SetHtmlWriterClock(cWriterClock clock);

// "#" and six upper-case hexadecimal digits: each channel's high byte.
void FormatColorHex(const cRgbColor& color, unsigned char* out);
// "%A, %B %d, %Y" and "%I:%M %p" in English, whatever the locale.
std::string FormatGenDate(const std::tm& when);
std::string FormatGenTime(const std::tm& when);
// A cell's or caption's text that is written on the line of its tag: empty,
// or one plain paragraph with the alignment its context gives by default.
bool IsSimpleNestedText(const cFlowEngine& engine, std::int32_t mode);


class cHtmlWriter {
  public:
    // Over a file: the file is emptied first. With a document whose text is
    // small against the free memory, the page is built in memory and
    // written to the file in one piece at the end of WriteDocument.
    cHtmlWriter(cFlowEngine* document, FileNumber file, std::int32_t mode);
    // Over a stream that stays the caller's.
    cHtmlWriter(cFlowEngine* document, cStream* stream, bool crOnly, std::int32_t mode);
    virtual ~cHtmlWriter();
    cHtmlWriter(const cHtmlWriter&) = delete;
    cHtmlWriter& operator=(const cHtmlWriter&) = delete;

    void SetDocumentPath(const unsigned char* path);
    // With the copy flag the writer keeps a deep copy; else it refers to the
    // caller's link.
    ResultCode SetBaseUrl(const cLinkRef* link, bool copy);
    void SetPageData(const cHtmlPageData& page) { page_ = page; }

    ResultCode WriteDocument();
    ResultCode WriteBody();
    ResultCode WriteElement(const cRunObject* element, bool inPre);
    // Hands buffered output to the stream.
    ResultCode Flush();

    // Output primitives.
    ResultCode WriteString(const char* text, bool lineEnd, bool indent);
    ResultCode WriteToken(int n, bool lineEnd, bool indent);
    ResultCode WriteTag(int n, bool opening, bool lineEnd, bool indent);
    ResultCode WriteStyleTag(int index, bool opening);
    ResultCode WriteLineEnd();
    ResultCode WriteChar(unsigned char byte);
    ResultCode WriteBytes(const void* bytes, std::int32_t count);
    ResultCode WriteText(const unsigned char* bytes, std::int32_t count, bool escape);
    // `following` and `available`: the bytes the writer puts after this one
    // (for an ampersand: whether they would read as a reference).
    ResultCode WriteEscapedChar(unsigned char byte, const unsigned char* following = nullptr,
                                std::int32_t available = 0, bool endClosed = false);
    ResultCode WriteEntity(unsigned char byte);
    ResultCode WriteAttr(const char* name, const char* value);
    ResultCode WriteAttrN(const char* name, const char* value, std::int32_t count);
    ResultCode WriteNumAttr(const char* name, std::int32_t number, bool percent);
    ResultCode WriteUrlAttr(const char* name, const cLinkRef* link, bool requireUrl);
    // `relative` becomes a copy of the link with its URL relative to the
    // document path (which the caller has checked is set).
    ResultCode MakeRelativeLink(const cLinkRef& link, cLinkRef* relative);
    ResultCode WriteExtraAttrs(const cAttrList* list);

    std::int32_t Column() const { return column_; }
    std::int32_t Depth() const { return depth_; }
    bool FormOpen() const { return formOpen_ != 0; }

  private:
    struct cStyleState {
        std::uint32_t bits = 0;
        std::int8_t size = 0;
        cRgbColor color = kUnsetColor;
        const cAttrList* extras = nullptr;
        bool HasFont() const { return size != 0 || !color.IsUnset() || extras != nullptr; }
    };
    struct cClientMap {
        const cImageMap* map;
        char useMap[64]; // C string, at most 63 characters
    };

    void Init(cFlowEngine* document, std::int32_t mode, bool crOnly);
    // The writer's failures are sticky: after the first, every write does
    // nothing and the whole write answers that code. A step whose result
    // is not needed on the spot keeps it here.
    void Keep(ResultCode r) {
        if (failure_ == kNoErr) failure_ = r;
    }
    ResultCode Put(const void* bytes, std::int32_t count);
    ResultCode PutByte(unsigned char byte) {
        if (failure_ != kNoErr) return failure_;
        if (sink_) return failure_ = sink_->PutByte(byte);
        if ((!buffer_ || buffered_ >= kBufferSize) && Flush() != kNoErr) return failure_;
        buffer_[buffered_++] = byte;
        return kNoErr;
    }
    ResultCode WriteIndent();
    ResultCode WriteTagOpen(int n, bool indent);
    void BeginTag();
    void NoteAttrName(const char* name);
    ResultCode WriteQuotedValue(const char* value, std::int32_t count);
    bool AmpersandStaysPlain(const unsigned char* following, std::int32_t available,
                             bool endClosed) const;

    // Document, blocks and runs.
    ResultCode WritePrologue();
    ResultCode WriteBlocks(const cBlockList& list, const cBlockEntry* owner = nullptr,
                           std::int32_t listKind = -1, std::int32_t first = 0,
                           std::int32_t count = -1);
    std::int32_t LeadingBlocksOutside(const cBlockEntry& list, std::uint32_t start) const;
    bool HeldBy(const cBlockEntry& list, const cBlockEntry& child, std::uint32_t start) const;
    std::int32_t HeldBlocksEnd(const cBlockEntry& list, std::uint32_t start,
                               std::int32_t from) const;
    ResultCode WriteList(const cBlockEntry& entry, std::uint32_t start, std::int32_t listKind);
    ResultCode WriteLeafBlock(const cBlockEntry& entry, std::uint32_t start, std::uint32_t end);
    std::int32_t WrittenKind(const cBlockList& list, std::int32_t i, std::int32_t listKind,
                             bool afterLeaf) const;
    ResultCode WriteBlockStartTag(const cBlockEntry& entry, int tag, bool alignByContainer);
    ResultCode WriteAlignContainer(std::uint8_t alignment, bool opening);
    ResultCode WriteBlockRuns(std::uint32_t start, std::uint32_t end, bool inPre);
    // The piece of a text run is only the block's last mark, which is not written.
    bool PieceWritesNothing(std::uint32_t at, std::uint32_t pieceEnd, std::uint32_t blockEnd) const;
    ResultCode WriteStyleTransition();
    ResultCode CloseFontAndLink();
    ResultCode WriteTextRun(std::uint32_t offset, std::uint32_t length, bool inPre);
    ResultCode WriteBlockTransition(std::uint32_t offset, bool lastInRun, unsigned char previous);
    ResultCode StepBlockquote(std::uint8_t target);
    bool BlockHoldsContainerElement(std::uint32_t start, std::uint32_t end) const;
    bool HoldsOnlyMarks(std::uint32_t start, std::uint32_t end) const;
    bool FinalBreakWritten(std::uint32_t at) const;
    bool BlockHoldsBlockElement(std::uint32_t start, std::uint32_t end) const;
    template <typename Wanted>
    bool BlockHoldsElement(std::uint32_t start, std::uint32_t end, Wanted wanted) const;
    bool BareRawBlock(const cBlockEntry& entry, std::uint32_t start, std::uint32_t end,
                      std::uint32_t textLength) const;
    // Where the raw items that end the page's text begin (the index in the
    // top block list), or -1: they are written after the BODY end tag, where
    // a comment after the body is read from.
    std::int32_t TrailingRawBlocks() const;
    ResultCode WriteTrailingRawBlocks();
    bool BlankBeforeOwnLine(std::uint32_t at, bool inPre) const;
    bool LastItemOfText() const;
    bool EntryIsWritten(const cBlockList& list, std::int32_t i, std::uint32_t base,
                        const cBlockEntry* owner = nullptr) const;
    const cBlockEntry* LastWrittenLeaf() const;
    const cRunObject* RunObjectAt(std::uint32_t offset, std::uint32_t* runEnd) const;

    // Elements.
    ResultCode WriteRule(const cRunObject* element);
    ResultCode WriteImage(const cRunObject* element);
    ResultCode WriteSpacer(const cRunObject* element);
    ResultCode WriteForm(const cRunObject* element);
    ResultCode WriteNamedAnchor(const cRunObject* element);
    ResultCode WriteRawHtml(const cRunObject* element);
    ResultCode WriteScriptRef(const cRunObject* element);
    ResultCode WriteInlineScript(const cRunObject* element);
    // Form fields (html_writer_forms.cpp).
    ResultCode WriteFormField(const cRunObject* element);
    ResultCode WriteInputTag(const cRunObject* element, cInputAttrs& holder);
    ResultCode WriteTextArea(const cTextAreaElement* area);
    ResultCode WriteSelect(const cSelectElement* select);
    // Tables (html_writer_tables.cpp).
    ResultCode WriteTable(const cRunObject* element);
    ResultCode WriteRawItems(const cAttrList* items);
    // NAME="#RRGGBB"; nothing for the unset colour.
    ResultCode WriteColorAttr(const char* name, const cRgbColor& color);
    ResultCode WriteCaption(const cRunObject* table);
    ResultCode WriteCell(cFlowEngine* cell, bool header, const cCellAttrs& attrs);
    ResultCode WriteNestedText(cFlowEngine* engine, std::int32_t mode, bool* endedAtLineStart);
    // EMBED of a plug-in or movie, APPLET with its PARAM lines
    // (html/html_writer_embeds.cpp).
    ResultCode WriteEmbed(const cRunObject* element);
    ResultCode WriteMovie(const cRunObject* element) { return WriteEmbed(element); }
    ResultCode WriteApplet(const cRunObject* element, bool inPre);
    ResultCode WriteFrameset(const cFrameSetGrid& grid);
    ResultCode WriteFrame(const cFrameCell& cell);
    ResultCode WriteClientMap(const char* name, std::int32_t length, const cImageMap* map);
    ResultCode WriteClientMaps();
    ResultCode WriteArea(const cImageMapArea& area);
    ResultCode WriteAreaCoords(const cImageMapArea& area);
    ResultCode AddClientMap(const cImageMap* map, const char* useMap, std::int32_t length);
    ResultCode WriteLinkChange(const cLinkRef* link);
    ResultCode ExportPictureAsGif(cWritablePicture* picture);
    ResultCode MakeExportPictureFile(unsigned char* path);

    // Document.
    cFlowEngine* document_ = nullptr;
    // Output.
    cStream* stream_ = nullptr;
    bool ownsStream_ = false;
    bool memoryStream_ = false;
    FileNumber file_ = -1;
    static constexpr std::int32_t kBufferSize = 16384;
    // Made on the first write; a nested writer (a table cell's) has none and
    // writes through its outer writer's.
    std::unique_ptr<unsigned char[]> buffer_;
    cHtmlWriter* sink_ = nullptr;
    std::int32_t buffered_ = 0;
    ResultCode failure_ = kNoErr;
    // Style state.
    std::vector<int> styleStack_;
    cStyleState wanted_, written_;
    const cLinkRef* wantedLink_ = nullptr;
    const cLinkRef* writtenLink_ = nullptr;
    std::uint8_t inScript_ = 0;
    const cRunObject* currentRun_ = nullptr;
    bool inPre_ = false; // the element being written stands in PRE
    // Page data.
    cHtmlPageData page_;
    cLinkRef* base_ = nullptr;
    bool ownsBase_ = false;
    std::uint8_t formOpen_ = 0;
    std::vector<cClientMap> clientMaps_;
    std::uint8_t mappings_ = 1;
    // Walking state.
    const unsigned char* text_ = nullptr;
    std::uint32_t textLength_ = 0;
    std::uint32_t offset_ = 0;
    std::uint32_t blockEnd_ = 0;
    const cBlockEntry* block_ = nullptr;
    const cBlockEntry* lastLeaf_ = nullptr; // the last block written
    std::int32_t blockKind_ = 0;            // the kind the block is written as
    std::int32_t trailingRawFrom_ = -1;     // see TrailingRawBlocks
    bool rawNeedsDiv_ = false;              // the raw items next stand in a DIV
    bool rawDivOpen_ = false;
    bool endAsBreak_ = false;               // a paragraph ends it when read back
    bool prevClosed_ = false;               // the block before got its end tag
    bool prevCentre_ = false;               // the block before stood in CENTER tags
    bool blockAlignByContainer_ = false;
    std::uint32_t runEnd_ = 0;
    std::int32_t prevKind_ = -1;
    std::uint8_t prevAlign_ = 0;
    std::int32_t mode_ = kWritePage;
    std::uint8_t simpleText_ = 0;
    unsigned char* documentPath_ = nullptr;
    // The document's own link, made once for all the links made relative to
    // it (making it looks the document up on disk).
    std::unique_ptr<cLinkRef> relativeBase_;
    ResultCode relativeBaseResult_ = kNoErr;
    // The URLs last made relative, most pages link to a few files many
    // times: a round robin of source and written URL.
    struct cRelativeUrl {
        std::string url;
        std::string relative;
        bool hasRelative = false;
    };
    static constexpr int kRelativeCacheSize = 8;
    cRelativeUrl relativeCache_[kRelativeCacheSize];
    int relativeCacheNext_ = 0;
    std::int32_t blockquoteLevel_ = 0;
    std::int32_t depth_ = 0;
    std::int32_t column_ = 0;
    char lineSep_[2] = {13, 0};
    std::int32_t lineSepLength_ = 1;
    std::uint8_t crOnly_ = 0;
    // Bytes 128 to 255 are written raw (a page in another charset).
    bool rawHighBytes_ = false;
    // The run last found: the writer asks for runs in text order.
    mutable std::int32_t runHint_ = 0;
    // Names of the known attributes written in the current tag, so that an
    // extra attribute of the same name is not written again.
    static constexpr int kMaxTagNames = 24;
    const char* tagNames_[kMaxTagNames] = {};
    int tagNameCount_ = 0;
    bool noteNames_ = true;
    const char* entityNames_[256] = {};
};
