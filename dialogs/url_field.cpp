/*
 * Carries a link between a cLinkRef and an edit in both directions. Reading stores the typed text
 * as the URL, then resolves it against the page's path; writing touches the edit only when its
 * text would change. Both see the edit through cTextField alone, which the small adapter at the
 * top maps onto one dialog control.
 */
#include "dialogs/url_field.h"

#include "platform/dialog.h"
#include "toolbox/link_ref.h"

namespace {
const unsigned char kEmptyBase[1] = {0};
}

std::string cDialogTextField::Text() const { return dialog_.ItemText(id_); }
void cDialogTextField::SetText(const std::string& text) { dialog_.SetItemText(id_, text); }
bool cDialogTextField::HasFocus() const { return dialog_.ItemHasFocus(id_); }
void cDialogTextField::PutCaretAtEnd() { dialog_.FocusItem(id_); }

void ReadURLField(cTextField& field, const unsigned char* base, cLinkRef& link) {
    const std::string text = field.Text();
    if (text.empty()) {
        static_cast<void>(link.SetURL(nullptr, 0));  // clearing allocates nothing
        return;
    }
    // A URL that cannot be stored leaves the link as it was; the field
    // still shows what the user typed.
    if (link.SetURL(text.data(), static_cast<std::int32_t>(text.size())) != kNoErr) return;
    if (base && base[0] != 0) static_cast<void>(link.MakeFileURL(base));  // a link not local stays as typed
}

void WriteURLField(cTextField& field, const cLinkRef* link, const unsigned char* base) {
    const std::string current = field.Text();
    bool changed = false;
    if (!link || !link->URL()) {
        if (!current.empty()) {
            field.SetText(std::string());
            changed = true;
        }
    } else {
        // Holds the relative form, so the caller's link is not altered by being shown.
        cLinkRef relative;
        const cLinkRef* shown = link;
        if (base && base[0] != 0) {
            if (relative.MakeRelative(*link, base ? base : kEmptyBase, true) != kNoErr) return;
            shown = &relative;
        }
        const std::string url = shown->URL() ? std::string(shown->URL(), static_cast<std::size_t>(shown->URLLength()))
                                             : std::string();
        if (url != current) {
            field.SetText(url);
            changed = true;
        }
    }
    // An edit that already shows the URL is left alone, so a refresh does not move the caret of a
    // user typing in it.
    if (changed && field.HasFocus()) field.PutCaretAtEnd();
}
