// The element dialogs of the marks a page carries: named anchors, form
// markers, raw tags and comments, and external scripts. These change the
// element in place (one more unsaved change, no Undo), or insert a new one
// at the caret undoably.
#include <cstring>
#include <new>

#include "dialogs/element_props_dlg.h"
#include "elements/icon_element.h"
#include "elements/placeholder_elements.h"
#include "engine/flow_engine.h"
#include "html/loaded_page.h"
#include "resources/dialogs/dialog_ids.h"
#include "toolbox/error_report.h"
#include "toolbox/file_chooser.h"
#include "toolbox/link_ref.h"
#include "toolbox/memory.h"
#include "toolbox/pstring.h"
#include "views/page_view.h"

namespace {

constexpr int kAnchorNameString = 26907;
constexpr int kDefaultActionString = 26916;
constexpr std::uint32_t kProposalLimit = 32;

// Entries of the method combo.
constexpr std::int32_t kMethodPost = 1;
constexpr std::int32_t kMethodGet = 2;
// The METHOD codes a form marker keeps.
constexpr std::uint8_t kFormPost = 0;
// The codes run one below the combo entries: GET is entry 2 in the combo but is stored as 1, so
// LoadForm and ApplyForm translate instead of copying the number.
constexpr std::uint8_t kFormGet = 1;

// The element edited when it is a T; without one, a new T on the engine
// (fresh set); null when the element is of another kind or nothing can be
// made.
template <class T, class... Args>
T* ElementOrNew(cEmbeddedElement* element, PPageView* view, cFlowEngine* engine, bool& fresh, Args... args) {
    // Set before anything can fail, so it also reads true when the creation below yields null;
    // callers test the pointer first. A fresh object belongs to the caller, who must either insert
    // it or release it.
    fresh = element == nullptr;
    if (!fresh) return dynamic_cast<T*>(element);
    if (!view || !engine || !AllocationAllowed()) return nullptr;
    return new (std::nothrow) T(engine, args...);
}

}  // namespace

// Only the control changes here. The element gets the link when OK finds the control changed, so
// Cancel after choosing a file still leaves the page alone.
bool cElementPropsDlg::ShowChosenFile(std::uint32_t id, bool (*choose)(cChooserReply*)) {
    cChooserReply reply;
    if (!choose(&reply) || !reply.chosen) return false;
    cLinkRef link;
    if (link.SetFromPath(reply.path, nullptr, 0) != kNoErr) return false;
    ShowURL(id, &link);
    return true;
}

const unsigned char* cElementPropsDlg::BasePath(unsigned char* buffer) const {
    // An empty length byte up front makes an unfilled buffer count as no base. The result points
    // into the caller's buffer, which has to outlive its use.
    buffer[0] = 0;
    if (!view_ || !view_->GetBaseURL(buffer) || buffer[0] == 0) return nullptr;
    return buffer;
}

void cElementPropsDlg::ShowURL(std::uint32_t id, const cLinkRef* link) {
    // A URL that cannot be put relative to the base (one that is relative
    // already) shows as it is stored rather than as an empty field.
    if (link && link->URL()) SetItemText(id, link->URL(), link->URLLength());
    Str255 base;
    SetItemURL(id, BasePath(base), link);
}

// ---------------------------------------------------------------- anchors

bool cElementPropsDlg::PageIsUtf8() const {
    const cLoadedPage* page = view_ ? view_->LoadedPage() : nullptr;
    const char* name = page ? page->PageData().charsetName : nullptr;
    if (!name) return false;
    static constexpr char kUtf8[] = "utf-8";
    // sizeof counts the closing zero, so six characters are compared: "utf-8x" fails at the sixth,
    // and a shorter name such as "utf" fails at its own zero, before anything past its end is
    // read. Capitals are folded, so "UTF-8" matches; "utf8" does not.
    for (std::size_t i = 0; i < sizeof kUtf8; ++i) {
        char c = name[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != kUtf8[i]) return false;
    }
    return true;
}

// An existing anchor shows its own name. Otherwise a name is proposed from the selection, or from
// the word at the caret when nothing is selected, and failing that from a string resource.
void cElementPropsDlg::LoadAnchor() {
    if (auto* anchor = dynamic_cast<cAnchorIconElement*>(element_)) {
        std::int32_t length = 0;
        const char* name = anchor->GetName(&length);
        SetItemText(kAnchorNameItem, name, name ? length : 0);
        return;
    }
    Str255 name = {0};
    if (engine_) {
        cTextRange range = engine_->Selection().Range();
        if (range.start.offset == range.end.offset)
            engine_->FindWord(range.start.offset, range.start.side, &range, false);
        const cTextBuffer& text = engine_->Text();
        // A start before the end keeps the unsigned count below from wrapping, and an end within
        // the text keeps the copy inside the buffer.
        if (range.end.offset > range.start.offset && range.end.offset <= text.Length()) {
            std::uint32_t count = range.end.offset - range.start.offset;
            const unsigned char* bytes = text.Bytes() + range.start.offset;
            // bytes[count] is the first byte left out, still inside the range because the text was
            // longer. In UTF-8, if byte 32 continues a character begun at byte 31, count drops to
            // 31 and the whole character goes. In other charsets such a byte can be a character of
            // its own, so nothing is trimmed.
            if (count > kProposalLimit) {
                count = kProposalLimit;
                // A cut inside a UTF-8 sequence would leave half a character.
                if (PageIsUtf8())
                    while (count > 0 && (bytes[count] & 0xC0) == 0x80) --count;
            }
            bool usable = bytes[0] != ' ' && bytes[0] != '?';
            // One control character, such as a tab or a line break, rejects the whole proposal.
            // Bytes from 128 up pass because they are unsigned.
            for (std::uint32_t i = 0; usable && i < count; ++i) usable = bytes[i] >= 32;
            if (usable) {
                std::memcpy(name + 1, bytes, count);
                name[0] = static_cast<unsigned char>(count);
            }
        }
    }
    // A zero length means no page text was usable. The fallback goes through MakeUniqueName as
    // well, since several anchors could start from it.
    if (name[0] == 0) LoadStringP(name, kAnchorNameString, 0);
    if (view_) view_->MakeUniqueName(name, kAnchorIconKind);
    SetItemPString(kAnchorNameItem, name);
}

void cElementPropsDlg::ApplyAnchor() {
    Str255 name;
    GetItemPString(kAnchorNameItem, name);
    if (auto* anchor = dynamic_cast<cAnchorIconElement*>(element_)) {
        if (Changed(kAnchorNameItem) && anchor->SetName(name + 1, name[0]) != kNoErr) return;
        if (view_) view_->NoteIrreversibleChange();
        return;
    }
    // An element still set here is of another kind, and must not lead to a new anchor being
    // inserted.
    if (element_ || !view_ || !engine_ || !AllocationAllowed()) return;
    auto* anchor = new (std::nothrow) cAnchorIconElement(engine_);
    if (!anchor) return;
    // The name is set whether or not it was edited, because OK accepts the proposal as it stands.
    // The anchor is not yet in the page, so a failure has to release it.
    if (anchor->SetName(name + 1, name[0]) != kNoErr) {
        anchor->Release();
        return;
    }
    view_->InsertObject(anchor, 0, nullptr, nullptr);
}

// ---------------------------------------------------------------- form markers

void cElementPropsDlg::LoadForm() {
    if (auto* form = dynamic_cast<cFormElement*>(element_)) {
        ShowURL(kFormActionItem, form->GetAction());
        SetComboSelection(kFormMethodItem, form->Method() == kFormGet ? kMethodGet : kMethodPost);
        return;
    }
    Str255 action;
    LoadStringP(action, kDefaultActionString, 0);
    SetItemPString(kFormActionItem, action);
    SetComboSelection(kFormMethodItem, kMethodPost);
}

void cElementPropsDlg::ApplyForm() {
    bool fresh = false;
    cFormElement* form = ElementOrNew<cFormElement>(element_, view_, engine_, fresh);
    if (!form) return;
    bool ok = true;
    if (Changed(kFormActionItem)) {
        // Kept as typed: a relative action stays relative to wherever the
        // page is published.
        const std::int32_t length = GetItemTextLength(kFormActionItem);
        // The block holds exactly the text, without room for a closing zero. An emptied field
        // allocates nothing and passes null with length 0; the test of length below tells that
        // from a failed allocation.
        char* text = length > 0 ? static_cast<char*>(NewSizedBlock(static_cast<std::uint32_t>(length))) : nullptr;
        if (length > 0 && !text) {
            ok = false;
        } else {
            if (text) GetItemText(kFormActionItem, text, length);
            ok = form->SetAction(text, text ? length : 0) == kNoErr;
            // The block goes right after the call, so SetAction must not keep the pointer.
            if (text) FreeSizedBlock(text);
        }
    }
    if (ok && Changed(kFormMethodItem))
        form->SetMethod(GetComboSelection(kFormMethodItem) == kMethodGet ? kFormGet : kFormPost);
    if (fresh) {
        // A fresh form has passed the view check in ElementOrNew, so view_ needs no test here.
        if (ok) view_->InsertObject(form, 0, nullptr, nullptr);
        else form->Release();
        return;
    }
    if (view_) view_->NoteIrreversibleChange();
}

// ---------------------------------------------------------------- raw tags and comments

void cElementPropsDlg::LoadTag() {
    auto* html = dynamic_cast<cHtmlIconElement*>(element_);
    if (!html) return;
    std::int32_t length = 0;
    const char* text = html->GetText(&length);
    if (text && length > 0) SetItemText(kRawTextItem, text, length);
}

void cElementPropsDlg::ApplyTag() {
    bool fresh = false;
    auto* html = ElementOrNew<cHtmlIconElement>(element_, view_, engine_, fresh, std::int16_t{kStartTagBitmap});
    if (!html) return;
    // A text left as shown keeps its bytes, line ends included.
    if (Changed(kRawTextItem)) {
        const std::int32_t length = GetItemTextLength(kRawTextItem);
        char* block = length > 0 ? static_cast<char*>(NewSizedBlock(static_cast<std::uint32_t>(length))) : nullptr;
        if (length > 0 && !block) {
            if (fresh) html->Release();
            return;
        }
        if (block) GetItemText(kRawTextItem, block, length);
        // Unlike the block in ApplyForm, this one is not freed after the call and is read again
        // below, so SetText must leave it valid.
        html->SetText(block, block ? length : 0);
        if (!html->IsComment()) {
            if (view_) view_->FocusDraw();
            // A leading slash makes an end tag: "/b" gives true, "b" or an emptied field gives
            // false.
            html->SetIsEndTag(block && block[0] == '/', !fresh);
        }
    }
    if (fresh) view_->InsertObject(html, 0, nullptr, nullptr);
    else if (view_) view_->NoteIrreversibleChange();
}

// ---------------------------------------------------------------- scripts

void cElementPropsDlg::LoadScript() {
    auto* script = dynamic_cast<cScriptElement*>(element_);
    if (!script) return;
    ShowURL(kScriptLocationItem, script->GetSource());
}

void cElementPropsDlg::BrowseScript() { static_cast<void>(ShowChosenFile(kScriptLocationItem, ChooseScriptFile)); }

void cElementPropsDlg::ApplyScript() {
    auto* script = dynamic_cast<cScriptElement*>(element_);
    if (!script) return;
    if (Changed(kScriptLocationItem)) {
        Str255 base;
        cLinkRef link;
        // Reads the field against the same base that ShowURL used to write it, so a relative path
        // leads back to the same file.
        GetItemURL(kScriptLocationItem, BasePath(base), link);
        if (script->SetSource(&link) != kNoErr) return;
    }
    if (view_) view_->NoteIrreversibleChange();
}
