// Test equipment: a frame set of the pages a.htm, b.htm and c.htm, opened
// in the running program (tests/support/html_app_fixture.h) in a window of
// a given client size.
#pragma once
#include <QApplication>

#include <string>

#include "app/html_doc.h"
#include "platform/windows.h"
#include "tests/support/html_app_fixture.h"

class FrameSetFixture : public HtmlAppFixture {
protected:
    // The FRAMESET text goes into set.htm beside the pages; null when no
    // frame-set window opened.
    PHtmlDoc* OpenSet(const std::string& frameset, int width = 804, int height = 604) {
        for (const char* name : {"a", "b", "c"})
            Write(std::string(name) + ".htm", std::string("<HTML><BODY><P>") + name + "</P></BODY></HTML>");
        const std::string path = Write("set.htm", "<HTML><HEAD><TITLE>Set</TITLE></HEAD>" + frameset +
                                                      "<NOFRAMES><BODY><P>none</P></BODY></NOFRAMES></HTML>");
        platform::SetNewChildClientSize(width, height);
        auto* document = dynamic_cast<PHtmlDoc*>(app_->OpenDocumentFile(path.c_str()));
        platform::SetNewChildClientSize(0, 0);
        QApplication::processEvents();
        return document && document->GetFrame() ? document : nullptr;
    }
};
