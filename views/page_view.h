// PPageView: the view of one HTML page, the only kind of view that shares a
// page file. Declared here with what the page file calls on it.
#pragma once
#include "views/common_view.h"

class PPageView : public PCommonView {
public:
    // Closes the view's document at the next idle tick rather than at once,
    // because the caller is usually inside that document's own teardown.
    virtual void CloseDocumentLater() = 0;
};
