// A stand-in for saving a frame's page until the document's save commands
// land: the page is written where it lives, without questions.
#include "app/html_doc.h"

#include "app/page_file.h"
#include "html/loaded_page.h"
#include "html/page_save.h"
#include "toolbox/error_report.h"
#include "views/page_view.h"

ResultCode PHtmlDoc::SaveFrame(PPageView* view, bool, bool) {
    if (!view || !view->Engine() || !view->PageFile() || view->PageFile()->DeletesOnDestroy()) return kParamErr;
    Str255 path;
    view->PageFile()->GetSpec(path);
    cHtmlPageData data;
    const cLinkRef* base = nullptr;
    if (const cLoadedPage* page = view->LoadedPage()) {
        data = page->PageData();
        base = page->BaseLink();
    }
    if (view->Title()[0]) data.title = view->Title();
    const ResultCode r = SaveHtmlPage(path, *view->Engine(), data, base);
    if (r != kNoErr) ReportError(r);
    else view->SetChangeCount(0, false);
    return r;
}
