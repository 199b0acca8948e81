#include "views/page_view.h"

#include <new>

#include "engine/flow_engine.h"
#include "engine/flow_view.h"
#include "engine/line_table.h"
#include "engine/paragraph_tree.h"
#include "html/html_reader.h"
#include "html/loaded_page.h"

namespace {

std::int16_t OneMargin(std::int16_t given) {
    if (given == -1) return 7;
    return given < 0 ? 0 : given;
}

// Options of the source view's and the console's engine: plain text.
constexpr std::uint8_t kPlainEngineOptions = 0x33;

} // namespace

cPageMargins ComputeMargins(std::int16_t marginWidth, std::int16_t marginHeight) {
    cPageMargins margins;
    if (marginWidth == -1 && marginHeight == -1) return margins;
    margins.left = margins.right = OneMargin(marginWidth);
    margins.top = margins.bottom = OneMargin(marginHeight);
    return margins;
}

PPageView::PPageView() = default;

PPageView::~PPageView() = default;

ResultCode PPageView::Init(platform::Surface* window) {
    port_.reset(new (std::nothrow) cPort(window));
    if (!port_) return kMemFullErr;
    if (GetFlags() & kConsoleViewFlag) readOnly_ = true;
    return CreateEngine();
}

std::unique_ptr<cFlowEngine> PPageView::NewEngine() {
    const bool plain = (GetFlags() & (kSourceViewFlag | kConsoleViewFlag)) != 0;
    std::unique_ptr<cFlowEngine> engine(
        new (std::nothrow) cFlowEngine(port_.get(), plain ? kPlainEngineOptions : 0, nullptr, kBlockNormal));
    if (engine && plain) {
        static const cRgbColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};
        engine->View()->SetBackColor(&kWhite);
        engine->Lines().SetWrap(true);
    }
    return engine;
}

ResultCode PPageView::CreateEngine() {
    engine_ = NewEngine();
    return engine_ ? kNoErr : kMemFullErr;
}

ResultCode PPageView::ParseSourceIntoView(const char* text, std::uint32_t count, const unsigned char* path) {
    std::unique_ptr<cFlowEngine> fresh = NewEngine();
    std::unique_ptr<cLoadedPage> page(new (std::nothrow) cLoadedPage);
    if (!fresh || !page) return kMemFullErr;
    const ResultCode code = page->Load(text, count, path, *fresh);
    if (code != kNoErr) return code;
    engine_ = std::move(fresh);
    page_ = std::move(page);
    if (page_->Reader()) SetPageTitle(page_->Reader()->Title());
    SelectionChanged(false);
    return kNoErr;
}

void PPageView::CloseDocumentLater() {
    AddPending(kPendingCloseDocument);
    StartIdling();
}

void PPageView::SetMargins(std::int16_t width, std::int16_t height) {
    marginWidth_ = width;
    marginHeight_ = height;
}
