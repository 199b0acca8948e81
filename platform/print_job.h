// Printing: a print job on the system's printer or into a PDF file, chosen
// in the print dialog (or without one), with the page set up by Print Setup
// kept for the next job. Each page is drawn by device contexts on the job's
// page surface, in screen pixels that the job maps onto the printer's
// pixels; text reaches the printer as text.
//
// A PDF file is written beside its target and takes its place only when
// the whole job was written: a failed job leaves no half-written file.
#pragma once
#include <memory>
#include <string>

namespace platform {

class Surface;

// What the print dialog and Print Setup choose.
struct PrintRequest {
    std::string outputFile;  // a PDF file (file system bytes); empty for the printer
    int dpi = 300;
    bool portrait = true;
    bool a4 = true;           // else US Letter
    double marginMillimetres = 0;
    int fromPage = 0;         // 0: every page
    int toPage = 0;
};

// Tests answer the dialogs here instead of showing them.
class PrintHook {
public:
    virtual ~PrintHook() = default;
    // True to print with the request as changed, false to cancel.
    virtual bool AnswerPrintDialog(PrintRequest& request) = 0;
    virtual bool AnswerPageSetup(PrintRequest& request) = 0;
    // A job has been written (or failed) with this many pages.
    virtual void Printed(int pages, bool written) = 0;
};
void InstallPrintHook(PrintHook* hook);

// Print Setup (57606): the page's size, orientation and margins, kept for
// the next job. False when cancelled.
bool RunPageSetup();

class PrintJob {
public:
    // A job as the print dialog sets it up (withDialog) or with the last
    // setup; null when cancelled.
    static std::unique_ptr<PrintJob> Start(bool withDialog, const std::string& title);
    ~PrintJob();
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    // The printable area in printer pixels and the printer's resolution.
    int PrinterWidth() const;
    int PrinterHeight() const;
    int PrinterDpi() const;
    // Whether the printer prints more than black and white.
    bool InColor() const;
    // The pages the dialog asked for (1-based, inclusive), within count.
    void PageRange(int count, int* first, int* last) const;

    // Begins the next page: a surface of width x height screen pixels,
    // drawn onto the whole printable area. Null when the page cannot be had.
    Surface* BeginPage(int width, int height);
    // Ends the job; false when the output could not be written (nothing is
    // left of it then).
    bool Finish();

private:
    struct Impl;
    explicit PrintJob(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
