// Named elements of a page: finding an anchor by name and showing it.
#include "elements/element_walker.h"
#include "elements/form_fields.h"
#include "elements/writable_element.h"
#include "engine/flow_engine.h"
#include "engine/flow_view.h"
#include "toolbox/ascii.h"
#include "views/page_view.h"

namespace {

// Whether the object is an element of the kind whose name has these bytes,
// ASCII case ignored.
bool IsNamed(cRunObject* object, std::uint32_t kind, const char* name, std::int32_t length) {
    auto* element = dynamic_cast<cWritableElement*>(object);
    if (!element || object->GetKind() != kind) return false;
    std::int32_t n = 0;
    const char* its = nullptr;
    // Form fields keep their NAME apart from the writable name.
    if (const auto* check = dynamic_cast<const cCheckElement*>(object)) {
        its = check->Name().Bytes();
        n = check->Name().Length();
    } else if (const auto* field = dynamic_cast<const cTextFieldElement*>(object)) {
        its = field->Name().Bytes();
        n = field->Name().Length();
    } else {
        its = element->GetName(&n);
    }
    if (!its || n != length) return false;
    for (std::int32_t i = 0; i < n; ++i)
        if (ToAsciiLower(static_cast<unsigned char>(its[i])) != ToAsciiLower(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

} // namespace

bool PPageView::FindNamedElement(const char* name, std::int32_t length, std::uint32_t kind,
                                 cFlowEngine** engine, std::uint32_t* offset) const {
    if (!engine_ || !name || length <= 0) return false;
    cElementWalker walker(engine_.get(), nullptr, cRunIterator::kInline | cRunIterator::kFloating);
    for (; walker.Current(); walker.Next()) {
        if (!IsNamed(walker.Current(), kind, name, length)) continue;
        if (engine) *engine = walker.CurrentEngine(nullptr);
        if (offset) *offset = walker.CurrentOffset();
        return true;
    }
    return false;
}

bool PPageView::GoToAnchor(const char* name, std::int32_t length, bool scroll) {
    if (!engine_ || !name || length <= 0) return false;
    // An anchor inside a table cell is shown by the place of its table in
    // the page: the page's own text holds the last element walked at the
    // top level before the match.
    std::uint32_t topOffset = 0;
    bool found = false;
    {
        cElementWalker walker(engine_.get(), nullptr, cRunIterator::kInline | cRunIterator::kFloating);
        for (; walker.Current(); walker.Next()) {
            if (walker.CurrentDepth() == 0) topOffset = walker.CurrentOffset();
            if (IsNamed(walker.Current(), MakeFourCC("ancr"), name, length)) {
                found = true;
                break;
            }
        }
    }
    if (!found) return false;
    if (!scroll) return true;
    FocusDraw();
    cLongPoint at{};
    std::int32_t lineHeight = 0;
    engine_->OffsetToPoint(topOffset, 0, &at, &lineHeight);
    cFlowView* view = engine_->View();
    cLongRect shown;
    view->Metrics().PortRectToDocument(view->GetViewRect(), &shown);
    const std::int32_t dv = shown.top - at.v;
    if (dv != 0) {
        cLongPoint delta{dv, 0};
        view->ScrollBy(&delta);
        UpdateScrollBars(true);
    }
    return true;
}
