#include "html/loaded_page.h"

#include <cstring>

#include "elements/frame_set.h"
#include "html/html_reader.h"
#include "html/map_link.h"
#include "toolbox/file_io.h"
#include "toolbox/memory.h"

cLoadedPage::~cLoadedPage() { Clear(); }

void cLoadedPage::Clear() {
    delete reader_;
    delete grid_;
    if (rawHead_) FreeSizedBlock(rawHead_);
    reader_ = nullptr;
    grid_ = nullptr;
    rawHead_ = nullptr;
    formStore_ = nullptr;
    charset_.clear();
}

ResultCode cLoadedPage::Load(const char* bytes, std::uint32_t count, const unsigned char* path,
                             cFlowEngine& engine) {
    Clear();
    char* text = static_cast<char*>(NewSizedBlock(count));
    if (!text) return kMemFullErr;
    if (count) std::memcpy(text, bytes, count);
    const ResultCode r = LoadBlock(&text, path, engine);
    FreeSizedBlock(text);
    return r;
}

ResultCode cLoadedPage::LoadBlock(char** block, const unsigned char* path, cFlowEngine& engine) {
    Clear();
    const ResultCode r =
        ParseHtml(block, path, engine, &reader_, &grid_, &rawHead_, &formStore_, &formOffset_);
    if (reader_) {
        const unsigned char* name = reader_->CharsetName();
        charset_.assign(reinterpret_cast<const char*>(name + 1), name[0]);
    }
    // Without a frame-set pane to describe it, the grid is written back
    // with the ROWS and COLS it was read with.
    if (grid_) grid_->MakeAttrText();
    return r;
}

cHtmlPageData cLoadedPage::PageData() const {
    cHtmlPageData page;
    if (reader_) {
        page.body = reader_->BodyAttrs();
        if (reader_->Title()[0]) page.title = reader_->Title();
        if (!charset_.empty()) page.charsetName = charset_.c_str();
        page.byteOrderMark = reader_->HadByteOrderMark();
    }
    page.rawHead = rawHead_;
    page.frameSet = grid_;
    // The page's FORM stays a marker in the text, where the writer meets it;
    // the writer's own page form is for a document that keeps it apart.
    return page;
}

const cLinkRef* cLoadedPage::BaseLink() const { return reader_ ? reader_->BaseLink() : nullptr; }

void cLoadedPage::DropBaseLink() {
    if (reader_) reader_->DropBaseLink();
}

ResultCode LoadHtmlFile(const unsigned char* path, cFlowEngine& engine, cLoadedPage& page) {
    char* block = nullptr;
    const ResultCode r = ReadWholeFile(path, &block);
    if (r != kNoErr) return r;
    // The file's block ends in the NUL the reader puts there itself: given
    // back that byte, the block is read in place instead of copied.
    const std::uint32_t size = SizedBlockSize(block);
    if (size > 0) {
        if (void* shrunk = ResizeSizedBlock(block, size - 1)) {
            block = static_cast<char*>(shrunk);
        } else {
            const ResultCode copied = page.Load(block, size - 1, path, engine);
            FreeSizedBlock(block);
            return copied;
        }
    }
    const ResultCode result = page.LoadBlock(&block, path, engine);
    FreeSizedBlock(block);
    return result;
}
