// The form fields of a page. Push buttons, text inputs, text areas and
// select lists show text: each is a flow host whose one nested engine, its
// value engine, holds the field's value (a caption, an input's value, a
// text area's content, or a select list's options, one per line), so the
// value is typed and edited in place. Check boxes and radio buttons are
// plain elements drawn as a small picture.
#pragma once
#include <cstdint>
#include <memory>
#include <new>

#include "elements/field_scroll_bars.h"
#include "elements/flow_host.h"
#include "elements/writable_element.h"
#include "toolbox/dyn_array.h"
#include "toolbox/memory.h"

class cAttrList;
class cInputAttrs;
class cOptionAttrs;
class cSelectAttrs;
class cTextAreaAttrs;

inline constexpr FourCC kInputKind = MakeFourCC("inpt");
inline constexpr FourCC kTextAreaKind = MakeFourCC("area");
inline constexpr FourCC kSelectKind = MakeFourCC("slct");
inline constexpr FourCC kButtonKind = MakeFourCC("butt");
inline constexpr FourCC kCheckKind = MakeFourCC("ctrl");

// TYPE codes of an INPUT (as the INPUT holder reads them).
enum : std::int32_t {
    kFieldText = 0,
    kFieldCheckbox = 16,
    kFieldRadio = 32,
    kFieldSubmit = 96,
    kFieldReset = 112,
    kFieldHidden = 128,
    kFieldPassword = 144,
    kFieldImage = 160,
};

// An owned byte string of any length (names and values are kept whole:
// saved pages hold hidden fields of many kilobytes).
class cFieldText {
  public:
    cFieldText() = default;
    ~cFieldText() { Free(); }
    cFieldText(const cFieldText&) = delete;
    cFieldText& operator=(const cFieldText&) = delete;
    // An empty or null text leaves no string; -108 keeps the old one.
    ResultCode Set(const char* text, std::int32_t length);
    ResultCode CopyFrom(const cFieldText& other) { return Set(other.bytes_, other.length_); }
    void Free();
    const char* Bytes() const { return bytes_; }
    std::int32_t Length() const { return length_; }
    bool IsEmpty() const { return !bytes_; }

  private:
    char* bytes_ = nullptr;
    std::int32_t length_ = 0;
};

class cTextFieldElement : public cFlowHostElement, public cWritableElement {
  public:
    explicit cTextFieldElement(cFlowEngine* owner) : cFlowHostElement(owner) {}

    // Inserts the text at the start of the value (a fresh field's value is
    // empty); -108 when the value engine cannot be made.
    ResultCode SetValueText(const char* text, std::int32_t length);
    // The whole value text: a new size-prefixed block the caller frees;
    // null and 0 for an empty value; -108 when memory runs out.
    ResultCode GetValueText(char** block, std::int32_t* length) const;
    // The value engine, made on first use.
    cFlowEngine* ValueEngine() const;
    // The value engine when it exists (while a copy is being made, none).
    cFlowEngine* ValueEngineIfMade() const { return Nested(); }

    cFlowEngine* GetNestedEngine(std::int32_t index) const override;
    std::int8_t GetNestedBlockKind() const override { return 51; }
    cFlowEngine* CreateNestedEngine() override;
    ResultCode CopyFrom(const cRunObject& other) override;
    void GetContentSize(std::int32_t* height, std::int32_t* width) const override;
    virtual std::int32_t GetFieldFrameWidth() const { return 1; }
    // The bounds less the frame (less the room of scroll bars).
    virtual void GetInnerRect(cShortRect* rect) const;
    // Narrows the value view's rect within the inner rect.
    virtual void AdjustViewRect(cShortRect* /*rect*/) const {}
    virtual cRgbColor GetFieldBackColor() const { return {0xFFFF, 0xFFFF, 0xFFFF}; }
    virtual void FrameField() const;
    // What a kind draws over its frame (a pop-up's arrow).
    virtual void DrawDecoration() const {}
    void DrawContent(RgnHandle region, std::uint32_t flags) override;
    void BoundsChanged(bool boundsChanged, bool visibleChanged, bool flag = false) override;
    // Each step of a drag in the value text (text areas bring their bars
    // in step).
    virtual void TrackStep() {}
    // A press in the value of a selected field goes to the value engine.
    bool Click(cShortPoint point, std::uint16_t modifiers, std::int32_t clickCount,
               cTrackContext* context, std::uint32_t* result) override;
    // One character cell of the field's face.
    void GetCharCell(std::int32_t* height, std::int32_t* width) const;
    // Fits the value view's layout extent to its text (the lines' height,
    // the widest line plus 1); true when that changed.
    virtual bool SyncLineCount();
    // A field whose size follows its text lays its line out again when the
    // text's extent changed.
    bool NestedChanged(cFlowEngine* engine) override;

    const cFieldText& Name() const { return name_; }
    ResultCode SetName(const char* text, std::int32_t length) { return name_.Set(text, length); }

  protected:
    cFieldText name_;
};

// INPUT TYPE=TEXT, PASSWORD and HIDDEN.
class cInputElement : public cTextFieldElement {
  public:
    explicit cInputElement(cFlowEngine* owner = nullptr);
    FourCC GetKind() const override { return kInputKind; }
    cRunObject* Clone() const override;
    ResultCode CopyFrom(const cRunObject& other) override;
    std::int8_t GetNestedBlockKind() const override { return 7; }
    void GetNestedExtent(std::int32_t* height, std::int32_t* width) const override;
    void GetNestedViewOffset(cShortRect* margins) const override { *margins = {2, 2, 2, 2}; }
    std::int32_t GetFieldFrameWidth() const override { return 2; }
    std::uint32_t GetFlags() const override;
    void FrameField() const override;
    bool NestedChanged(cFlowEngine* engine) override;
    // Scrolls the value so that its caret shows.
    void ShowNestedSelection(cFlowEngine* engine) override;
    // In preview, the edit cursor over the field.
    bool AdjustCursor(cShortPoint point, std::uint32_t modifiers, bool entered) override;
    // The height stays; the width goes down to one character.
    void GetMinimumRect(void* state, cShortRect* bounds, cShortRect* smallest) override;
    // Across only, in whole characters.
    bool ResizeBy(void* state, std::int32_t dh, std::int32_t dv) override;
    cChangeRecord* MakeResizeRecord(void*) override { return GetChangeRecord(cChangeRecord(0, 0)); }

    ResultCode ApplyChange(const cChangeRecord& record) override;
    cChangeRecord* GetChangeRecord(const cChangeRecord& kind) override;
    // Changes the size and fits the value view to it.
    void ApplySize(std::int32_t size);

    ResultCode SetFromAttrs(cInputAttrs& attrs);
    // The holder's VALUE is a block of its own (`*valueBlock`) the caller frees.
    ResultCode GetAttrs(cInputAttrs& attrs, char** valueBlock) const;
    void SetSize(std::int32_t size) { size_ = size <= 1 ? 1 : size; }
    void SetMaxLength(std::int32_t length) { maxLength_ = length; }
    void SetPassword(bool password) { password_ = password ? 1 : 0; }
    void SetHidden(bool hidden) { hidden_ = hidden ? 1 : 0; }
    std::int32_t Size() const { return size_; }
    std::int32_t MaxLength() const { return maxLength_; }
    bool IsPassword() const { return password_ != 0; }
    bool IsHidden() const { return hidden_ != 0; }

  protected:
    std::int32_t size_ = 25;
    std::uint8_t password_ = 0;
    std::uint8_t hidden_ = 0;
    std::int32_t maxLength_ = 0;
};

class cTextAreaElement : public cInputElement {
  public:
    explicit cTextAreaElement(cFlowEngine* owner = nullptr);
    FourCC GetKind() const override { return kTextAreaKind; }
    cRunObject* Clone() const override;
    ResultCode CopyFrom(const cRunObject& other) override;
    void GetNestedViewOffset(cShortRect* margins) const override { *margins = {3, 3, 0, 1}; }
    void GetNestedExtent(std::int32_t* height, std::int32_t* width) const override;
    void GetContentSize(std::int32_t* height, std::int32_t* width) const override;
    std::uint32_t GetFlags() const override { return cInputElement::GetFlags() | 0x800; }
    void GetInnerRect(cShortRect* rect) const override;
    void DrawContent(RgnHandle region, std::uint32_t flags) override;
    void BoundsChanged(bool boundsChanged, bool visibleChanged, bool flag = false) override;
    void ShowNestedSelection(cFlowEngine* engine) override;
    // A press on a bar of a selected text area scrolls it.
    bool Click(cShortPoint point, std::uint16_t modifiers, std::int32_t clickCount,
               cTrackContext* context, std::uint32_t* result) override;
    bool AdjustCursor(cShortPoint point, std::uint32_t modifiers, bool entered) override;
    void TrackStep() override { bars_->Sync(false, true); }
    cFieldScrollBars& ScrollBars() { return *bars_; }
    // At least one row high.
    void GetMinimumRect(void* state, cShortRect* bounds, cShortRect* smallest) override;
    // Across in characters, down in whole rows.
    bool ResizeBy(void* state, std::int32_t dh, std::int32_t dv) override;

    ResultCode ApplyChange(const cChangeRecord& record) override;
    cChangeRecord* GetChangeRecord(const cChangeRecord& kind) override;

    ResultCode SetFromAttrs(cTextAreaAttrs& attrs);
    // The holder's text is a new block (the holder's to free).
    ResultCode GetAttrs(cTextAreaAttrs& attrs) const;
    void SetRows(std::int32_t rows) { rows_ = rows <= 1 ? 1 : rows; }
    std::int32_t Rows() const { return rows_; }

  private:
    std::int32_t rows_ = 7;
    std::unique_ptr<cFieldScrollBars> bars_;
};

// The attributes of each option, one entry per option line: an owned
// attribute list or null.
class cOptionList : public cDynArray {
  public:
    cOptionList() : cDynArray(sizeof(cAttrList*), 8) {}
    ~cOptionList() override;
    cAttrList* At(std::int32_t i) const;
    ResultCode Append(cAttrList* list);
    // Deletes every list and empties the array.
    void Clear();
    ResultCode CopyTo(cDynArray& destination) const override;
};

class cSelectElement : public cTextFieldElement {
  public:
    explicit cSelectElement(cFlowEngine* owner = nullptr);
    FourCC GetKind() const override { return kSelectKind; }
    cRunObject* Clone() const override;
    ResultCode CopyFrom(const cRunObject& other) override;
    void GetNestedViewOffset(cShortRect* margins) const override { *margins = {2, 2, 2, 19}; }
    std::int32_t GetFieldFrameWidth() const override { return 2; }
    std::uint32_t GetFlags() const override;
    void FrameField() const override;
    void DrawDecoration() const override;
    void GetContentSize(std::int32_t* height, std::int32_t* width) const override;
    void GetInnerRect(cShortRect* rect) const override;
    void AdjustViewRect(cShortRect* rect) const override {
        rect->top = static_cast<std::int16_t>(rect->top + 2);
        rect->bottom = static_cast<std::int16_t>(rect->bottom - 2);
    }
    void BoundsChanged(bool boundsChanged, bool visibleChanged, bool flag = false) override;
    void SetSelected(bool selected, bool hilited, const cShortRect* clip) override;
    cFieldScrollBars& ScrollBars() { return *bars_; }
    // A selected select shows all its options.
    bool SyncLineCount() override;
    // Selecting or deselecting changes the height: the line is laid out again.
    void GetChangedRegion(bool* relayout, RgnHandle region, const cShortRect* clip) override;
    // A pop-up shows its chosen option at the top.
    void DrawContent(RgnHandle region, std::uint32_t flags) override;
    // In the page, a press in the mark strip of a selected select changes
    // the selection (an undoable "mdif"); elsewhere the option texts are
    // edited. In preview a list selects as a browser's list box does.
    bool Click(cShortPoint point, std::uint16_t modifiers, std::int32_t clickCount,
               cTrackContext* context, std::uint32_t* result) override;
    // Over the mark strip of a selected select, outside preview: its cursor.
    bool AdjustCursor(cShortPoint point, std::uint32_t modifiers, bool entered) override;
    // The mark strip: the 11 pixels left of the right frame.
    bool InMarkStrip(cShortPoint point) const;
    // The option whose line is at the point, -1 for none.
    std::int32_t OptionAtPoint(cShortPoint point) const;
    // After an edit of the option texts: each option's attributes and
    // selection stay with its line (the lines after an edit that added or
    // removed lines move with their entries), then the field is fitted.
    bool NestedChanged(cFlowEngine* engine) override;

    // "mfld" takes what the record carries: a record made fresh (name, size
    // and MULTIPLE only, as the property dialog makes it) keeps the
    // element's own options and selection.
    ResultCode ApplyChange(const cChangeRecord& record) override;
    // "mfld" (or no kind): the state now, options and selection included.
    cChangeRecord* GetChangeRecord(const cChangeRecord& kind) override;

    ResultCode SetFromAttrs(cSelectAttrs& attrs);
    void GetAttrs(cSelectAttrs& attrs) const;
    // MULTIPLE is kept whatever the size: a pop-up may carry several
    // selected options and is saved with them.
    void SetSize(std::int32_t size, bool multiple);
    // An option's text (at most 254 bytes kept) with its OPTION holder.
    ResultCode AddOption(const char* text, std::int32_t length, cOptionAttrs& attrs);
    std::int32_t GetOptionCount() const;
    // Option i's text (a mark ending the line left out), whether it is
    // selected, and its attributes (null past the list's end).
    void GetOption(std::int32_t i, const unsigned char** text, std::int32_t* length,
                   bool* selected, const cAttrList** attrs) const;
    std::int32_t GetSelected(std::int32_t n) const;
    std::int32_t GetShownOption() const;
    // Whether option i is selected; without an index, the element.
    bool IsSelected(std::int32_t i) const;
    using cEmbeddedElement::IsSelected;
    ResultCode SelectOption(std::int32_t i);
    void DeselectOption(std::int32_t i);
    std::int32_t Size() const { return size_; }
    bool IsMultiple() const { return multiple_ != 0; }
    std::int32_t SelectionCount() const { return selection_.Count(); }

  private:
    friend class cSelectChangeRecord;
    std::int32_t size_ = 1;
    std::uint8_t multiple_ = 0;
    cDynArray selection_{sizeof(std::int32_t), 4};
    // Moves the option entries and the selection from the lines of the
    // text last seen to the lines of the text now.
    void FollowLines();
    // The value text the option entries were last matched to.
    void TakeLineSnapshot();

    cOptionList options_;
    std::unique_ptr<cFieldScrollBars> bars_;
    bool added_ = false;
    // Set while the reader adds an option: its entry is already in place.
    bool adding_ = false;
    // Whether the snapshot is the text now: reading leaves it unmade (a copy
    // per option would cost the square of a long list); it is taken when
    // the select is selected for editing.
    bool snapshotValid_ = false;
    cFieldText lineSnapshot_;
};

// INPUT TYPE=SUBMIT and RESET; the caption is the value.
class cButtonElement : public cTextFieldElement {
  public:
    explicit cButtonElement(cFlowEngine* owner = nullptr);
    FourCC GetKind() const override { return kButtonKind; }
    cRunObject* Clone() const override;
    ResultCode CopyFrom(const cRunObject& other) override;
    void GetNestedViewOffset(cShortRect* margins) const override { *margins = {3, 8, 3, 8}; }
    std::int32_t GetFieldFrameWidth() const override { return 2; }
    std::uint32_t GetFlags() const override;
    cRgbColor GetFieldBackColor() const override { return {0xC000, 0xC000, 0xC000}; }
    void FrameField() const override;

    ResultCode ApplyChange(const cChangeRecord& record) override;
    cChangeRecord* GetChangeRecord(const cChangeRecord& kind) override;

    ResultCode SetFromAttrs(cInputAttrs& attrs);
    ResultCode GetAttrs(cInputAttrs& attrs, char** valueBlock) const;
    bool IsSubmit() const { return submit_ != 0; }
    // In the page the caption is edited; in preview a press is followed to
    // its release and does nothing.
    bool Click(cShortPoint point, std::uint16_t modifiers, std::int32_t clickCount,
               cTrackContext* context, std::uint32_t* result) override;

  private:
    std::uint8_t submit_ = 1;
};

// INPUT TYPE=CHECKBOX and RADIO.
class cCheckElement : public cEmbeddedElement, public cWritableElement {
  public:
    explicit cCheckElement(cFlowEngine* owner = nullptr);
    FourCC GetKind() const override { return kCheckKind; }
    cRunObject* Clone() const override;
    ResultCode CopyFrom(const cRunObject& other) override;
    std::uint32_t GetFlags() const override;
    void GetContentSize(std::int32_t* height, std::int32_t* width) const override {
        *height = 13;
        *width = 13;
    }
    void GetFrameInsets(cShortRect* insets) const override { *insets = {2, 2, 2, 2}; }
    // The picture of its kind and state (pressed while a press is on it).
    void DrawContent(RgnHandle region, std::uint32_t flags) override;
    // While active, the whole box takes presses.
    bool IsOverHandle(cShortPoint point, bool flag) override;
    // A single press, in the page as in preview, is followed until its
    // release; released on the box it toggles a check box or sets a radio
    // button ("mdif", "rbst").
    bool Click(cShortPoint point, std::uint16_t modifiers, std::int32_t clickCount,
               cTrackContext* context, std::uint32_t* result) override;
    // Shows the pressed picture or the normal one again.
    void SetPressed(bool pressed);
    // The release on the box: the change and its click result.
    std::uint32_t ReleasedOnBox();

    ResultCode ApplyChange(const cChangeRecord& record) override;
    cChangeRecord* GetChangeRecord(const cChangeRecord& kind) override;

    ResultCode SetFromAttrs(cInputAttrs& attrs);
    void GetAttrs(cInputAttrs& attrs) const;
    ResultCode SetValue(const char* text, std::int32_t length) { return value_.Set(text, length); }
    ResultCode SetName(const char* text, std::int32_t length) { return name_.Set(text, length); }
    void SetChecked(bool checked, bool redraw);
    bool IsRadio() const { return kind_ == 2; }
    bool IsChecked() const { return checked_ != 0; }
    const cFieldText& Name() const { return name_; }
    const cFieldText& Value() const { return value_; }

  private:
    cFieldText name_;
    cFieldText value_;
    std::uint8_t kind_ = 1;
    std::uint8_t checked_ = 0;
    std::uint8_t pressed_ = 0;
};

inline constexpr FourCC kChangeSelect = MakeFourCC("mfld");
// Click results the page view answers: a field changed (one more unsaved
// change), a radio button set (the others of its NAME cleared too).
inline constexpr FourCC kClickFieldChanged = MakeFourCC("mdif");
inline constexpr FourCC kClickRadioSet = MakeFourCC("rbst");

// The change records of the fields ("inpt", "area", "butt", "ctrl", "mfld"):
// each carries a field made without owner with the new values (for "inpt"
// and "area" without the value text), released with the record.
class cFieldChangeRecord : public cByteChangeRecord {
  public:
    cFieldChangeRecord(FourCC kind, cEmbeddedElement* field)
        : cByteChangeRecord(kind, 0), field(field) {}
    ~cFieldChangeRecord() override {
        if (field) field->Release();
    }
    cFieldChangeRecord(const cFieldChangeRecord&) = delete;
    cFieldChangeRecord& operator=(const cFieldChangeRecord&) = delete;
    cEmbeddedElement* field;
};

// "mfld": a select carrying name, size and MULTIPLE; the selection and the
// option list only when the record was made from an element (null in a
// record made fresh).
class cSelectChangeRecord : public cFieldChangeRecord {
  public:
    explicit cSelectChangeRecord(cSelectElement* select)
        : cFieldChangeRecord(kChangeSelect, select) {}
    ~cSelectChangeRecord() override {
        delete selection;
        delete options;
    }
    cSelectElement* Select() const { return static_cast<cSelectElement*>(field); }
    // Copies the element's selection and options into the record.
    ResultCode TakeStateOf(const cSelectElement& select);
    cDynArray* selection = nullptr;
    cOptionList* options = nullptr;
};

// A copy of a field without owner, or null when memory runs out.
template <class T> cRunObject* CloneOf(const T& self) {
    if (!AllocationAllowed()) return nullptr;
    auto* copy = new (std::nothrow) T(nullptr);
    if (!copy) return nullptr;
    if (copy->CopyFrom(self) != kNoErr) {
        copy->Release();
        return nullptr;
    }
    return copy;
}

// The field an INPUT of the TYPE code makes (none for TYPE=IMAGE or a
// TYPE the program does not model); null when memory runs out.
cEmbeddedElement* MakeInputField(cInputAttrs& attrs, cFlowEngine* owner, ResultCode* result);
