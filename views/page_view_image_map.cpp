// The hotspot editor of an image selected in a page: made when the image
// becomes the active selection, routed the image commands first, and the
// way to the picture's own image window.
#include <new>

#include "app/application.h"
#include "app/common_doc.h"
#include "app/common_window.h"
#include "app/image_doc.h"
#include "elements/image_element.h"
#include "elements/picture_cache.h"
#include "engine/flow_engine.h"
#include "platform/prompts.h"
#include "toolbox/file_types.h"
#include "views/image_map_editor.h"
#include "views/image_view.h"
#include "views/page_view.h"

namespace {

// The edits the editor answers only when it enables them; the page's rows
// answer them otherwise.
bool SharedEdit(std::uint32_t id) {
    return id == kHotspotCut || id == kHotspotCopy || id == kHotspotPaste || id == kHotspotDelete || id == 25872;
}

bool ImageCommand(std::uint32_t id) { return id >= kImageZoomIn && id <= kImageInterlace; }

}  // namespace

void PPageView::ImageSelectionHook(cImageElement*, bool active) {
    if (!active) return;
    if (auto* view = dynamic_cast<PPageView*>(gDrawFocusView)) view->AttachMapEditor();
}

void PPageView::AttachMapEditor() {
    if (preview_ || !engine_ || !IsActiveView(false)) return;
    auto* image = dynamic_cast<cImageElement*>(SelectedElement());
    if (!image || image->MapEditor() || image->GetHoverState() != 1) return;
    // Only an image of this page's text: a nested engine's view draws it.
    if (!image->GetOwner()) return;
    auto* editor = new (std::nothrow) cImageMapEditor(this, image);
    if (!editor) return;  // the image stays without hotspot editing
    image->AttachMapEditor(editor);
}

cImageMapEditor* PPageView::GetSelectedImageMap() const {
    auto* image = dynamic_cast<cImageElement*>(SelectedElement());
    return image ? dynamic_cast<cImageMapEditor*>(image->MapEditor()) : nullptr;
}

bool PPageView::MapEditorCommandState(std::uint32_t id, bool& enabled, bool& usesCheck, std::uint16_t& mark) {
    if (!ImageCommand(id) && !SharedEdit(id)) return false;
    cImageMapEditor* editor = GetSelectedImageMap();
    if (!editor || ReadOnlyFlag() || !IsActiveView(false)) return false;
    // The Link dialog for hotspots is not the editor's yet: the page's row
    // answers Link To.
    if (id == 25872) return false;
    bool on = false, check = false;
    std::uint16_t m = 0;
    if (!editor->GetCommandState(id, on, check, m)) return false;
    if (SharedEdit(id) && !on) return false;
    enabled = on;
    usesCheck = check;
    mark = m;
    return true;
}

bool PPageView::DoMapEditorCommand(std::uint32_t id) {
    bool enabled = false, usesCheck = false;
    std::uint16_t mark = 0;
    if (!MapEditorCommandState(id, enabled, usesCheck, mark)) return false;
    if (!enabled) return true;
    FocusDraw();
    cImageMapEditor* editor = GetSelectedImageMap();
    return editor->DoCommand(id) || ImageCommand(id);
}

void PPageView::EditSelectedImage() {
    auto* image = dynamic_cast<cImageElement*>(SelectedElement());
    if (!image) return;
    cPictureRef* picture = image->Picture();
    cDocumentIterator documents;
    for (PCommonDoc* document = picture ? documents.Next() : nullptr; document; document = documents.Next()) {
        auto* images = dynamic_cast<PImageDoc*>(document);
        if (!images || images->GetImage() != picture) continue;
        if (PCommonWindow* frame = images->GetFrame()) frame->BringToFront();
        return;
    }
    if (!picture || !picture->GetUrl()) {
        platform::Beep();
        return;
    }
    if (cHtmlApp* app = GetApp()) static_cast<void>(app->OpenImage(nullptr, picture, true));
}
