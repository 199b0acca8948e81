/*
 * Loads an element's properties into dialog controls and, on OK, turns the edited ones into a
 * change for the view. OnInitDialog fills the controls and then records their states; the apply
 * methods ask Changed which controls differ from that record, so untouched properties are left
 * alone. For most existing elements the change travels in a change record, which Post hands to the
 * view or frees. The dialogs are made on the heap by CreatePropertiesDialog and delete themselves
 * at the end of Run.
 */
#include "dialogs/element_props_dlg.h"

#include <new>

#include "dialogs/image_props_dlg.h"
#include "elements/form_fields.h"
#include "elements/placeholder_elements.h"
#include "elements/rule_element.h"
#include "engine/flow_engine.h"
#include "resources/dialogs/dialog_ids.h"
#include "toolbox/memory.h"
#include "toolbox/pstring.h"
#include "views/page_view.h"

namespace {

constexpr std::int32_t kSpinMaximum = 32767;

// The record of the kind an element gives for itself, of the class wanted;
// null (the record freed) when it is of another class.
template <class T> T* OwnRecord(cEmbeddedElement* element, FourCC kind) {
    if (!element) return nullptr;
    // The element is asked with an empty record of the wanted kind and answers with one of its
    // own, which the caller of OwnRecord must post or delete.
    cChangeRecord* record = element->GetChangeRecord(cChangeRecord(kind, 0));
    auto* typed = dynamic_cast<T*>(record);
    if (!typed) delete record;
    return typed;
}

template <class T> T* CarriedField(cChangeRecord* record) {
    // The result points into the record and must not be used after the record is freed. A null
    // record, one that carries no field, or a field of another class all give null.
    auto* r = dynamic_cast<cFieldChangeRecord*>(record);
    return r ? dynamic_cast<T*>(r->field) : nullptr;
}

}  // namespace

cElementPropsDlg::cElementPropsDlg(std::uint32_t templateId) : cItemDlg(templateId) {}

// Sets the context and also replaces the template id given to the constructor; Load picks the
// controls to fill by that id.
void cElementPropsDlg::Init(std::uint32_t templateId, PPageView* view, cEmbeddedElement* element,
                            cFlowEngine* engine) {
    SetContext(view, element, engine);
    SetTemplateId(templateId);
}

void cElementPropsDlg::SetContext(PPageView* view, cEmbeddedElement* element, cFlowEngine* engine) {
    // The three pointers are only borrowed and must stay valid while the dialog runs. A null
    // element means that OK makes a new one, where the dialog supports that.
    view_ = view;
    element_ = element;
    engine_ = engine;
}

int cElementPropsDlg::Run() {
    // The result is kept in a local because the object is gone after the delete. The dialog must
    // therefore come from new, and a caller must not touch it once Run returns.
    const int result = cItemDlg::Run();
    delete this;
    return result;
}

void cElementPropsDlg::OnInitDialog() {
    // The order matters: the snapshot comes after loading, or the loaded values would themselves
    // count as edits. While the flag is false, Changed answers true for any control.
    snapshotTaken_ = false;
    Load(TemplateId());
    SetSpinRanges();
    TakeSnapshot();
}

void cElementPropsDlg::OnNotice(std::int32_t id, int notice) {
    // These two boxes act at once when clicked, because each changes the other and the size
    // fields. Other notices are dropped here.
    if (notice == platform::kNoticeClicked && (id == kFieldHiddenItem || id == kFieldPasswordItem))
        OnItem(static_cast<std::uint32_t>(id), this);
}

// ---------------------------------------------------------------- what changed

std::string cElementPropsDlg::StateOf(std::int32_t id) {
    // Puts a control's state into one comparable string: an edit holding 12 gives "t12", a checked
    // box "1", the second combo entry "2". Other kinds, and a missing control, give an empty
    // string, so a label never looks edited.
    platform::Dialog* d = GetItem(static_cast<std::uint32_t>(id));
    if (!d) return std::string();
    switch (d->ItemKind(id)) {
    case DialogItemKind::Edit:
    case DialogItemKind::MultiEdit: return "t" + d->ItemText(id);
    case DialogItemKind::Check:
    case DialogItemKind::Radio: return d->ItemChecked(id) ? "1" : "0";
    case DialogItemKind::Combo: return std::to_string(d->ComboSelection(id));
    default: return std::string();
    }
}

void cElementPropsDlg::TakeSnapshot() {
    opening_.clear();
    if (platform::Dialog* d = Window())
        for (std::int32_t id : d->ItemIds()) opening_[id] = StateOf(id);
    // The parameter grid is kept as pairs, beside the per-control strings, in the dialogs that
    // have one.
    if (cKVListCtrl* grid = ParamGrid()) openingParams_ = grid->Pairs();
    snapshotTaken_ = true;
}

bool cElementPropsDlg::Changed(std::int32_t id) const {
    // A dialog for a new element takes every control.
    if (!element_ || !snapshotTaken_) return true;
    // States are compared, not keystrokes: a width changed from 100 to 50 and back to 100 is
    // unchanged. A control absent from the snapshot counts as changed. The const_cast is needed
    // only because StateOf is not const.
    const auto it = opening_.find(id);
    return it == opening_.end() || it->second != const_cast<cElementPropsDlg*>(this)->StateOf(id);
}

// ---------------------------------------------------------------- loading

void cElementPropsDlg::Load(std::uint32_t templateId) {
    // Several templates share a loader, which then tells the cases apart by the element's class.
    // An id not listed leaves the controls as the template made them.
    switch (templateId) {
    case kLinePropertiesDialog: LoadRule(); break;
    case kSpacerPropertiesDialog: LoadSpacer(); break;
    case kCheckBoxPropertiesDialog:
    case kTextFieldPropertiesDialog:
    case kRadioButtonPropertiesDialog:
    case kListPropertiesDialog:
    case kSubmitButtonPropertiesDialog:
    case kTextAreaPropertiesDialog: LoadFormField(); break;
    case kAnchorPropertiesDialog: LoadAnchor(); break;
    case kFormPropertiesDialog: LoadForm(); break;
    case kNoteDialog:
    case kHtmlTagDialog: LoadTag(); break;
    case kScriptPropertiesDialog: LoadScript(); break;
    case kPluginPropertiesDialog: LoadPlugin(); break;
    default: break;
    }
}

void cElementPropsDlg::LoadRule() {
    auto* rule = dynamic_cast<cRuleElement*>(element_);
    if (!rule) return;
    bool percent = false;
    // GetWidth also fills in percent, so it has to run before the unit is selected.
    SetItemInt(kRuleWidthItem, rule->GetWidth(&percent));
    SetComboSelection(kRuleWidthUnitItem, percent ? 2 : 1);
    SetItemInt(kRuleHeightItem, rule->Size());
    // Entries count from 1: 1 is centre, 2 left, 3 right. ApplyRule maps them back, so both must
    // change together.
    SetComboSelection(kRuleAlignItem, rule->Align() == kRuleLeft ? 2 : rule->Align() == kRuleRight ? 3 : 1);
    SetItemCheck(kRuleShadeItem, rule->IsShaded());
}

void cElementPropsDlg::LoadSpacer() {
    auto* spacer = dynamic_cast<cSpacerElement*>(element_);
    // With no spacer the dialog opens for a new one: horizontal, size 30.
    const bool horizontal = spacer ? spacer->IsHorizontal() : true;
    SetItemCheck(kSpacerHorizontalItem, horizontal);
    SetItemCheck(kSpacerVerticalItem, !horizontal);
    SetItemInt(kSpacerSizeItem, spacer ? spacer->Size() : 30);
}

void cElementPropsDlg::LoadFormField() {
    auto setText = [this](std::int32_t id, const cFieldText& text) {
        SetItemText(static_cast<std::uint32_t>(id), text.Bytes(), text.Length());
    };
    // The element's class decides which controls are filled. With a null element none of the casts
    // succeeds and the template's own values stay.
    if (auto* area = dynamic_cast<cTextAreaElement*>(element_)) {
        setText(kFieldNameItem, area->Name());
        SetItemInt(kAreaHeightItem, area->Rows());
        SetItemInt(kAreaWidthItem, area->Size());
    } else if (auto* input = dynamic_cast<cInputElement*>(element_)) {
        setText(kFieldNameItem, input->Name());
        if (!input->IsHidden()) {
            SetItemInt(kFieldDisplayWidthItem, input->Size());
            // The maximum length is shown only when it is above 0; otherwise the field is left as
            // it is.
            if (input->MaxLength() > 0) SetItemInt(kFieldMaxLengthItem, input->MaxLength());
        } else {
            // As checking Hidden leaves them.
            EnableItem(kFieldDisplayWidthItem, false);
            EnableItem(kFieldMaxLengthItem, false);
        }
        SetItemCheck(kFieldPasswordItem, input->IsPassword());
        SetItemCheck(kFieldHiddenItem, input->IsHidden());
    } else if (auto* select = dynamic_cast<cSelectElement*>(element_)) {
        setText(kFieldNameItem, select->Name());
        SetItemInt(kListVisibleItem, select->Size());
        SetItemCheck(kListMultipleItem, select->IsMultiple());
    } else if (auto* button = dynamic_cast<cButtonElement*>(element_)) {
        setText(kFieldNameItem, button->Name());
    } else if (auto* check = dynamic_cast<cCheckElement*>(element_)) {
        setText(kFieldNameItem, check->Name());
        // An empty value is not written, so the template's text remains in the control.
        if (!check->Value().IsEmpty()) setText(kFieldValueItem, check->Value());
    }
}

// ---------------------------------------------------------------- OK

void cElementPropsDlg::Post(cChangeRecord* record) {
    // Ownership ends here for the caller: the record goes to the view or is deleted, and must not
    // be used after the call. A null record is allowed and does nothing, so results of the apply
    // methods can be passed straight in.
    if (record && view_) view_->ApplyTextStyle(record, engine_, true);
    else delete record;
}

void cElementPropsDlg::OnItem(std::uint32_t id, void*) {
    // Two sorts of id share this switch. A template id means OK: the controls are applied and the
    // dialog ends. A control id, such as a check box or a browse button, acts and leaves the
    // dialog open.
    switch (id) {
    case kLinePropertiesDialog:
        // The dialog ends with OK even when no record could be made; Post then has nothing to
        // send.
        Post(ApplyRule());
        EndOK();
        break;
    case kSpacerPropertiesDialog:
        ApplySpacer();
        EndOK();
        break;
    case kCheckBoxPropertiesDialog:
    case kTextFieldPropertiesDialog:
    case kRadioButtonPropertiesDialog:
    case kListPropertiesDialog:
    case kSubmitButtonPropertiesDialog:
    case kTextAreaPropertiesDialog:
        Post(ApplyFormField(id));
        EndOK();
        break;
    case kFieldHiddenItem:
    case kFieldPasswordItem: ToggleExclusiveChecks(id); break;
    case kAnchorPropertiesDialog:
        ApplyAnchor();
        EndOK();
        break;
    case kFormPropertiesDialog:
        ApplyForm();
        EndOK();
        break;
    case kNoteDialog:
    case kHtmlTagDialog:
        ApplyTag();
        EndOK();
        break;
    case kScriptPropertiesDialog:
        ApplyScript();
        EndOK();
        break;
    case kScriptBrowseItem: BrowseScript(); break;
    case kPluginPropertiesDialog:
        ApplyPlugin();
        EndOK();
        break;
    case kPluginBrowseItem: BrowsePlugin(); break;
    default: break;
    }
}

cChangeRecord* cElementPropsDlg::ApplyRule() {
    auto* record = OwnRecord<cRuleChangeRecord>(element_, kChangeRule);
    // A record without its rule is of no use and is freed; deleting null is harmless.
    if (!record || !record->rule) {
        delete record;
        return nullptr;
    }
    cRuleElement& rule = *record->rule;
    // Width and unit are tested together because SetWidth takes both: changing only the unit must
    // also send the number again. A negative width becomes 0.
    if (Changed(kRuleWidthItem, kRuleWidthUnitItem)) {
        const std::int32_t width = GetItemInt(kRuleWidthItem);
        rule.SetWidth(width < 0 ? 0 : width, GetComboSelection(kRuleWidthUnitItem) == 2);
    }
    if (Changed(kRuleHeightItem)) rule.SetSize(GetItemInt(kRuleHeightItem));
    if (Changed(kRuleAlignItem)) {
        const std::int32_t entry = GetComboSelection(kRuleAlignItem);
        rule.SetAlign(entry == 2 ? kRuleLeft : entry == 3 ? kRuleRight : kRuleCenter);
    }
    if (Changed(kRuleShadeItem)) rule.SetShaded(IsItemChecked(kRuleShadeItem));
    // The record is returned even when no control was changed.
    return record;
}

void cElementPropsDlg::ApplySpacer() {
    // An existing spacer is changed through a record; without an element, the code below inserts a
    // new spacer.
    if (element_) {
        auto* record = OwnRecord<cSpacerChangeRecord>(element_, kChangeSpacer);
        if (!record || !record->spacer) {
            delete record;
            return;
        }
        if (Changed(kSpacerHorizontalItem, kSpacerVerticalItem))
            record->spacer->SetHorizontal(IsItemChecked(kSpacerHorizontalItem));
        if (Changed(kSpacerSizeItem)) record->spacer->SetSize(GetItemInt(kSpacerSizeItem));
        Post(record);
        return;
    }
    // A new spacer needs both the view and the engine. Without them, or when allocation is
    // refused, nothing is inserted.
    if (!view_ || !engine_ || !AllocationAllowed()) return;
    auto* spacer = new (std::nothrow) cSpacerElement(engine_);
    if (!spacer) return;
    // Both values are taken without asking Changed, since a new spacer has no earlier state to
    // keep.
    spacer->SetHorizontal(IsItemChecked(kSpacerHorizontalItem));
    spacer->SetSize(GetItemInt(kSpacerSizeItem));
    // The spacer is handed to the view and not used here again.
    view_->InsertObject(spacer, 0, nullptr, nullptr);
}

cChangeRecord* cElementPropsDlg::ApplyFormField(std::uint32_t templateId) {
    // Returns a record to post, or null when there is nothing to apply. Element kind and template
    // must match as a pair; a mismatch falls through all branches and also gives null.
    if (!element_) return nullptr;
    Str255 name;
    // Gives true when the name was left alone, so only a failed SetName stops the change. The
    // Pascal string has its length in byte 0 and its text from byte 1, which limits a name to 255
    // bytes.
    auto takeName = [&](auto& field) {
        if (!Changed(kFieldNameItem)) return true;
        GetItemPString(kFieldNameItem, name);
        return field.SetName(reinterpret_cast<const char*>(name + 1), name[0]) == kNoErr;
    };
    const FourCC kind = element_->GetKind();
    cChangeRecord* record = nullptr;
    bool ok = true;
    if (kind == kInputKind && templateId == kTextFieldPropertiesDialog) {
        record = OwnRecord<cChangeRecord>(element_, kInputKind);
        if (auto* field = CarriedField<cInputElement>(record)) {
            // The other properties are still set after a failed name, but the record is then freed
            // at the end, so a partly applied change is never posted.
            ok = takeName(*field);
            if (Changed(kFieldDisplayWidthItem)) field->SetSize(GetItemInt(kFieldDisplayWidthItem));
            if (Changed(kFieldMaxLengthItem)) field->SetMaxLength(GetItemInt(kFieldMaxLengthItem));
            if (Changed(kFieldPasswordItem)) field->SetPassword(IsItemChecked(kFieldPasswordItem));
            if (Changed(kFieldHiddenItem)) field->SetHidden(IsItemChecked(kFieldHiddenItem));
        } else {
            ok = false;
        }
    } else if (kind == kTextAreaKind && templateId == kTextAreaPropertiesDialog) {
        record = OwnRecord<cChangeRecord>(element_, kTextAreaKind);
        if (auto* field = CarriedField<cTextAreaElement>(record)) {
            ok = takeName(*field);
            if (Changed(kAreaHeightItem)) field->SetRows(GetItemInt(kAreaHeightItem));
            if (Changed(kAreaWidthItem)) field->SetSize(GetItemInt(kAreaWidthItem));
        } else {
            ok = false;
        }
    } else if (kind == kSelectKind && templateId == kListPropertiesDialog) {
        // A fresh record: the options and the selection stay the element's.
        auto* select = static_cast<cSelectElement*>(element_);
        auto* field = AllocationAllowed() ? new (std::nothrow) cSelectElement(nullptr) : nullptr;
        if (!field) return nullptr;
        auto* fresh = new (std::nothrow) cSelectChangeRecord(field);
        if (!fresh) {
            // No record exists yet to take over the new field, so it has to be released here.
            field->Release();
            return nullptr;
        }
        record = fresh;
        // The record starts with an empty field, so the present name is copied in first; takeName
        // then replaces it only if it was edited.
        ok = field->SetName(select->Name().Bytes(), select->Name().Length()) == kNoErr && takeName(*field);
        std::int32_t size = select->Size();
        bool multiple = select->IsMultiple();
        if (Changed(kListVisibleItem, kListMultipleItem)) {
            size = GetItemInt(kListVisibleItem);
            // A list showing fewer than 2 lines becomes size 1 and cannot be multiple: 1 with
            // Multiple checked gives 1 and false, 4 with it checked gives 4 and true. If neither
            // control was changed, the element's own pair is passed on as it is.
            if (size < 2) size = 1;
            multiple = IsItemChecked(kListMultipleItem) && size != 1;
        }
        field->SetSize(size, multiple);
    } else if (kind == kButtonKind && templateId == kSubmitButtonPropertiesDialog) {
        record = OwnRecord<cChangeRecord>(element_, kButtonKind);
        auto* field = CarriedField<cButtonElement>(record);
        // A null field makes ok false before takeName could use it.
        ok = field && takeName(*field);
    } else if (kind == kCheckKind &&
               (templateId == kCheckBoxPropertiesDialog || templateId == kRadioButtonPropertiesDialog)) {
        record = OwnRecord<cChangeRecord>(element_, kCheckKind);
        auto* field = CarriedField<cCheckElement>(record);
        ok = field && takeName(*field);
        // The value is read only once the name has been accepted.
        if (ok && Changed(kFieldValueItem)) {
            Str255 value;
            GetItemPString(kFieldValueItem, value);
            ok = field->SetValue(reinterpret_cast<const char*>(value + 1), value[0]) == kNoErr;
        }
    }
    // The single exit for failures: the record, possibly null, is freed and the caller gets
    // nothing to post.
    if (!ok) {
        delete record;
        return nullptr;
    }
    return record;
}

void cElementPropsDlg::ToggleExclusiveChecks(std::uint32_t id) {
    // The click has already switched the box, so this is its new state. Unchecking Password
    // matches no branch and changes nothing.
    const bool checked = IsItemChecked(id);
    if (id == kFieldPasswordItem && checked) {
        SetItemCheck(kFieldHiddenItem, false);
        EnableItem(kFieldDisplayWidthItem, true);
        EnableItem(kFieldMaxLengthItem, true);
        // Checking Password writes 25 over whatever width was there, and Changed then sees it as
        // an edit if it differs from the opening text.
        SetItemInt(kFieldDisplayWidthItem, 25);
    } else if (id == kFieldHiddenItem && checked) {
        SetItemCheck(kFieldPasswordItem, false);
        // Cleared as well as disabled, since a hidden field has no visible size. Unchecking Hidden
        // enables both fields again but does not bring their old numbers back.
        SetItemText(kFieldDisplayWidthItem, nullptr, 0);
        SetItemText(kFieldMaxLengthItem, nullptr, 0);
        EnableItem(kFieldDisplayWidthItem, false);
        EnableItem(kFieldMaxLengthItem, false);
    } else if (id == kFieldHiddenItem) {
        EnableItem(kFieldDisplayWidthItem, true);
        EnableItem(kFieldMaxLengthItem, true);
    }
}

// ---------------------------------------------------------------- final classes

namespace {

void SetSpin(cItemDlg& dialog, std::int32_t spin, std::int32_t minimum) {
    // A dialog without this spin control is skipped. The minimum differs by dialog, while the
    // maximum is shared.
    if (platform::Dialog* d = dialog.GetItem(static_cast<std::uint32_t>(spin)))
        d->SetSpinRange(spin, minimum, kSpinMaximum);
}

}  // namespace

cLinePropsDlg::cLinePropsDlg() : cElementPropsDlg(kLinePropertiesDialog) {}
void cLinePropsDlg::SetSpinRanges() {
    // Both spins may go down to 0, which matches ApplyRule turning a negative width into 0.
    SetSpin(*this, kFirstSpinItem, 0);
    SetSpin(*this, kSecondSpinItem, 0);
}

cSpacerPropsDlg::cSpacerPropsDlg() : cElementPropsDlg(kSpacerPropertiesDialog) {}
void cSpacerPropsDlg::SetSpinRanges() { SetSpin(*this, kFirstSpinItem, 0); }

cTextFieldPropsDlg::cTextFieldPropsDlg() : cElementPropsDlg(kTextFieldPropertiesDialog) {}
void cTextFieldPropsDlg::SetSpinRanges() {
    SetSpin(*this, kFirstSpinItem, 0);
    SetSpin(*this, kSecondSpinItem, 0);
}

cListPropsDlg::cListPropsDlg() : cElementPropsDlg(kListPropertiesDialog) {}
// A list shows at least one line, so its spin starts at 1; ApplyFormField also raises lower typed
// numbers to 1.
void cListPropsDlg::SetSpinRanges() { SetSpin(*this, kFirstSpinItem, 1); }

cTextAreaPropsDlg::cTextAreaPropsDlg() : cElementPropsDlg(kTextAreaPropertiesDialog) {}
void cTextAreaPropsDlg::SetSpinRanges() {
    // Both dimensions of a text area start at 1.
    SetSpin(*this, kFirstSpinItem, 1);
    SetSpin(*this, kSecondSpinItem, 1);
}

cSubmitButtonPropsDlg::cSubmitButtonPropsDlg() : cElementPropsDlg(kSubmitButtonPropertiesDialog) {}
cCheckBoxPropsDlg::cCheckBoxPropsDlg() : cElementPropsDlg(kCheckBoxPropertiesDialog) {}
cRadioButtonPropsDlg::cRadioButtonPropsDlg() : cElementPropsDlg(kRadioButtonPropertiesDialog) {}
cNoteDlg::cNoteDlg() : cElementPropsDlg(kNoteDialog) {}
cHtmlTagDlg::cHtmlTagDlg() : cElementPropsDlg(kHtmlTagDialog) {}
cAnchorPropsDlg::cAnchorPropsDlg() : cElementPropsDlg(kAnchorPropertiesDialog) {}
cFormPropsDlg::cFormPropsDlg() : cElementPropsDlg(kFormPropertiesDialog) {}
cJavaScriptPropsDlg::cJavaScriptPropsDlg() : cElementPropsDlg(kScriptPropertiesDialog) {}
void cJavaScriptPropsDlg::OnNotice(std::int32_t id, int notice) {
    // Adds the browse button to the clicks that are acted on; the rest takes the base class's
    // path.
    if (notice == platform::kNoticeClicked && id == kScriptBrowseItem) OnItem(static_cast<std::uint32_t>(id), this);
    else cElementPropsDlg::OnNotice(id, notice);
}

cElementPropsDlg* CreatePropertiesDialog(std::uint32_t templateId) {
    // Null means that allocation was refused or failed, or that the id has no dialog, so callers
    // must check. Otherwise the caller sets the context before Run, as loading reads the element
    // from it, and leaves the deletion to Run.
    if (!AllocationAllowed()) return nullptr;
    switch (templateId) {
    case kLinePropertiesDialog: return new (std::nothrow) cLinePropsDlg;
    case kSpacerPropertiesDialog: return new (std::nothrow) cSpacerPropsDlg;
    case kTextFieldPropertiesDialog: return new (std::nothrow) cTextFieldPropsDlg;
    case kListPropertiesDialog: return new (std::nothrow) cListPropsDlg;
    case kTextAreaPropertiesDialog: return new (std::nothrow) cTextAreaPropsDlg;
    case kSubmitButtonPropertiesDialog: return new (std::nothrow) cSubmitButtonPropsDlg;
    case kCheckBoxPropertiesDialog: return new (std::nothrow) cCheckBoxPropsDlg;
    case kRadioButtonPropertiesDialog: return new (std::nothrow) cRadioButtonPropsDlg;
    case kImagePropertiesDialog: return new (std::nothrow) cImagePropsDlg;
    case kNoteDialog: return new (std::nothrow) cNoteDlg;
    case kHtmlTagDialog: return new (std::nothrow) cHtmlTagDlg;
    case kAnchorPropertiesDialog: return new (std::nothrow) cAnchorPropsDlg;
    case kFormPropertiesDialog: return new (std::nothrow) cFormPropsDlg;
    case kScriptPropertiesDialog: return new (std::nothrow) cJavaScriptPropsDlg;
    case kPluginPropertiesDialog: return new (std::nothrow) cPluginPropsDlg;
    default: return nullptr;
    }
}
