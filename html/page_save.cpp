#include "html/page_save.h"

#include "html/html_writer.h"
#include "toolbox/file_io.h"
#include "toolbox/safe_save.h"

ResultCode SaveHtmlPage(const unsigned char* path, cFlowEngine& engine, const cHtmlPageData& page,
                        const cLinkRef* base) {
    // Links are made relative to the page's own file, which must exist for
    // that: a new page gets an empty file, removed again if the save fails.
    cFileInfo info;
    bool created = false;
    if (FileExists(path, &info) != kNoErr) {
        const ResultCode r = FileCreate(path, MakeFourCC("????"), MakeFourCC("TEXT"), 0);
        if (r != kNoErr) return r;
        created = true;
    }
    cSafeSave save;
    ResultCode r = save.Begin(path);
    if (r == kNoErr) {
        cHtmlWriter writer(&engine, save.File(), 0);
        writer.SetDocumentPath(path);
        r = writer.SetBaseUrl(base, true);
        writer.SetPageData(page);
        if (r == kNoErr) r = writer.WriteDocument();
        if (r == kNoErr) r = save.Commit();
    }
    if (r != kNoErr) {
        save.Abandon();
        // The save's own failure is the one to report.
        if (created) static_cast<void>(FileDelete(path));
    }
    return r;
}
