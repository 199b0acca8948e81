// The page view's side of the property dialogs: what the selection is, the
// commands that open a dialog, and inserting a made element at the caret.
#include <algorithm>
#include <new>

#include "app/page_file.h"
#include "dialogs/properties_manager.h"
#include "engine/embedded_element.h"
#include "engine/flavor_stream.h"
#include "engine/flow_engine.h"
#include "elements/placeholder_elements.h"
#include "elements/table_element.h"
#include "html/html_writer.h"
#include "toolbox/error_report.h"
#include "toolbox/memory.h"
#include "toolbox/pstring.h"
#include "toolbox/stream.h"
#include "views/page_view.h"

cEmbeddedElement* PPageView::GetCurrentContainer(cFlowEngine** engine) const {
    if (engine) *engine = nullptr;
    cFlowEngine* context = GetEditContext();
    cEmbeddedElement* element = context ? context->SelectedObject() : nullptr;
    if (element) {
        if (engine) *engine = context;
        return element;
    }
    // The caret in a cell (or cells selected) with nothing selected: the table.
    cTableElement* table = GetTableContainer();
    if (table && engine) *engine = table->GetOwner();
    return table;
}

void PPageView::InsertObject(cEmbeddedElement* element, std::uint32_t command, cFlowEngine* engine,
                             const cTextRange* range) {
    if (const ResultCode r = PlaceObject(element, command, engine, range); r != kNoErr) ReportError(r);
}

ResultCode PPageView::PlaceObject(cEmbeddedElement* element, std::uint32_t command, cFlowEngine* engine,
                                  const cTextRange* range) {
    static_cast<void>(command);  // an image submit button is marked by its maker
    if (!element) return kNoErr;
    cFlowEngine* target = engine ? engine : GetEditContext();
    if (!target) {
        element->Release();
        return kNoErr;
    }
    if ((element->GetFlags() & kRunInvisibleMarker) && !showInvisibles_) {
        showInvisibles_ = true;
        SetInvisiblesShown(!preview_);
        Relayout(true, false);
    }
    const cTextRange where = range ? *range : target->Selection().Range();
    ResultCode r = kNoErr;
    // A field put where no form marker comes before it needs a FORM
    // around it when the page is written.
    // The other page views of the file get the field replayed, and whichever
    // of them is saved writes the FORM too.
    if (!IsSourceView() && (element->GetFlags() & kRunFormField)) {
        fieldInserted_ = true;
        if (pageFile_)
            for (std::int32_t i = 0; PPageView* other = pageFile_->ViewAt(i); ++i)
                if (!other->IsSourceView()) other->fieldInserted_ = true;
    }
    if (IsSourceView()) {
        cMemoryStream text(256);
        {
            cHtmlWriter writer(target, &text, true, 0);
            if (pageFile_) {
                Str255 path;
                PStringAssignBytes(path, pageFile_->GetPath().data(),
                                   static_cast<std::int32_t>(std::min<std::size_t>(pageFile_->GetPath().size(), 255)));
                writer.SetDocumentPath(path);
            }
            r = writer.WriteElement(element, false);
            if (r == kNoErr) r = writer.Flush();
        }
        element->Release();
        if (r == kNoErr) {
            cDataRef bytes;
            bytes.SetBuffer(text.Bytes().At(0), text.Bytes().Count());
            const cInsertSpec spec(bytes, nullptr, nullptr);
            if (engine) r = target->Replace(where, spec);
            else ReplaceRange(where, spec);
        }
    } else {
        // The one-object source takes the element's reference.
        cRunsWriter source(element);
        const cInsertSpec spec(&source);
        if (engine) r = target->Replace(where, spec);
        else ReplaceRange(where, spec);
    }
    return r;
}

bool PPageView::PropertiesCommandEnabled(std::uint32_t id) const {
    if (id == kInsertSpacerCommand || id == kInsertAnchorCommand || id == kInsertHtmlTagCommand ||
        id == kInsertExtraFormCommand || id == kInsertTableCommand)
        return !IsReadOnly() && GetEditContext() != nullptr;
    if (id == kObjectPropertiesCommand) return !IsReadOnly() && GetCurrentContainer(nullptr) != nullptr;
    return false;
}

bool PPageView::DoPropertiesCommand(std::uint32_t id) {
    FourCC insertKind = 0;
    switch (id) {
    case kInsertSpacerCommand: insertKind = kSpacerKind; break;
    case kInsertAnchorCommand: insertKind = kAnchorIconKind; break;
    case kInsertTableCommand: insertKind = kTableKind; break;
    case kInsertHtmlTagCommand: insertKind = kHtmlIconKind; break;
    case kInsertExtraFormCommand: insertKind = kFormMarkKind; break;
    case kObjectPropertiesCommand: break;
    default: return false;
    }
    cPropertiesManager* manager = GetPropertiesManager();
    if (!manager || IsReadOnly()) return true;
    if (insertKind) manager->RunInsertDialog(this, insertKind);
    else manager->ShowSelectionProperties(this);
    return true;
}

void PPageView::SelectionChanged(bool deferred) {
    PCommonView::SelectionChanged(deferred);
    if (deferred) return;
    cPropertiesManager* manager = GetPropertiesManager();
    if (manager && manager->CurrentView() == this) manager->RefreshPanes();
}
