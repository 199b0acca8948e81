/*
 * Checks how a tag name becomes an id and a category. One test walks the whole vocabulary and
 * looks each name up again; the others try synonyms, near misses and names cut by the length
 * given.
 */
#include "html/tag_vocabulary.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

std::int32_t Lookup(const char* name, bool end = false, std::int32_t* category = nullptr) {
    // The preset is no category the tests expect, so a lookup that leaves the category unset shows
    // up.
    std::int32_t bits = -7;
    const std::int32_t id =
        LookupTag(name, static_cast<std::int32_t>(std::strlen(name)), end, &bits);
    if (category) *category = bits;
    return id;
}

TEST(TagVocabulary, EveryNameGivesItsIdAndCategoryInAnyCase) {
    const char* name = nullptr;
    std::int32_t id = 0;
    std::int32_t category = 0;
    std::int32_t count = 0;
    for (std::int32_t i = 0; TagVocabularyEntry(i, &name, &id, &category); ++i, ++count) {
        std::string lower(name);
        for (char& c : lower)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        std::int32_t bits = 0;
        EXPECT_EQ(Lookup(name, false, &bits), id) << name;
        EXPECT_EQ(bits, category) << name;
        EXPECT_EQ(Lookup(lower.c_str()), id) << lower;
        // HTML is left out because its end tag gives kTokenEnd, not the tag's own id.
        if (id != kTagHTML) {
            EXPECT_EQ(Lookup(name, true), id) << name;
        }
    }
    // Adding or dropping a name means changing this number too.
    EXPECT_EQ(count, 72);
}

TEST(TagVocabulary, SynonymsCategoriesAndTheHtmlEndTag) {
    struct Case {
        const char* name;
        bool end;
        std::int32_t id;
        std::int32_t category;
    } cases[] = {
        {"DIR", false, kTagUL, 4},
        {"menu", false, kTagUL, 4},
        {"Image", false, kTagIMG, 1},
        {"strike", false, kTagS, 1},
        {"quote", false, kTagBLOCKQUOTE, 2},
        {"h1", false, 6, 16},
        {"H6", false, 11, 16},
        {"hr", true, kTagHR, 2},
        {"html", false, kTagHTML, 32},
        {"HTML", true, kTokenEnd, 32},
        {"H7", false, 0, 0},
        {"HX", false, 0, 0},
        {"HGROUP", false, 0, 0},
        {"H", false, 0, 0},
        {"1P", false, 0, 0},
        {"", false, 0, 0},
        {"TABLES", false, 0, 0},
        {"TAB", false, 0, 0},
        {"frameset", false, kTagFRAMESET, 1024},
        {"td", false, kTagTD, 128},
        {"Center", false, kTagCENTER, 256},
        {"body", false, kTagBODY, 64},
        {"dd", false, kTagDD, 8},
    };
    for (const auto& c : cases) {
        // Names that are not in the vocabulary must set the category to 0 as well as return id 0.
        std::int32_t bits = 0;
        EXPECT_EQ(Lookup(c.name, c.end, &bits), c.id) << c.name;
        EXPECT_EQ(bits, c.category) << c.name;
    }
}

TEST(TagVocabulary, TheLengthGivenIsTheName) {
    std::int32_t bits = 0;
    // Two bytes of "TABLE" are "TA", which is no tag, while two bytes of "TRX" are "TR". A null
    // name is accepted with length 0.
    EXPECT_EQ(LookupTag("TABLE", 2, false, &bits), 0);
    EXPECT_EQ(LookupTag("TRX", 2, false, &bits), kTagTR);
    EXPECT_EQ(LookupTag(nullptr, 0, false, &bits), 0);
}

} // namespace
