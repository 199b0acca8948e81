// Writing a frame's page into its page file, until the document's saving
// commands take this over: no question is asked.
#include "app/html_doc.h"
#include "app/page_file.h"
#include "html/loaded_page.h"
#include "html/page_save.h"
#include "views/page_view.h"

ResultCode PHtmlDoc::SaveFrame(PPageView* view, bool, bool) {
    if (!view || !view->Engine() || !view->PageFile()) return kNoErr;
    Str255 path;
    view->PageFile()->GetSpec(path);
    cHtmlPageData data;
    const cLinkRef* base = nullptr;
    if (const cLoadedPage* loaded = view->LoadedPage()) {
        data = loaded->PageData();
        base = loaded->BaseLink();
    }
    data.title = view->Title();
    return SaveHtmlPage(path, *view->Engine(), data, base);
}
