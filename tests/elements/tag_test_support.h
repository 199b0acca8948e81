// Attribute text for holder tests, in a heap block of exactly its size (no
// NUL), so that AddressSanitizer reports any read past its end.
#pragma once
#include <cstring>
#include <memory>
#include <string>

#include "elements/tag_attrs.h"

class cExactTagText {
  public:
    explicit cExactTagText(const std::string& text)
        : mSize(text.size()), mBytes(new char[text.size() ? text.size() : 1]) {
        std::memcpy(mBytes.get(), text.data(), text.size());
        cursor.position = mBytes.get();
        cursor.end = mBytes.get() + mSize;
    }
    const char* data() const { return mBytes.get(); }
    std::size_t size() const { return mSize; }
    std::string Rest() const { return std::string(cursor.position, cursor.end); }

    cTagCursor cursor;

  private:
    std::size_t mSize;
    std::unique_ptr<char[]> mBytes;
};

// "name=value name2 name3=" in list order; a pair without a value shows no "=".
inline std::string ExtrasText(const cTagAttrs& holder) {
    std::string out;
    const cAttrList* list = holder.ExtraAttrs();
    if (!list) return out;
    for (std::int32_t i = 0; i < list->Count(); ++i) {
        const char* name = nullptr;
        const char* value = nullptr;
        list->Get(i, &name, &value);
        if (!out.empty()) out += ' ';
        out += name;
        if (value) out += std::string("=") + value;
    }
    return out;
}

inline std::string TextOf(const cTagText& text) {
    return text.IsGiven() ? std::string(text.text, text.length) : std::string("-");
}
