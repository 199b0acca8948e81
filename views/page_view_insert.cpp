// The Insert commands of a page view: files chosen in a file dialog (or
// dropped) become elements or text at the caret, form fields come with a
// fresh NAME, and radio buttons of one group clear each other.
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "elements/applet_element.h"
#include "elements/element_walker.h"
#include "elements/flow_host.h"
#include "elements/form_fields.h"
#include "elements/image_element.h"
#include "elements/movie_element.h"
#include "elements/picture_cache.h"
#include "elements/placeholder_elements.h"
#include "elements/plugin_element.h"
#include "elements/rule_element.h"
#include "elements/tag_holders.h"
#include "engine/flavor_stream.h"
#include "engine/flow_engine.h"
#include "engine/paragraph_tree.h"
#include "engine/run_table.h"
#include "engine/text_buffer.h"
#include "toolbox/ascii.h"
#include "toolbox/error_report.h"
#include "toolbox/file_chooser.h"
#include "toolbox/file_io.h"
#include "toolbox/file_types.h"
#include "toolbox/link_ref.h"
#include "toolbox/memory.h"
#include "views/page_view.h"

namespace {

constexpr std::uint32_t kInsertRuleCommand = 25800;
constexpr std::uint32_t kInsertImageCommand = 25801;
constexpr std::uint32_t kInsertPluginCommand = 25804;
constexpr std::uint32_t kInsertMovieCommand = 25805;
constexpr std::uint32_t kInsertAppletCommand = 25806;
constexpr std::uint32_t kInsertScriptCommand = 25807;
constexpr std::uint32_t kInsertImageSubmitCommand = 25815;
// The ACTION of a page's default form until it takes the page's own.
constexpr int kDefaultFormActionString = 26916;

// Rows of the file type table: ".js", ".class", ".zip".
constexpr std::int32_t kScriptTypeIndex = 10;
constexpr std::int32_t kClassTypeIndex = 11;
constexpr std::int32_t kArchiveTypeIndex = 12;

// Field names and texts: the NAME bases and the option and value texts.
constexpr int kFieldNameStrings = 26900;   // + 0 Field ... + 6 Radio
constexpr int kFieldValueStrings = 26910;  // + 0..2 the options, + 3 Submit, + 4 Reset

// A file's bytes as plain page text: every line end (CR LF, CR, LF) one
// line break, the other control bytes but TAB dropped, since the engine
// reads a control byte as structure.
std::vector<char> PlainText(const char* bytes, std::size_t count) {
    std::vector<char> text;
    text.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == '\r') {
            if (i + 1 < count && bytes[i + 1] == '\n') ++i;
            text.push_back(static_cast<char>(kMarkLineBreak));
        } else if (c == '\n') {
            text.push_back(static_cast<char>(kMarkLineBreak));
        } else if (c >= 32 || c == '\t') {
            text.push_back(static_cast<char>(c));
        }
    }
    return text;
}

// The element a file makes; null with -108 when memory runs out, or with
// the picture's failure.
cEmbeddedElement* ElementForFile(cLinkRef& link, FourCC type, std::int32_t index, cFlowEngine* owner,
                                 ResultCode* result) {
    *result = kNoErr;
    if (!AllocationAllowed()) {
        *result = kMemFullErr;
        return nullptr;
    }
    cEmbeddedElement* element = nullptr;
    if (IsPictureFileType(type)) {
        cPictureRef* picture = nullptr;
        if (const ResultCode r = AcquirePicture(&link, &picture); r != kNoErr) {
            *result = r;
            return nullptr;
        }
        // The cache keeps a record even for a file it could not decode:
        // such a file is no picture to insert.
        if (!picture->GetImage()) {
            picture->Release();
            *result = kImageDecodeErr;
            return nullptr;
        }
        element = new (std::nothrow) cImageElement(owner, picture);
        if (!element) picture->Release();
    } else if (type == kMovieFileType) {
        element = NewMovieElement(owner, &link);
    } else if (index == kScriptTypeIndex) {
        element = new (std::nothrow) cScriptElement(owner, &link);
    } else if (index == kClassTypeIndex || index == kArchiveTypeIndex) {
        element = new (std::nothrow) cAppletPreviewElement(owner, &link);
    } else {
        element = new (std::nothrow) cPluginElement(owner, &link);
    }
    if (!element) *result = kMemFullErr;
    return element;
}

bool SameNameIgnoringCase(const cFieldText& a, const cFieldText& b) {
    if (a.Length() != b.Length() || a.IsEmpty()) return false;
    for (std::int32_t i = 0; i < a.Length(); ++i)
        if (ToAsciiLower(static_cast<unsigned char>(a.Bytes()[i])) !=
            ToAsciiLower(static_cast<unsigned char>(b.Bytes()[i])))
            return false;
    return true;
}

// Where a position lies in the page: from the page engine inwards, per
// level the offset and (for the levels inside a host) the nested engine's
// index, so that two positions compare in document order.
using cPlace = std::vector<std::pair<std::uint32_t, std::int32_t>>;

cPlace PlaceOf(cFlowEngine* engine, std::uint32_t offset) {
    cPlace place;
    std::int32_t index = 0;
    for (cFlowEngine* e = engine; e;) {
        auto* host = dynamic_cast<cFlowHostElement*>(e->HostElement());
        cFlowEngine* owner = host ? host->GetOwner() : nullptr;
        place.insert(place.begin(), {offset, index});
        if (!owner) break;
        index = 0;
        for (std::int32_t i = 0; i < host->GetNestedEngineCount(); ++i)
            if (host->GetNestedEngine(i) == e) index = i;
        const std::int32_t at = owner->Runs().OffsetOfObject(host);
        if (at < 0) break;
        offset = static_cast<std::uint32_t>(at);
        e = owner;
    }
    return place;
}

// Whether the element at `element` comes before the caret at `caret`: a
// host comes before the text inside it, an element at the caret's own
// offset after it.
bool ComesBefore(const cPlace& element, const cPlace& caret) {
    for (std::size_t level = 0; level < element.size() && level < caret.size(); ++level) {
        if (level > 0 && element[level].second != caret[level].second)
            return element[level].second < caret[level].second;
        if (element[level].first != caret[level].first) return element[level].first < caret[level].first;
        if (level + 1 == caret.size()) return false;
        if (level + 1 == element.size()) return true;
    }
    return false;
}

}  // namespace

bool PPageView::IsInsertCommand(std::uint32_t id) {
    return id == kInsertRuleCommand || id == kInsertImageCommand || (id >= 25804 && id <= 25816);
}

ResultCode PPageView::InsertFileAt(const unsigned char* path, std::uint32_t command, cFlowEngine* engine,
                                   const cTextRange* range) {
    if (!path || path[0] == 0) return kParamErr;
    cFlowEngine* target = engine ? engine : GetEditContext();
    if (!target) return kParamErr;
    FourCC type = 0;
    std::int32_t index = -1;
    if (command != kInsertPluginCommand) {
        bool regular = false;
        std::int64_t size = 0;
        if (const ResultCode r = FileStatus(path, &regular, &size); r != kNoErr) return r;
        if (!regular) return kFileNotFoundErr;
        type = FileTypeFromName(kUnknownFileType, path, &index);
        if (type == kTextFileType && index != kScriptTypeIndex) {
            // The whole file is read at once: one the memory cannot hold is
            // refused before any of it is read.
            if (size > 0x3FFFFF00 || !HasFreeMemory(static_cast<std::int32_t>(size) * 2)) return kMemFullErr;
            char* block = nullptr;
            if (const ResultCode r = ReadWholeFile(path, &block); r != kNoErr) return r;
            const std::vector<char> text = PlainText(block, static_cast<std::size_t>(SizedBlockSize(block)) - 1);
            FreeSizedBlock(block);
            cDataRef bytes;
            bytes.SetBuffer(text.data(), static_cast<std::int32_t>(text.size()));
            const cInsertSpec spec(bytes, nullptr, nullptr);
            const cTextRange where = range ? *range : target->Selection().Range();
            if (engine) return target->Replace(where, spec);
            ReplaceRange(where, spec);
            return kNoErr;
        }
    }
    cLinkRef link;
    if (const ResultCode r = link.SetFromPath(path, nullptr, 0); r != kNoErr) return r;
    ResultCode r = kNoErr;
    cEmbeddedElement* element = ElementForFile(link, type, index, target, &r);
    if (!element) return r;
    if (command == kInsertImageSubmitCommand)
        if (auto* image = dynamic_cast<cImageElement*>(element)) image->SetFormImage(true);
    return PlaceObject(element, command, engine, range);
}

void PPageView::InsertFormField(std::uint32_t command) {
    cFlowEngine* context = GetEditContext();
    if (!context) return;
    if (!AllocationAllowed()) {
        ReportError(kMemFullErr);
        return;
    }
    Str255 base;
    Str255 name;
    auto loadName = [&](int offset, FourCC kind) {
        LoadStringP(base, kFieldNameStrings, offset);
        std::memcpy(name, base, static_cast<std::size_t>(base[0]) + 1);
        MakeUniqueName(name, kind);
    };
    const char* nameBytes = reinterpret_cast<const char*>(name + 1);
    cEmbeddedElement* element = nullptr;
    ResultCode r = kNoErr;
    switch (command) {
    case 25808:
    case 25809: {
        loadName(command == 25808 ? 5 : 6, kCheckKind);
        cInputAttrs attrs(nullptr, false);
        attrs.fieldType = command == 25808 ? kFieldCheckbox : kFieldRadio;
        attrs.name.Set(nameBytes, name[0]);
        attrs.value.Set(reinterpret_cast<const char*>(base + 1), base[0]);
        auto* check = new (std::nothrow) cCheckElement(context);
        if (check) r = check->SetFromAttrs(attrs);
        element = check;
        break;
    }
    case 25810: {
        loadName(0, kInputKind);
        cInputAttrs attrs(nullptr, false);
        attrs.name.Set(nameBytes, name[0]);
        auto* input = new (std::nothrow) cInputElement(context);
        if (input) r = input->SetFromAttrs(attrs);
        element = input;
        break;
    }
    case 25811: {
        loadName(2, kTextAreaKind);
        cTextAreaAttrs attrs(nullptr, false);
        attrs.name.Set(nameBytes, name[0]);
        auto* area = new (std::nothrow) cTextAreaElement(context);
        if (area) r = area->SetFromAttrs(attrs);
        element = area;
        break;
    }
    case 25812:
    case 25813: {
        loadName(1, kSelectKind);
        cSelectAttrs attrs(nullptr, false);
        attrs.name.Set(nameBytes, name[0]);
        attrs.size = command == 25812 ? 1 : 3;
        auto* select = new (std::nothrow) cSelectElement(context);
        if (select) r = select->SetFromAttrs(attrs);
        for (int i = 0; select && r == kNoErr && i < 3; ++i) {
            Str255 text;
            LoadStringP(text, kFieldValueStrings, i);
            cOptionAttrs option(nullptr, false);
            option.selected = i == 0 ? 1 : 0;
            r = select->AddOption(reinterpret_cast<const char*>(text + 1), text[0], option);
        }
        element = select;
        break;
    }
    case 25814:
    case 25816: {
        const bool submit = command == 25814;
        loadName(submit ? 3 : 4, kButtonKind);
        Str255 caption;
        LoadStringP(caption, kFieldValueStrings, submit ? 3 : 4);
        cInputAttrs attrs(nullptr, false);
        attrs.fieldType = submit ? kFieldSubmit : kFieldReset;
        attrs.name.Set(nameBytes, name[0]);
        attrs.value.Set(reinterpret_cast<const char*>(caption + 1), caption[0]);
        auto* button = new (std::nothrow) cButtonElement(context);
        if (button) r = button->SetFromAttrs(attrs);
        element = button;
        break;
    }
    default: return;
    }
    if (!element) r = kMemFullErr;
    if (r != kNoErr) {
        if (element) element->Release();
        ReportError(r);
        return;
    }
    InsertObject(element, 0, nullptr, nullptr);
}

bool PPageView::DoInsertCommand(std::uint32_t id) {
    if (!IsInsertCommand(id)) return false;
    cFlowEngine* context = GetEditContext();
    if (!context || IsReadOnly()) return true;
    if (id == kInsertRuleCommand) {
        auto* rule = AllocationAllowed() ? new (std::nothrow) cRuleElement(context) : nullptr;
        if (!rule) ReportError(kMemFullErr);
        else InsertObject(rule, 0, nullptr, nullptr);
        return true;
    }
    bool (*chooser)(cChooserReply*) = nullptr;
    switch (id) {
    case kInsertImageCommand:
    case kInsertImageSubmitCommand: chooser = ChooseImageFile; break;
    case kInsertPluginCommand: chooser = ChooseAnyFile; break;
    case kInsertMovieCommand: chooser = ChooseMovieFile; break;
    case kInsertAppletCommand: chooser = ChooseAppletFile; break;
    case kInsertScriptCommand: chooser = ChooseScriptFile; break;
    default: InsertFormField(id); return true;
    }
    cChooserReply reply;
    if (!chooser(&reply) || !reply.chosen) return true;
    if (const ResultCode r = InsertFileAt(reply.path, id, nullptr, nullptr); r != kNoErr) ReportError(r);
    return true;
}

void PPageView::ClearOtherRadios(const cCheckElement* clicked) {
    if (!engine_ || !clicked || !clicked->IsRadio()) return;
    // A radio group is the radio buttons of one NAME within one form; a
    // field belongs to the form marker last met before it, or to the
    // default form (null here) when none came before.
    struct cRadio {
        cCheckElement* radio;
        const cRunObject* form;
    };
    std::vector<cRadio> radios;
    const cRunObject* form = nullptr;
    const cRunObject* clickedForm = nullptr;
    cElementWalker walker(engine_.get(), nullptr, cRunIterator::kInline | cRunIterator::kFloating);
    for (; walker.Current(); walker.Next()) {
        cRunObject* object = walker.Current();
        if (object->GetKind() == kFormMarkKind) {
            form = object;
            continue;
        }
        if (object == clicked) clickedForm = form;
        auto* check = object->GetKind() == kCheckKind ? dynamic_cast<cCheckElement*>(object) : nullptr;
        if (check && check != clicked && check->IsRadio() && SameNameIgnoringCase(check->Name(), clicked->Name()))
            radios.push_back({check, form});
    }
    for (const cRadio& each : radios)
        if (each.form == clickedForm) each.radio->SetChecked(false, true);
}

cCheckElement* PPageView::RadioAtPoint(cShortPoint point) const {
    if (!engine_) return nullptr;
    cElementWalker walker(engine_.get(), nullptr, cRunIterator::kInline | cRunIterator::kFloating);
    for (; walker.Current(); walker.Next()) {
        auto* check = walker.Current()->GetKind() == kCheckKind ? dynamic_cast<cCheckElement*>(walker.Current()) : nullptr;
        if (!check || !check->IsRadio() || !check->IsChecked()) continue;
        const cShortRect b = check->GetBounds();
        if (point.v >= b.top && point.v < b.bottom && point.h >= b.left && point.h < b.right) return check;
    }
    return nullptr;
}

cEmbeddedElement* PPageView::GetDefaultFormIfUsed() const {
    if (!engine_ || !defaultForm_) return nullptr;
    // Taken from the top of the text, it is the page's FORM even when no
    // field (or a marker inserted since) follows it: dropping it would lose
    // the form's attributes at the next save.
    if (formTaken_) return defaultForm_;
    if (!fieldInserted_) return nullptr;
    cElementWalker walker(engine_.get(), nullptr, cRunIterator::kInline | cRunIterator::kFloating);
    for (; walker.Current(); walker.Next()) {
        cRunObject* object = walker.Current();
        if (object->GetKind() == kFormMarkKind) return nullptr;
        if (object->GetFlags() & kRunFormField) return defaultForm_;
    }
    return nullptr;
}

void PPageView::ResetDefaultForm() {
    formTaken_ = false;
    fieldInserted_ = false;
    auto* form = AllocationAllowed() ? new (std::nothrow) cFormElement(nullptr) : nullptr;
    Str255 action;
    LoadStringP(action, kDefaultFormActionString, 0);
    if (!form || form->SetAction(reinterpret_cast<const char*>(action + 1), action[0]) != kNoErr) {
        if (form) form->Release();
        return;
    }
    if (defaultForm_) defaultForm_->Release();
    defaultForm_ = form;
}

void PPageView::TakeLeadingFormMark(cFlowEngine* engine, std::uint32_t offset) {
    // Only a FORM that opens the page's own text is written back where it
    // stood when it goes before the body: one further in, or in a table
    // cell, would take what comes before it into the form.
    if (!engine || engine != engine_.get() || offset != 0 || !defaultForm_) return;
    std::uint32_t remaining = 0;
    cRunObject* run = engine->Runs().RunAt(offset, false, &remaining);
    if (!run || run->GetKind() != kFormMarkKind) return;
    cBlockEntry block{};
    cBlockPath path{};
    bool atStart = false;
    // In PRE the line end after the marker is a line of the text.
    if (!engine->Tree().FindBlock(offset, false, &block, &path, &atStart) || block.kind == kBlockPreformatted) return;
    auto* form = static_cast<cEmbeddedElement*>(run->Clone());
    if (!form) return;
    form->SetOwner(nullptr);
    std::uint32_t end = offset + 1;
    if (end < engine->Text().Length()) {
        const unsigned char next = engine->Text().ByteAt(end);
        if (next == kMarkLineBreak || (next >= 0x15 && next <= 0x19)) ++end;
    }
    cFlowView* view = engine->View();
    view->SuspendUpdates();
    engine->SetActiveObject(nullptr);
    const ResultCode r = engine->Replace(cTextRange(offset, end), cInsertSpec());
    if (r == kNoErr) engine->SetSelection(cTextRange(0, 0), true);
    view->ResumeUpdates();
    if (r != kNoErr) {
        // The marker stays in the text, where it is written as it was.
        form->Release();
        return;
    }
    if (defaultForm_) defaultForm_->Release();
    defaultForm_ = form;
    formTaken_ = true;
}

ResultCode PPageView::CopyWithOpeningForm(cFlowEngine* engine, const cTextRange& given,
                                          std::unique_ptr<cFlowEngine>* copy) {
    copy->reset();
    cTextRange range = given;
    range.Order();
    if (!formTaken_ || !defaultForm_ || !engine || engine != engine_.get() || range.start.offset != 0 ||
        range.end.offset == 0)
        return kNoErr;
    // One element picked up alone (a picture at the top) goes alone.
    if (engine->SelectedObject(&range)) return kNoErr;
    std::unique_ptr<cFlowEngine> made = NewEngine();
    auto* marker = made ? static_cast<cEmbeddedElement*>(defaultForm_->Clone()) : nullptr;
    if (!marker) return kMemFullErr;
    marker->SetOwner(made.get());
    ResultCode r = kNoErr;
    {
        // The one-object source takes the marker's reference.
        cRunsWriter one(marker);
        r = made->Replace(cTextRange(0, 0), cInsertSpec(&one));
    }
    if (r == kNoErr) {
        cRangeFlavorSource flavors(engine, range.start.offset, range.end.offset - range.start.offset);
        const std::uint32_t at = made->Text().Length();
        cTextRange end(at, at);
        end.start.side = 0;
        end.end.side = 1;
        r = made->Replace(end, cInsertSpec(&flavors));
    }
    if (r != kNoErr) return r;
    made->SetSelection(cTextRange(0, made->Text().Length()), false);
    *copy = std::move(made);
    return kNoErr;
}

cEmbeddedElement* PPageView::FindFormAtCaret() const {
    if (!engine_) return nullptr;
    cFlowEngine* context = GetEditContext();
    if (!context) context = engine_.get();
    cTextRange selection = context->Selection().Range();
    selection.Order();
    const cPlace caret = PlaceOf(context, selection.start.offset);
    cEmbeddedElement* found = defaultForm_;
    cElementWalker walker(engine_.get(), nullptr, cRunIterator::kInline | cRunIterator::kFloating);
    for (; walker.Current(); walker.Next()) {
        cRunObject* object = walker.Current();
        if (object->GetKind() != kFormMarkKind) continue;
        if (!ComesBefore(PlaceOf(walker.CurrentEngine(nullptr), walker.CurrentOffset()), caret)) break;
        found = dynamic_cast<cEmbeddedElement*>(object);
    }
    return found;
}
