#include "app/common_window.h"

#include "app/common_doc.h"
#include "toolbox/paths.h"
#include "toolbox/pstring.h"

void PCommonWindow::SetChanged(bool changed) {
    if (!changed)
        changeCount_ = 0;
    else if (changeCount_ == 0)
        changeCount_ = 1;
}

void PCommonWindow::SetTitleFromPath(const unsigned char* path) {
    // Room for a whole file name of 255 bytes and its NUL.
    char name[256];
    const std::string text = PStringText(path);
    if (ExtractFileName(text.c_str(), name, sizeof name) != 0) name[0] = 0;
    if (document_)
        document_->SetTitle(name);
    else {
        windowText_ = name;
        ShowTitle(windowText_);
    }
}
