// Saving a page as HTML: the writer writes the whole page into a temporary
// file beside the page, which replaces the page only when everything was
// written. A failure (a full disk, a picture that cannot be exported, a link
// that cannot be made relative) leaves the old page byte for byte as it was
// and comes back once as the result.
#pragma once
#include "html/html_page_data.h"
#include "toolbox/result.h"

class cFlowEngine;
class cLinkRef;

ResultCode SaveHtmlPage(const unsigned char* path, cFlowEngine& engine, const cHtmlPageData& page,
                        const cLinkRef* base);
