// Printing a page view: the page is laid out again to the printed page's
// width, cut into pages at line boundaries, and each page drawn on the
// print job's page surface; afterwards the layout returns to the window.
#include <algorithm>
#include <new>

#include "elements/table_element.h"
#include "engine/flow_engine.h"
#include "engine/flow_view.h"
#include "engine/line_height_table.h"
#include "engine/line_table.h"
#include "platform/device_context.h"
#include "platform/print_job.h"
#include "platform/surface.h"
#include "toolbox/error_report.h"
#include "toolbox/graphics.h"
#include "toolbox/port.h"
#include "toolbox/pstring.h"
#include "toolbox/region.h"
#include "views/text_view.h"

namespace {

// The screen's pixels per inch, which the page is laid out in.
constexpr std::int32_t kScreenDpi = 96;
// The printed margin on each side, in screen pixels.
constexpr std::int32_t kPrintMargin = 30;

std::int32_t Scale(std::int32_t value, std::int32_t numerator, std::int32_t denominator) {
    return denominator > 0 ? static_cast<std::int32_t>(static_cast<std::int64_t>(value) * numerator / denominator) : 0;
}

// Sets the process-wide printing flag for a scope.
class cPrintingScope {
public:
    cPrintingScope() : was_(gPrinting) { gPrinting = true; }
    ~cPrintingScope() { gPrinting = was_; }
    cPrintingScope(const cPrintingScope&) = delete;
    cPrintingScope& operator=(const cPrintingScope&) = delete;

private:
    bool was_;
};

}  // namespace

std::vector<cPrintPage> PaginateLines(const cLineHeightTable& metrics, std::int32_t pageHeight,
                                      const cLineCuts& cuts) {
    // The pieces pages are made of: whole lines, and the parts of a line
    // too tall for a page where it may be cut.
    std::vector<std::int32_t> pieces;
    const std::int32_t count = metrics.LineCount();
    pieces.reserve(static_cast<std::size_t>(count));
    for (std::int32_t line = 0; line < count; ++line) {
        const std::int32_t height = metrics.HeightOfLines(line, line + 1);
        std::int32_t from = 0;
        if (height > pageHeight && cuts)
            for (const std::int32_t cut : cuts(line)) {
                if (cut <= from || cut >= height) continue;
                pieces.push_back(cut - from);
                from = cut;
            }
        pieces.push_back(height - from);
    }
    std::vector<cPrintPage> pages;
    std::size_t piece = 0;
    std::int32_t top = 0;
    while (piece < pieces.size()) {
        // At least one piece a page, however tall.
        std::int32_t height = pieces[piece++];
        while (piece < pieces.size() && height + pieces[piece] <= pageHeight) height += pieces[piece++];
        pages.push_back(cPrintPage{top, height});
        top += height;
    }
    return pages;
}

std::vector<std::int32_t> cTextView::TableRowCuts(std::int32_t line) const {
    std::vector<std::int32_t> cuts;
    const std::uint32_t start = engine_->Lines().GetLineBounds(line);
    std::uint32_t remaining = 0;
    auto* table = dynamic_cast<cTableElement*>(engine_->Runs().RunAt(start, false, &remaining));
    if (!table || table->ColumnCount() == 0) return cuts;
    cShortRect insets{};
    table->GetFrameInsets(&insets);
    for (std::int32_t row = 1; row < table->RowCount(); ++row) {
        cShortRect cell{};
        table->GetCellRect(row * table->ColumnCount(), &cell, false);
        cuts.push_back(insets.top + cell.top);
    }
    return cuts;
}

void cTextView::PrintCommand(bool withDialog) {
    // Only a view in a window prints: its port is bound to the page.
    if (!engine_ || !port_ || !Surface()) return;
    Str255 title;
    PStringAssignBytes(title, title_ + 1, title_[0]);
    std::unique_ptr<platform::PrintJob> job =
        platform::PrintJob::Start(withDialog, std::string(reinterpret_cast<const char*>(title + 1), title[0]));
    if (!job) return;
    const std::int32_t width = Scale(job->PrinterWidth(), kScreenDpi, job->PrinterDpi());
    const std::int32_t height = Scale(job->PrinterHeight(), kScreenDpi, job->PrinterDpi());
    if (width <= 2 * kPrintMargin || height <= 2 * kPrintMargin) {
        ReportError(kParamErr);
        return;
    }
    ReleaseDrawFocus(this);
    // A port still held elsewhere would keep drawing on the window.
    if (port_->IsLocked()) {
        ReportError(kParamErr);
        return;
    }
    cFlowView* view = engine_->View();
    cLineTable& lines = engine_->Lines();
    cLineHeightTable& metrics = view->Metrics();
    const bool noWrap = lines.IsNoWrap();
    std::int32_t limitHeight = 0, limitWidth = 0;
    metrics.GetLimits(&limitHeight, &limitWidth);
    std::vector<cPrintPage> pages;
    ResultCode code = kNoErr;
    {
        // The page is laid out on a surface of the printed page's size.
        cPrintingScope printing;
        std::unique_ptr<platform::MemorySurface> layoutSurface = platform::MemorySurface::Create(width, height);
        if (!layoutSurface) {
            ReportError(kMemFullErr);
            return;
        }
        // The view's own port, which nested engines (table cells) draw and
        // measure through too, is bound to the printed page's context.
        platform::DeviceContext layoutContext(layoutSurface.get());
        port_->Lock(&layoutContext);
        {
            cPortSaver saver(port_.get());
            view->SuspendUpdates();
            lines.SetWrap(false);
            static_cast<void>(metrics.SetLimits(0, width - 2 * kPrintMargin));  // laid out whole below
            const cShortRect rect{0, 0, static_cast<std::int16_t>(height), static_cast<std::int16_t>(width)};
            const cShortRect noMargins{0, 0, 0, 0};
            const cLongPoint origin{};
            static_cast<void>(view->SetViewRect(rect, &origin, &noMargins));  // everything is recalculated below
            RelayoutTablesInEngine(engine_.get(), true);
            code = lines.RecalcAll();
            lines.SetWrap(noWrap);
            view->ResumeUpdates();
        }
        port_->Unlock();
        if (code == kNoErr)
            pages = PaginateLines(metrics, height - 2 * kPrintMargin,
                                  [this](std::int32_t line) { return TableRowCuts(line); });
    }
    if (code == kNoErr) {
        std::int32_t first = 1, last = static_cast<std::int32_t>(pages.size());
        job->PageRange(last, &first, &last);
        for (std::int32_t n = first; n <= last; ++n) {
            platform::Surface* page = job->BeginPage(width, height);
            if (!page) break;
            cPrintingScope printing;
            platform::DeviceContext pageContext(page);
            port_->Lock(&pageContext);
            {
                cPortSaver saver(port_.get());
                DrawPrintPage(pages, n - 1, width, height);
            }
            port_->Unlock();
        }
        if (!job->Finish()) ReportError(kIOErr);
    }
    if (code != kNoErr) ReportError(code);
    // The layout goes back to the window.
    static_cast<void>(metrics.SetLimits(limitHeight, limitWidth));  // Relayout sets them again
    Relayout(false, true);
    ReleaseDrawFocus(this);
    Invalidate();
}

void cTextView::DrawPrintPage(const std::vector<cPrintPage>& pages, std::int32_t index, std::int32_t width,
                              std::int32_t height) {
    if (index < 0 || index >= static_cast<std::int32_t>(pages.size())) return;
    const cPrintPage& page = pages[static_cast<std::size_t>(index)];
    cFlowView* view = engine_->View();
    cLineHeightTable& metrics = view->Metrics();
    const cLongPoint scroll = metrics.GetScroll();
    const cShortRect offset = metrics.GetViewOffset();
    metrics.SetScroll(cLongPoint{page.top, 0});
    metrics.SetViewOffset(cShortRect{0, 0, 0, 0});
    view->InvalidateCaches();
    // Elements are placed again for the page: where the window showed them
    // says nothing of where the page shows them.
    view->SetPending(true);
    cPort* port = gCurrentPort;
    if (!port) return;
    const std::int16_t originH = port->OriginH(), originV = port->OriginV();
    port->SetOrigin(-kPrintMargin, -kPrintMargin);
    const std::int16_t bottom = static_cast<std::int16_t>(std::min<std::int32_t>(page.height, height));
    const cShortRect band{0, 0, bottom, static_cast<std::int16_t>(width - 2 * kPrintMargin)};
    // While printing the view draws what the port's clip holds.
    port->ClipToRect(band);
    if (RgnHandle region = NewRegion()) {
        SetRegionToRect(region, band);
        view->RedrawRegion(region, true, false, false);
        DisposeRegion(region);
    }
    port->SetOrigin(originH, originV);
    metrics.SetScroll(scroll);
    metrics.SetViewOffset(offset);
    view->InvalidateCaches();
    view->SetPending(true);
}
