/*
 * Exercises the cache that ports draw their fonts from, together with the table of font names. A
 * port takes an entry through RealizeFont, while some tests call SelectFont directly; either way
 * the entry stays in use until it is released or the port moves to another font. Size and printing
 * mode are among the things that tell entries apart, and the limit of ten gives way when no entry
 * is free.
 */
#include "toolbox/font_cache.h"

#include <gtest/gtest.h>

#include "platform/font.h"
#include "tests/support/memory_port.h"
#include "toolbox/memory.h"
#include "toolbox/pstring.h"
#include "tests/support/test_fonts.h"

namespace {

class FontCacheTest : public GraphicsTest {
  protected:
    platform::ScopedTestFonts testFonts_;
};

TEST_F(FontCacheTest, TwoPortsShareOneEntry) {
    MemoryPort a(4, 4), b(4, 4);
    // Both ports ask for the same font, so the second RealizeFont raises the use count of entry 0
    // to 2 instead of adding an entry.
    for (cPort* p : {&a.port, &b.port}) {
        p->SetFontIndex(kTimesFontIndex);
        p->SetFontSize(12);
        p->SetFontStyle(kStyleBold);
        p->RealizeFont();
    }
    cFontCache* cache = GetFontCache();
    ASSERT_EQ(cache->Count(), 1);
    EXPECT_EQ(cache->EntryAt(0).useCount, 2u);
    EXPECT_EQ(a.port.CurrentFont(), b.port.CurrentFont());
    // A changed size takes another entry and releases the old one.
    a.port.SetFontSize(14);
    a.port.RealizeFont();
    EXPECT_EQ(cache->Count(), 2);
    EXPECT_EQ(cache->EntryAt(0).useCount, 1u);
}

TEST_F(FontCacheTest, EleventhFontFreesAnUnusedEntry) {
    cFontCache* cache = GetFontCache();
    MemoryPort mp(4, 4);
    for (int size = 1; size <= 10; ++size) {
        const platform::Font* f = cache->SelectFont(&mp.dc, kTimesFontIndex, size, 0);
        ASSERT_NE(f, nullptr);
        if (size != 4) continue;
        cache->Release(f); // only the 4-point font is unused
    }
    cache->SelectFont(&mp.dc, kTimesFontIndex, 11, 0);
    EXPECT_EQ(cache->Count(), 10);
    for (int i = 0; i < cache->Count(); ++i)
        EXPECT_NE(cache->EntryAt(i).size, 4);
    // The freed 4-point entry keeps the count at 10, and the new font is found last, at index 9.
    EXPECT_EQ(cache->EntryAt(9).size, 11);
    EXPECT_EQ(cache->CurrentIndex(), 9);
}

TEST_F(FontCacheTest, FontsInUseAreNeverFreedSoTheCacheGrows) {
    cFontCache* cache = GetFontCache();
    MemoryPort locked(40, 20);
    locked.port.SetFontIndex(kCourierFontIndex);
    locked.port.SetFontSize(12);
    locked.port.RealizeFont();
    const platform::Font* kept = locked.port.CurrentFont();
    MemoryPort mp(4, 4);
    for (int size = 1; size <= 10; ++size)
        cache->SelectFont(&mp.dc, kTimesFontIndex, size, 0);
    // Ten unreleased sizes and the locked port's Courier make 11 entries, with no slot to reuse.
    EXPECT_EQ(cache->Count(), 11);
    EXPECT_EQ(cache->FindFreeSlot(), -1);
    // At 12 points the test font is 16 px high and advances half of that.
    EXPECT_EQ(cache->GetWidths(kept)['a'], 8.0f);
    locked.port.MoveTo(0, 15);
    locked.port.DrawText("x", 1); // the locked port's font still draws
    EXPECT_EQ(locked.Pixel(0, 14), 0u);
}

TEST_F(FontCacheTest, PrintingFontsAreCachedApart) {
    cFontCache* cache = GetFontCache();
    MemoryPort mp(4, 4);
    const platform::Font* screen = cache->SelectFont(&mp.dc, kTimesFontIndex, 12, 0);
    gPrinting = true;
    const platform::Font* printer = cache->SelectFont(&mp.dc, kTimesFontIndex, 12, 0);
    // The flag is global, so it has to be cleared before another test selects a font.
    gPrinting = false;
    EXPECT_NE(screen, printer);
    EXPECT_TRUE(cache->EntryAt(1).printing);
}

TEST_F(FontCacheTest, FailedFontLeavesTheCacheAsItWas) {
    MemoryPort mp(4, 4);
    ScopedAllocationFailure fail(0, -1);
    EXPECT_EQ(GetFontCache()->SelectFont(&mp.dc, kTimesFontIndex, 12, 0), nullptr);
    EXPECT_EQ(GetFontCache()->Count(), 0);
    mp.port.SetFontIndex(kTimesFontIndex);
    // The failure is still in force here, so the port has no font to measure with and the width is
    // 0.
    EXPECT_EQ(mp.port.TextWidth("abc", 3), 0);
}

TEST_F(FontCacheTest, FindOrAddFontName) {
    std::int32_t index = -1;
    Str255 name;
    PStringAssignC(name, "courier new");
    EXPECT_EQ(FindOrAddFontName(name, &index), kNoErr);
    EXPECT_EQ(index, 2);
    PStringAssignC(name, "MS Sans Serif");
    EXPECT_EQ(FindOrAddFontName(name, &index), kNoErr);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(FindOrAddFontName(name, &index), kNoErr);
    EXPECT_EQ(index, 3);
    EXPECT_STREQ(GetFontName(3), "MS Sans Serif");
    // Index 0 has no name but is counted, which is why names up to index 3 give a count of 4.
    EXPECT_EQ(GetFontName(0), nullptr);
    PStringAssignC(name, "Arial");
    ScopedAllocationFailure fail(0, -1);
    EXPECT_EQ(FindOrAddFontName(name, &index), kMemFullErr);
    EXPECT_EQ(FontNameCount(), 4);
}

} // namespace
