/*
 * Checks the table of HTML entity names in both directions: the text after an ampersand to a
 * character code, and a code back to a name. Decode passes DecodeEntity a bounded copy of the text
 * and reports how many characters were taken; a result of 0 means no entity. The table is shared
 * by the whole program, and some tests add names to it, free it or load it while allocations fail.
 * The fixture therefore loads it before and after each test.
 */
#include "html/entities.h"

#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "toolbox/memory.h"

namespace {

// The load in TearDown matters to other tests of the program: the memory test ends with a table
// that lacks names such as quot.
class Entities : public ::testing::Test {
  protected:
    void SetUp() override { LoadEntityTable(); }
    void TearDown() override { LoadEntityTable(); }
};

// Decodes from an exact-size copy so that a read past the text shows.
std::int32_t Decode(const std::string& text, std::int32_t* consumed = nullptr) {
    std::unique_ptr<char[]> copy(new char[text.size() ? text.size() : 1]);
    std::memcpy(copy.get(), text.data(), text.size());
    // Starts at -1, a count no decode can give, so a count that was never set shows up in the
    // caller's check.
    std::int32_t taken = -1;
    const std::int32_t c = DecodeEntity(copy.get(), text.size(), &taken);
    if (consumed) *consumed = taken;
    return c;
}

TEST_F(Entities, EveryBuiltInNameDecodesAndItsCharacterNamesItBack) {
    const char* name = nullptr;
    std::int32_t code = 0;
    std::int32_t count = 0;
    for (std::int32_t i = 0; BuiltInEntity(i, &name, &code); ++i, ++count) {
        std::int32_t consumed = 0;
        EXPECT_EQ(Decode(std::string(name) + ";", &consumed), code) << name;
        EXPECT_EQ(consumed, static_cast<std::int32_t>(std::strlen(name)) + 1) << name;
        // Several names can share a code, as lt and stago share 60, so the name found here need
        // not be the one looked up. It is compared by the code it decodes to.
        const char* back = EntityNameForChar(code);
        ASSERT_NE(back, nullptr) << name;
        EXPECT_EQ(Decode(back), code) << back;
        ASSERT_NE(FindEntity(name), nullptr);
        // A node filed under a name with another hash would mean the lookup had searched the wrong
        // chain.
        EXPECT_EQ(HashEntityName(name), HashEntityName(FindEntity(name)->name));
    }
    EXPECT_EQ(count, 127);
    // The upper half of Latin-1 must have a name for each code but 173, the soft hyphen.
    for (std::int32_t c = 160; c < 256; ++c) {
        if (c != 173) {
            EXPECT_NE(EntityNameForChar(c), nullptr) << c;
        }
    }
}

TEST_F(Entities, ReverseNamesAreTheFirstInTableOrder) {
    EXPECT_STREQ(EntityNameForChar(233), "eacute");
    EXPECT_STREQ(EntityNameForChar(160), "nbsp");
    EXPECT_STREQ(EntityNameForChar(151), "mdash");
    EXPECT_STREQ(EntityNameForChar(128), "euro");
    EXPECT_EQ(EntityNameForChar(173), nullptr);
    EXPECT_EQ(EntityNameForChar('A'), nullptr);
    EXPECT_EQ(EntityNameForChar(89), nullptr);
}

// Texts start after the ampersand. A semicolon is optional and counted when present, so "amp;"
// takes 4 and "amp x" takes 3. Names are case-sensitive: Eacute is 201, eacute 233, AMP nothing.
// Numeric references are decimal, and 32 is refused where 33 is taken. Cutting 321 to its low 8
// bits would give 65, the letter A, which is why it must give 0.
TEST_F(Entities, DecodingRules) {
    struct Case {
        const char* text;
        std::int32_t character;
        std::int32_t consumed; // only checked for an entity
    } cases[] = {
        {"amp;", 38, 4},
        {"amp x", 38, 3},
        {"amp", 38, 3},
        {"AMP;", 0, 0},
        {"apos;", 39, 5},
        {"Eacute;", 201, 7},
        {"eacute;", 233, 7},
        {"lt", 60, 2},
        {"stago;", 60, 6},
        {"#65;", 65, 4},
        {"#65", 65, 3},
        {"#065x", 65, 4},
        {"#032;", 0, 0},
        {"#33;", 33, 4},
        {"#x41;", 0, 0},
        {"#;", 0, 0},
        {"#", 0, 0},
        {";", 0, 0},
        {"nosuch;", 0, 0},
        {"#255;", 255, 5},
        {"#150;", 150, 5},
        // Characters of Windows-1252's 128-159 row by their code points.
        {"#8217;", 146, 6},
        {"#8364;", 128, 6},
        {"#8212;", 151, 6},
        {"#8482;", 153, 6},
        {"#338;", 140, 5},
        {"#376;", 159, 5},
        {"#402;", 131, 5},
        {"#8230;", 133, 6},
        {"#710;", 136, 5},
        // Any other value above 255 is no entity: never its low 8 bits.
        {"#321;", 0, 0},
        {"#269;", 0, 0},
        {"#256;", 0, 0},
        {"#9999999999999999999;", 0, 0},
        {"mdash;", 151, 6},
        {"ndash;", 150, 6},
        {"hellip;", 133, 7},
        {"rsquo;", 146, 6},
        {"ldquo;", 147, 6},
        {"trade;", 153, 6},
        // Greek names stay text.
        {"mu;", 0, 0},
        {"Psi;", 0, 0},
        {"alpha;", 0, 0},
    };
    for (const auto& c : cases) {
        std::int32_t consumed = -1;
        EXPECT_EQ(Decode(c.text, &consumed), c.character) << c.text;
        if (c.character) {
            EXPECT_EQ(consumed, c.consumed) << c.text;
        }
    }
}

// The 64-letter name is in the table but cannot be reached, as collecting stops one letter short
// of it. The # is not counted: 61 zeros and 65 make 63 digits and decode, while 63 zeros fill the
// limit before 65 is seen.
TEST_F(Entities, AtMost63CharactersAreCollected) {
    const std::string name63(63, 'q');
    const std::string name64(64, 'q');
    ASSERT_NE(AddEntity(name63.c_str(), 65), nullptr);
    ASSERT_NE(AddEntity(name64.c_str(), 66), nullptr);
    EXPECT_EQ(Decode(name63 + ";"), 65);
    EXPECT_EQ(Decode(name64 + ";"), 0);
    EXPECT_EQ(Decode("#" + std::string(63, '0') + "65"), 0);
    EXPECT_EQ(Decode("#" + std::string(61, '0') + "65"), 65);
}

TEST_F(Entities, TheTextEndsWhereTheCallerSays) {
    std::int32_t consumed = 0;
    // "amp;" lies in memory but only "am" may be read.
    EXPECT_EQ(DecodeEntity("amp;", 2, &consumed), 0);
    // The semicolon lies just past the length given, so it is neither read nor counted, and amp
    // still decodes.
    EXPECT_EQ(DecodeEntity("amp;", 3, &consumed), 38);
    EXPECT_EQ(consumed, 3);
    EXPECT_EQ(DecodeEntity("#66;", 3, &consumed), 66);
    EXPECT_EQ(consumed, 3);
    EXPECT_EQ(DecodeEntity("x", 0, &consumed), 0);
}

TEST_F(Entities, TableAddFindFreeAndMemoryFailure) {
    EXPECT_EQ(HashEntityName(""), 0);
    EXPECT_EQ(HashEntityName("a"), 97);
    // Each step multiplies by 31, adds the character and takes the remainder by 161: 97 * 31 + 98
    // is 3105, which leaves 46.
    EXPECT_EQ(HashEntityName("ab"), (97 * 31 + 98) % 161);
    // A name added again hides the built-in one: amp now gives 99 and not 38.
    cEntityNode* node = AddEntity("amp", 99);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node, FindEntity("amp"));
    EXPECT_EQ(Decode("amp;"), 99);
    FreeEntityTable();
    EXPECT_EQ(FindEntity("amp"), nullptr);
    EXPECT_EQ(Decode("amp;"), 0);
    {
        // The table is empty at this point, so a name found afterwards could come from this load
        // alone. The braces end the failure before the checks run.
        ScopedAllocationFailure fail(0, -1);
        LoadEntityTable();
    }
    EXPECT_EQ(FindEntity("nbsp"), nullptr);
    // Names left out are written as numeric references.
    EXPECT_EQ(EntityNameForChar(160), nullptr);
    {
        // This time nbsp gets in and quot does not: a failed allocation costs some names, not the
        // table.
        ScopedAllocationFailure fail(3, 2);
        LoadEntityTable();
    }
    EXPECT_NE(FindEntity("nbsp"), nullptr);
    EXPECT_EQ(FindEntity("quot"), nullptr);
}

} // namespace
