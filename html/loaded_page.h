// cLoadedPage: a page read by the HTML reader, with everything the reader
// hands out beside the engine's content (the reader's state, the frame-set
// grid, the raw head text), and the page data the writer needs to write the
// same page back (cHtmlPageData). Reading a file and saving it again go
// through this pair: Load, then SaveHtmlPage with PageData and BaseLink.
#pragma once
#include <cstdint>
#include <string>

#include "html/html_page_data.h"
#include "toolbox/result.h"

class cFlowEngine;
class cFrameSetGrid;
class cHtmlReader;
class cLinkRef;

class cLoadedPage {
  public:
    cLoadedPage() = default;
    ~cLoadedPage();
    cLoadedPage(const cLoadedPage&) = delete;
    cLoadedPage& operator=(const cLoadedPage&) = delete;

    // Reads the bytes as the page at path into the engine (ParseHtml). The
    // page data is kept also after a failure, for what was read.
    ResultCode Load(const char* bytes, std::uint32_t count, const unsigned char* path,
                    cFlowEngine& engine);
    // The same on a size-prefixed block of the caller's, read in place (the
    // block may move; it stays the caller's).
    ResultCode LoadBlock(char** block, const unsigned char* path, cFlowEngine& engine);

    // What the writer writes besides the text; valid while this page lives.
    cHtmlPageData PageData() const;
    const cLinkRef* BaseLink() const;
    // Forgets the page's BASE (a downloaded page's links no longer need it).
    void DropBaseLink();
    const cHtmlReader* Reader() const { return reader_; }
    const cFrameSetGrid* FrameSet() const { return grid_; }
    // The grid passes to the caller; the page has none from then on.
    cFrameSetGrid* TakeFrameSet() {
        cFrameSetGrid* taken = grid_;
        grid_ = nullptr;
        return taken;
    }
    // Where the page's one FORM begins (the engine holding its marker and
    // the marker's offset there); null when the page has none or several.
    cFlowEngine* FormStore() const { return formStore_; }
    std::uint32_t FormOffset() const { return formOffset_; }

  private:
    void Clear();

    cHtmlReader* reader_ = nullptr;
    cFrameSetGrid* grid_ = nullptr;
    char* rawHead_ = nullptr;
    cFlowEngine* formStore_ = nullptr;
    std::uint32_t formOffset_ = 0;
    std::string charset_;
};

// Reads the file at path as a page into the engine.
ResultCode LoadHtmlFile(const unsigned char* path, cFlowEngine& engine, cLoadedPage& page);
