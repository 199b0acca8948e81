/*
 * Keeps created fonts together with their use counts and byte widths, so that asking again for the
 * same font costs only a search. Each successful SelectFont adds a use that the caller gives back
 * with Release, and only an entry whose count is 0 can make room for a new one. Entries are held
 * by pointer, so their fonts and width tables stay in place when the list grows or shifts.
 */
#include "toolbox/font_cache.h"

#include <new>

#include "platform/device_context.h"
#include "platform/font.h"
#include "toolbox/graphics.h"
#include "toolbox/memory.h"

// Both are defined here because destroying an entry needs the full type of platform::Font, which
// the header only declares.
cFontCache::cFontCache() = default;
cFontCache::~cFontCache() = default;

const platform::Font* cFontCache::SelectFont(platform::DeviceContext* context,
                                             std::int32_t fontIndex, std::int32_t size,
                                             std::uint8_t style) {
    auto matches = [&](const Entry& e) {
        // The printing flag is part of the key, so a font made while printing is not reused for
        // the screen, nor the reverse.
        return e.fontIndex == fontIndex && e.size == size && e.style == style &&
               e.printing == gPrinting;
    };
    int found = -1;
    if (current_ >= 0 && current_ < Count() && matches(*entries_[current_])) {
        found = current_;
    } else {
        for (int i = 0; i < Count(); ++i) {
            if (matches(*entries_[i])) {
                found = i;
                break;
            }
        }
    }
    if (found >= 0) {
        current_ = found;
        Entry& e = *entries_[found];
        ++e.useCount;
        if (context) context->SelectFont(e.font.get());
        return e.font.get();
    }

    platform::FontSpec spec;
    // The system font ignores the requested size, yet the entry is still stored under it, so two
    // sizes make two entries.
    if (fontIndex == kSystemFontIndex || !GetFontName(fontIndex)) {
        spec.pixelSize = platform::kSystemFontPixels;
    } else {
        spec.face = GetFontName(fontIndex);
        spec.pixelSize = platform::PointsToPixels(size);
    }
    spec.bold = style & 1;
    spec.italic = style & 2;
    spec.underline = style & 4;
    spec.strikeout = style & 8;

    if (!AllocationAllowed()) return nullptr;
    auto entry = std::unique_ptr<Entry>(new (std::nothrow) Entry);
    if (!entry) return nullptr;
    entry->font = platform::Font::Create(spec);
    if (!entry->font) return nullptr;
    entry->fontIndex = fontIndex;
    entry->size = size;
    entry->style = style;
    entry->useCount = 1;
    entry->printing = gPrinting;
    for (int b = 0; b < 256; ++b)
        entry->widths[b] = static_cast<float>(entry->font->Advance(static_cast<unsigned char>(b)));

    // A font in use is never freed: with every entry in use the cache grows.
    if (Count() >= kFontCacheSize) {
        // Room is made only once the new font exists, so a failure above leaves the cache as it
        // was. Entries are appended, so the first free slot is the oldest unused one. One goes for
        // each one added: a cache that has grown past ten does not shrink.
        const int slot = FindFreeSlot();
        if (slot >= 0) entries_.erase(entries_.begin() + slot);
    }
    entries_.push_back(std::move(entry));
    // Erasing may have shifted the entries, so the index is set afresh.
    current_ = Count() - 1;
    const platform::Font* font = entries_.back()->font.get();
    if (context) context->SelectFont(font);
    return font;
}

int cFontCache::Find(const platform::Font* font) const {
    if (!font) return -1;
    if (current_ >= 0 && current_ < Count() && entries_[current_]->font.get() == font)
        return current_;
    for (int i = 0; i < Count(); ++i)
        if (entries_[i]->font.get() == font) return i;
    return -1;
}

void cFontCache::Release(const platform::Font* font) {
    const int i = Find(font);
    if (i >= 0 && entries_[i]->useCount > 0) --entries_[i]->useCount;
}

// The table belongs to the entry and is valid only until that entry is evicted.
const float* cFontCache::GetWidths(const platform::Font* font) const {
    const int i = Find(font);
    return i >= 0 ? entries_[i]->widths : nullptr;
}

int cFontCache::FindFreeSlot() const {
    for (int i = 0; i < Count(); ++i)
        if (entries_[i]->useCount == 0) return i;
    return -1;
}
