// The font cache: fonts named by font-name index, point size and style bits
// (bold 1, italic 2, underline 4, strikeout 8), each with the float advance
// of every byte that the line breaker measures with. Ten fonts are kept; a
// font still in use is never freed, so with all ten in use the cache grows.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {
class DeviceContext;
class Font;
} // namespace platform

inline constexpr int kFontCacheSize = 10;

class cFontCache {
  public:
    struct Entry {
        std::unique_ptr<platform::Font> font;
        std::int32_t fontIndex = 0;
        std::int32_t size = 0;
        std::uint8_t style = 0;
        std::uint32_t useCount = 0;
        bool printing = false;
        float widths[256] = {};
    };

    cFontCache();
    ~cFontCache();
    cFontCache(const cFontCache&) = delete;
    cFontCache& operator=(const cFontCache&) = delete;

    // Selects a cached or new font into the context and counts one use; null
    // (nothing selected) when the font cannot be made.
    const platform::Font* SelectFont(platform::DeviceContext* context, std::int32_t fontIndex,
                                     std::int32_t size, std::uint8_t style);
    void Release(const platform::Font* font);
    const float* GetWidths(const platform::Font* font) const;
    // The first entry not in use, else -1 (never an entry in use).
    int FindFreeSlot() const;

    int Count() const { return static_cast<int>(entries_.size()); }
    const Entry& EntryAt(int i) const { return *entries_[i]; }
    int CurrentIndex() const { return current_; }

  private:
    int Find(const platform::Font* font) const;
    std::vector<std::unique_ptr<Entry>> entries_;
    int current_ = -1;
};
