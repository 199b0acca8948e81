/*
 * Writes one applet through a page-mode cHtmlWriter and registers that function for the applet
 * elements to call.
 */
#include "html/applet_page.h"

#include "elements/applet_element.h"
#include "html/html_writer.h"

namespace {

ResultCode WriteAppletPage(const cRunObject& applet, cStream& stream, const unsigned char* path) {
    const auto* element = dynamic_cast<const cAppletElement*>(&applet);
    cHtmlWriter writer(element ? element->GetOwner() : nullptr, &stream, false, kWritePage);
    writer.SetDocumentPath(path);
    const ResultCode written = writer.WriteElement(&applet, false);
    // Flushed even after a failed write; the write's error is then the one returned.
    const ResultCode flushed = writer.Flush();
    return written != kNoErr ? written : flushed;
}

} // namespace

void InstallAppletPageWriter() { SetAppletPageWriter(WriteAppletPage); }
