// Test equipment: engines filled through the engine's own operations (text
// with styles and links, block formats, elements), elements that answer the
// writer's questions from plain fields, and writing a page to a string.
// Shared by the writer's tests and benchmarks until the reader lands.
#pragma once
#include <cstring>
#include <functional>
#include <string>

#include "elements/image_map.h"
#include "elements/tag_holders.h"
#include "elements/writable_element.h"
#include "engine/embedded_element.h"
#include "engine/flavor_stream.h"
#include "engine/flow_engine.h"
#include "html/html_writer.h"
#include "toolbox/link_ref.h"
#include "toolbox/stream.h"

namespace page_test {

// An element of any kind; the holder is filled by a function of the test.
class cFakeElement : public cEmbeddedElement, public cWritableElement {
  public:
    explicit cFakeElement(const char* kind, std::uint32_t flags = 0) : kind_(KindOf(kind)) {
        flags_ = flags;
    }
    // Packs the first four characters with the first in the highest byte: "rule" gives 0x72756C65.
    // The casts keep a character above 127 from spreading its sign bit over the others. The text
    // must have at least four characters.
    static FourCC KindOf(const char* k) {
        return (FourCC(static_cast<unsigned char>(k[0])) << 24) |
               (FourCC(static_cast<unsigned char>(k[1])) << 16) |
               (FourCC(static_cast<unsigned char>(k[2])) << 8) | FourCC(static_cast<unsigned char>(k[3]));
    }
    FourCC GetKind() const override { return kind_; }
    std::uint32_t GetFlags() const override { return cEmbeddedElement::GetFlags() | flags_; }
    // The kind given here is overwritten at once. Fields are copied one by one, so a new field
    // must be added here too, or copies of the element lose it.
    cRunObject* Clone() const override {
        auto* copy = new cFakeElement("xxxx");
        copy->kind_ = kind_;
        copy->flags_ = flags_;
        copy->fill = fill;
        copy->text = text;
        copy->name = name;
        copy->hasName = hasName;
        copy->comment = comment;
        copy->input = input;
        copy->picture = picture;
        static_cast<void>(copy->link_.CopyFrom(&link_));
        static_cast<void>(copy->source_.CopyFrom(&source_));
        static_cast<void>(copy->CopyFrom(*this));
        return copy;
    }
    // Layout gets constant sizes, because the writer's output does not depend on widths.
    void MeasureWidth(float* width, const unsigned char*, std::int32_t) override { *width = 10; }
    void Draw(const unsigned char*, std::int32_t, float, const cDrawContext*, cShortPoint,
              std::int16_t) override {}
    void PositionAtX(const unsigned char*, std::int32_t, float, cTextPos* position) override {
        *position = {0, 0};
    }
    void XOfOffset(float* x, const unsigned char*, std::int32_t) override { *x = 10; }
    int BreakLine(const unsigned char*, std::int32_t, std::int32_t, float*, bool,
                  std::int32_t* count) override {
        *count = 1;
        return 2;
    }
    // Answers null while no URL is set, so a link that has only a target counts as no link.
    const cLinkRef* GetLink() const override { return link_.URL() ? &link_ : nullptr; }
    ResultCode SetLink(const cLinkRef* link) override { return link_.CopyFrom(link); }

    // Without a fill function the holder keeps the values the writer gave it.
    void GetAttrs(cTagAttrs* holder) const override {
        if (fill) fill(holder);
    }
    const char* GetText(std::int32_t* length) const override {
        *length = static_cast<std::int32_t>(text.size());
        // Points into the member string, so the pointer holds only until the text changes.
        return text.empty() ? nullptr : text.data();
    }
    bool IsComment() const override { return comment; }
    const char* GetName(std::int32_t* length) const override {
        *length = static_cast<std::int32_t>(name.size());
        // An empty name and a missing one are different answers: after SetName("") this is a valid
        // pointer with length 0, without SetName it is null.
        return hasName ? name.data() : nullptr;
    }
    // The action, source and picture URL all come from source_, so SetUrl serves forms, scripts
    // and images alike.
    const cLinkRef* GetAction() const override { return source_.URL() ? &source_ : nullptr; }
    const cLinkRef* GetSource() const override { return source_.URL() ? &source_ : nullptr; }
    bool IsInputImage() const override { return input; }
    const cLinkRef* GetPictureUrl() const override { return source_.URL() ? &source_ : nullptr; }
    cWritablePicture* GetPicture() const override { return picture; }

    void SetUrl(const char* url) { static_cast<void>(source_.SetURL(url, static_cast<std::int32_t>(strlen(url)))); }
    void SetLinkUrl(const char* url) { static_cast<void>(link_.SetURL(url, static_cast<std::int32_t>(strlen(url)))); }
    void AddExtra(const char* attrName, const char* value) {
        auto* list = new cAttrList;
        // The argument is the destination: the old entries are copied into the new list. This must
        // precede SetExtraAttrs, which replaces the old list, and it keeps the attributes in the
        // order they were added.
        if (const cAttrList* old = ExtraAttrs()) static_cast<void>(old->CopyFrom(*list));
        static_cast<void>(list->Add(attrName, value, -1, value ? -1 : 0));
        SetExtraAttrs(list);
    }
    void SetName(const std::string& n) {
        name = n;
        hasName = true;
    }

    // Receives the base type and has to cast to the holder that belongs to the element's kind.
    std::function<void(cTagAttrs*)> fill;
    std::string text;
    std::string name;
    bool hasName = false;
    bool comment = false;
    bool input = false;
    // Not owned: no destructor frees it, and Clone shares the pointer, so the test must keep the
    // picture alive.
    cWritablePicture* picture = nullptr;

  private:
    FourCC kind_;
    std::uint32_t flags_ = 0;
    cLinkRef link_;
    cLinkRef source_;
};

// Text with "|" for the paragraph mark and "/" for the line-break mark.
inline std::string Marks(std::string s) {
    // Each mark replaces one byte with one byte, so offsets counted in the literal stay valid in
    // the engine: "a/b|c" is still 5 bytes long. Text with a real slash or bar cannot be
    // expressed; link URLs do not pass through here.
    for (char& c : s) {
        if (c == '|') c = 24;
        if (c == '/') c = 13;
    }
    return s;
}

// Appends at the end of the engine's text.
class cPageBuilder {
  public:
    explicit cPageBuilder(std::int8_t defaultKind = kBlockNormal)
        : engine(nullptr, 0, nullptr, defaultKind) {}

    // Also the insertion point for the next Text or Element call.
    std::uint32_t End() const { return engine.Text().Length(); }

    ResultCode Text(const std::string& text, std::uint32_t bits = 0, const char* link = nullptr,
                    cRgbColor color = kUnsetColor, std::int8_t size = 0,
                    const cAttrList* extras = nullptr) {
        cTextStyle style;
        style.SetStyleBits(bits);
        style.SetColor(color);
        style.SetSize(size);
        if (link) {
            cLinkRef l;
            static_cast<void>(l.SetURL(link, static_cast<std::int32_t>(strlen(link))));
            static_cast<void>(style.SetLink(&l));
        }
        if (extras) {
            // The style is given a list of its own, so the caller's list stays untouched and can
            // be used for several runs.
            auto* copy = new cAttrList;
            static_cast<void>(extras->CopyFrom(*copy));
            style.SetExtraAttrs(copy);
        }
        // Has to stay in scope until Replace returns, since the data reference is set on its
        // buffer.
        const std::string bytes = Marks(text);
        cDataRef ref;
        ref.SetBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        const std::uint32_t end = End();
        // An empty range at the end makes Replace a plain insertion that removes nothing.
        return engine.Replace(cTextRange(end, end), cInsertSpec(ref, &style, nullptr));
    }
    // Takes the element.
    ResultCode Element(cRunObject* element) {
        cRunsWriter single(element);
        const std::uint32_t end = End();
        return engine.Replace(cTextRange(end, end), cInsertSpec(&single));
    }
    ResultCode Kind(std::uint32_t start, std::uint32_t end, std::int8_t kind) {
        cBlockFormat f;
        // The format is prepared for one property only, here the kind; Align and Level do the same
        // with theirs. The range need only touch a block to change all of it.
        InitBlockFormat(&f, kFormatKind);
        SetBlockFormatKind(&f, kind);
        return engine.SetBlockFormat(cTextRange(start, end), f);
    }
    ResultCode Align(std::uint32_t start, std::uint32_t end, std::uint8_t alignment) {
        cBlockFormat f;
        InitBlockFormat(&f, kFormatAlignment);
        f.alignment = alignment;
        return engine.SetBlockFormat(cTextRange(start, end), f);
    }
    ResultCode Level(std::uint32_t start, std::uint32_t end, bool raise) {
        cBlockFormat f;
        InitBlockFormat(&f, kFormatLevel);
        // Raising puts the blocks one BLOCKQUOTE deeper.
        f.raise = raise ? 1 : 0;
        return engine.SetBlockFormat(cTextRange(start, end), f);
    }

    // Public because the writer takes its address; the builder must outlive any writer working on
    // it.
    cFlowEngine engine;
};

// The whole page, or the body only, written to a string.
inline ResultCode WritePage(cFlowEngine* engine, std::string* out,
                            const cHtmlPageData& page = {}, bool bodyOnly = false,
                            std::int32_t mode = kWritePage) {
    cMemoryStream stream;
    ResultCode r;
    {
        cHtmlWriter writer(engine, &stream, false, mode);
        writer.SetPageData(page);
        r = bodyOnly ? writer.WriteBody() : writer.WriteDocument();
        // Flushes only after success, so the code of the first failure is the one returned.
        if (r == kNoErr) r = writer.Flush();
    }
    // Filled even when writing failed, with whatever reached the stream, so callers must check the
    // result before trusting the text.
    out->assign(static_cast<const char*>(stream.Bytes().Storage()),
                static_cast<std::size_t>(stream.Bytes().Count()));
    return r;
}

inline std::string Body(cFlowEngine& engine) {
    std::string out;
    // The result code is dropped, so a failed write shows up only as text that differs from what
    // the test expects.
    static_cast<void>(WritePage(&engine, &out, {}, true));
    return out;
}

} // namespace page_test
