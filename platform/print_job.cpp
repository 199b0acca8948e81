/*
 * Paints pages through one QPainter onto a QPrinter, or into a PDF file kept under a temporary
 * name until the job ends. RunPageSetup leaves its choice in a static request, which Start copies
 * for the next job, lets the dialog or the hook change and applies to the printer. BeginPage then
 * opens each page and hands out a surface tied to the job's painter, and Finish ends the painter,
 * renames the file and tells the hook. A failed page is remembered: later pages are refused and
 * Finish returns false.
 */
#include "platform/print_job.h"

#include <QApplication>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/surface.h"
#include "platform/surface_impl.h"

namespace platform {

namespace {

PrintHook* gPrintHook = nullptr;

// What Print Setup chose, for the next job.
PrintRequest& LastSetup() {
    // Starts with the defaults of PrintRequest. Jobs copy it, so what the print dialog changes for
    // one job does not come back here.
    static PrintRequest setup;
    return setup;
}

void Configure(QPrinter& printer, const PrintRequest& request) {
    printer.setResolution(request.dpi);
    printer.setPageSize(QPageSize(request.a4 ? QPageSize::A4 : QPageSize::Letter));
    printer.setPageOrientation(request.portrait ? QPageLayout::Portrait : QPageLayout::Landscape);
    // Without margins the paint rectangle is the whole sheet; with them it shrinks on each side,
    // by 300 pixels for 25.4 mm at 300 dpi.
    printer.setFullPage(request.marginMillimetres <= 0);
    if (request.marginMillimetres > 0) {
        const double m = request.marginMillimetres;
        printer.setPageMargins(QMarginsF(m, m, m, m), QPageLayout::Millimeter);
    }
    if (request.fromPage > 0) printer.setFromTo(request.fromPage, request.toPage);
}

// A page surface: device contexts draw on its image, and its print painter
// takes the same drawing onto the printer.
class PageSurface : public Surface {
public:
    // The painter is borrowed and must stay active while the surface lives. An image that could
    // not be allocated stays null, which BeginPage finds out from the width.
    PageSurface(int width, int height, QPainter* printer) {
        impl_->image = QImage(width, height, QImage::Format_RGB32);
        if (!impl_->image.isNull()) impl_->image.fill(0xFFFFFFFFu);
        impl_->printer = printer;
    }
};

}  // namespace

void InstallPrintHook(PrintHook* hook) { gPrintHook = hook; }

bool RunPageSetup() {
    // A copy, so that cancelling leaves the last setup as it was.
    PrintRequest request = LastSetup();
    if (gPrintHook) {
        if (!gPrintHook->AnswerPageSetup(request)) return false;
        LastSetup() = request;
        return true;
    }
    // Qt's widget dialogs need a QApplication; without one this counts as cancelled.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    QPrinter printer(QPrinter::HighResolution);
    Configure(printer, request);
    QPageSetupDialog dialog(&printer);
    if (dialog.exec() != QDialog::Accepted) return false;
    const QPageLayout layout = printer.pageLayout();
    request.portrait = layout.orientation() == QPageLayout::Portrait;
    // Any paper other than Letter is kept as A4, the only other size a request can hold.
    request.a4 = layout.pageSize().id() != QPageSize::Letter;
    // A request holds one margin, so the left one stands for all four sides.
    request.marginMillimetres = layout.margins(QPageLayout::Millimeter).left();
    LastSetup() = request;
    return true;
}

// Members are destroyed from the last to the first, so the page goes before the painter it borrows
// and the painter before its printer.
struct PrintJob::Impl {
    PrintRequest request;
    std::unique_ptr<QPrinter> printer;
    QPainter painter;
    std::unique_ptr<PageSurface> page;
    std::string temporary;  // the PDF being written, beside its target
    int pages = 0;
    bool failed = false;
};

PrintJob::PrintJob(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Cleans up after a job that was never finished. The painter ends before the file is removed;
// after Finish the temporary name is empty and the target stays.
PrintJob::~PrintJob() {
    if (!impl_) return;
    impl_->page.reset();
    if (impl_->painter.isActive()) impl_->painter.end();
    if (!impl_->temporary.empty()) std::remove(impl_->temporary.c_str());
}

std::unique_ptr<PrintJob> PrintJob::Start(bool withDialog, const std::string& title) {
    auto impl = std::make_unique<Impl>();
    impl->request = LastSetup();
    impl->printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    impl->printer->setDocName(QString::fromStdString(title));
    if (withDialog) {
        if (gPrintHook) {
            if (!gPrintHook->AnswerPrintDialog(impl->request)) return nullptr;
        } else {
            if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
            // Makes the dialog open with the last setup.
            Configure(*impl->printer, impl->request);
            QPrintDialog dialog(impl->printer.get());
            if (dialog.exec() != QDialog::Accepted) return nullptr;
            impl->request.outputFile = impl->printer->outputFileName().toStdString();
            impl->request.fromPage = impl->printer->fromPage();
            impl->request.toPage = impl->printer->toPage();
        }
    }
    Configure(*impl->printer, impl->request);
    if (!impl->request.outputFile.empty()) {
        // A private name beside the target, so that the rename stays on one
        // file system and no other program sees the file half written.
        const std::filesystem::path target(impl->request.outputFile);
        // mkstemp replaces the X's in place, hence a writable string. A target "out.pdf" has no
        // parent path and gives "./.print-XXXXXX".
        std::string pattern =
            (target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path()).string() +
            "/.print-XXXXXX";
        const int fd = mkstemp(pattern.data());
        if (fd < 0) return std::unique_ptr<PrintJob>(new PrintJob(std::move(impl)));  // fails at its first page
        ::close(fd);
        impl->temporary = pattern;
        // The temporary name has no .pdf ending to tell the format by, so it is set outright.
        impl->printer->setOutputFormat(QPrinter::PdfFormat);
        impl->printer->setOutputFileName(QString::fromStdString(pattern));
    }
    return std::unique_ptr<PrintJob>(new PrintJob(std::move(impl)));
}

int PrintJob::PrinterWidth() const {
    return impl_->printer->pageLayout().paintRectPixels(impl_->printer->resolution()).width();
}

int PrintJob::PrinterHeight() const {
    return impl_->printer->pageLayout().paintRectPixels(impl_->printer->resolution()).height();
}

int PrintJob::PrinterDpi() const { return impl_->printer->resolution(); }

bool PrintJob::InColor() const { return impl_->printer->colorMode() == QPrinter::Color; }

// With 5 pages, a request for 2 to 9 gives 2 to 5, and a toPage of 0 leaves the end at count. A
// request starting at 7 gives first 7 beyond last 5, a range without pages.
void PrintJob::PageRange(int count, int* first, int* last) const {
    *first = 1;
    *last = count;
    if (impl_->request.fromPage > 0) {
        *first = std::max(1, impl_->request.fromPage);
        if (impl_->request.toPage > 0) *last = std::min(count, impl_->request.toPage);
    }
}

Surface* PrintJob::BeginPage(int width, int height) {
    Impl& job = *impl_;
    if (job.failed) return nullptr;
    // Start could not create the temporary file, so there is nowhere to write.
    if (!job.request.outputFile.empty() && job.temporary.empty()) {
        job.failed = true;
        return nullptr;
    }
    // The previous surface borrows the painter and must be gone before the printer moves on.
    job.page.reset();
    // Beginning the painter already opens the first page; calling newPage for it as well would
    // leave an empty sheet.
    if (!job.painter.isActive()) {
        if (!job.painter.begin(job.printer.get())) {
            job.failed = true;
            return nullptr;
        }
    } else if (!job.printer->newPage()) {
        job.failed = true;
        return nullptr;
    }
    ++job.pages;
    // Screen pixels onto the printable area.
    job.painter.resetTransform();
    // Window and viewport scale each axis by itself: with a width of 800 on 2400 printer pixels, x
    // = 400 lands on 1200.
    job.painter.setWindow(0, 0, width, height);
    job.painter.setViewport(0, 0, PrinterWidth(), PrinterHeight());
    job.page.reset(new (std::nothrow) PageSurface(width, height, &job.painter));
    if (!job.page || job.page->Width() != width) {
        job.failed = true;
        job.page.reset();
        return nullptr;
    }
    return job.page.get();
}

bool PrintJob::Finish() {
    Impl& job = *impl_;
    job.page.reset();
    bool written = !job.failed;
    // The painter is ended even after a failure, since the output must be closed before the file
    // is renamed or removed.
    if (job.painter.isActive() && !job.painter.end()) written = false;
    if (!job.temporary.empty()) {
        std::error_code ec;
        // A PDF without a single page counts as not written.
        if (written && job.pages > 0) {
            std::filesystem::rename(job.temporary, job.request.outputFile, ec);
            if (ec) {
                written = false;
            } else {
                // The private temporary's mode gives way to what the user's
                // files get.
                const mode_t mask = ::umask(0);
                ::umask(mask);
                ::chmod(job.request.outputFile.c_str(), 0666 & ~mask);
            }
        } else {
            written = written && job.pages > 0;
        }
        if (!written) std::filesystem::remove(job.temporary, ec);
        // Keeps the destructor from removing the name again.
        job.temporary.clear();
    }
    if (gPrintHook) gPrintHook->Printed(job.pages, written);
    return written;
}

}  // namespace platform
