// Carrying a link between a cLinkRef and an edit field, relative to the
// page it belongs to. Dialogs and the link bar share these.
#pragma once
#include <string>

class cLinkRef;

namespace platform {
class Dialog;
}

// An edit field as the link code sees it (text in Windows-1252).
class cTextField {
public:
    virtual ~cTextField() = default;
    virtual std::string Text() const = 0;
    virtual void SetText(const std::string& text) = 0;
    virtual bool HasFocus() const = 0;
    // Caret after the last character, nothing selected, scrolled into view.
    virtual void PutCaretAtEnd() = 0;
};

// One edit of a dialog.
class cDialogTextField final : public cTextField {
public:
    cDialogTextField(platform::Dialog& dialog, int id) : dialog_(dialog), id_(id) {}
    std::string Text() const override;
    void SetText(const std::string& text) override;
    bool HasFocus() const override;
    void PutCaretAtEnd() override;

private:
    platform::Dialog& dialog_;
    int id_;
};

// A non-empty text becomes the URL, resolved to a "file:" URL against a
// non-empty base; an empty one clears the URL.
void ReadURLField(cTextField& field, const unsigned char* base, cLinkRef& link);
// Writes only when the text differs; a link that cannot be made relative to
// the base leaves the field as it is.
void WriteURLField(cTextField& field, const cLinkRef* link, const unsigned char* base);
