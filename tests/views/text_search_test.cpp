// The byte search: its edge cases as a table, then a comparison with a
// plain search over random bytes in both directions with every option.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/word_bounds.h"
#include "views/text_search.h"

namespace {

// Checks SearchText against a table of fixed answers and then against a slow search that tries one
// position after another. Search adapts strings to the byte interface and returns the offset of
// the match, or -1. The slow version applies the same rules for folding, whole words and
// direction, so a change to those rules must be made in both. Its whole-word rule rests on
// FindWordInBytes, so a fault in that function could escape the comparison.
std::int32_t Search(const std::string& text, const std::string& pattern, bool backward, bool matchCase,
                    bool wholeWords, std::int32_t index = 0) {
    return SearchText(reinterpret_cast<const unsigned char*>(text.data()), static_cast<std::int32_t>(text.size()),
                      reinterpret_cast<const unsigned char*>(pattern.data()),
                      static_cast<std::int32_t>(pattern.size()), backward, matchCase, wholeWords, index);
}

struct SearchCase {
    const char* what;
    std::string text;
    std::string pattern;
    bool backward, matchCase, wholeWords;
    std::int32_t index;
    std::int32_t expected;
};

TEST(TextSearchTest, EdgeCases) {
    // Folding depends on the index as well as on matchCase: index 3 finds hello but not Hello,
    // while the out-of-range 40 acts as 0 and folds. With whole words, the word at 0 in "cats cat"
    // ends at 4 rather than 3, so the answer is 5.
    const SearchCase cases[] = {
        {"folds capitals at index 0", "say Hello", "hello", false, false, false, 0, 4},
        {"no fold at another index", "say Hello", "hello", false, false, false, 3, -1},
        {"another index still finds exact bytes", "say hello", "hello", false, false, false, 3, 4},
        {"an index out of range is 0", "say Hello", "hello", false, false, false, 40, 4},
        {"case kept when asked", "say Hello", "hello", false, true, false, 0, -1},
        {"bytes above 127 never fold", "caf\xC9", "caf\xE9", false, false, false, 0, -1},
        {"backward finds the last", "ab ab ab", "ab", true, true, false, 0, 6},
        {"forward finds the first", "ab ab ab", "ab", false, true, false, 0, 0},
        {"overlap: first at 0", "aaa", "aa", false, true, false, 0, 0},
        {"overlap backward: last at 1", "aaa", "aa", true, true, false, 0, 1},
        {"whole word alone", "a cat sat", "cat", false, true, true, 0, 2},
        {"whole word before punctuation", "the cat.", "cat", false, true, true, 0, 4},
        {"not the start of a longer word", "cats", "cat", false, true, true, 0, -1},
        {"not the end of a longer word", "bobcat", "cat", false, true, true, 0, -1},
        {"later whole word after a part", "cats cat", "cat", false, true, true, 0, 5},
        {"backward skips the part", "cat cats", "cat", true, true, true, 0, 0},
        {"a blank never matches whole", "big cat", "big cat", false, true, true, 0, -1},
        {"pattern longer than the text", "ab", "abc", false, true, false, 0, -1},
        {"empty pattern", "abc", "", false, true, false, 0, -1},
        {"match at the very end", "xxab", "ab", false, true, false, 0, 2},
        {"backward match at the very start", "abxx", "ab", true, true, false, 0, 0},
        {"whole text", "abc", "abc", true, false, true, 0, 0},
    };
    for (const SearchCase& c : cases)
        EXPECT_EQ(Search(c.text, c.pattern, c.backward, c.matchCase, c.wholeWords, c.index), c.expected)
            << c.what;
}

// What a match must be, checked position by position.
std::int32_t NaiveSearch(const std::string& text, const std::string& pattern, bool backward, bool matchCase,
                         bool wholeWords, std::int32_t index) {
    const auto n = static_cast<std::int32_t>(pattern.size());
    const auto count = static_cast<std::int32_t>(text.size());
    // Settles the empty pattern first, which would otherwise match at once, and keeps count - n
    // from going negative.
    if (n == 0 || n > count) return -1;
    auto fold = [&](unsigned char c) -> unsigned char {
        // Only A to Z fold. The bytes C9 and E9 also differ by 32 but must stay distinct, as the
        // table above expects.
        if (!matchCase && index == 0 && c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
        return c;
    };
    auto matchesAt = [&](std::int32_t p) {
        for (std::int32_t i = 0; i < n; ++i)
            if (fold(static_cast<unsigned char>(text[p + i])) != fold(static_cast<unsigned char>(pattern[i])))
                return false;
        if (!wholeWords) return true;
        std::int32_t s = 0, e = 0;
        // The word found at p must begin and end exactly with the match. For "big cat" it ends at
        // 3 and not 7, so a pattern with a blank fails.
        FindWordInBytes(reinterpret_cast<const unsigned char*>(text.data()), count, p, &s, &e);
        return s == p && e == p + n;
    };
    if (!backward) {
        for (std::int32_t p = 0; p + n <= count; ++p)
            if (matchesAt(p)) return p;
    } else {
        // Starts at the last place the pattern fits: for "aa" in "aaa" that is 3 - 2 = 1, which is
        // the backward answer.
        for (std::int32_t p = count - n; p >= 0; --p)
            if (matchesAt(p)) return p;
    }
    return -1;
}

TEST(TextSearchTest, AgreesWithAPlainSearchOverRandomBytes) {
    // The fixed seed repeats the same texts on each run, so a reported failure can be reproduced.
    std::mt19937 random(1234);
    // A small alphabet makes matches and near-misses common; blanks and
    // punctuation make whole words meaningful.
    const std::string alphabet = "aAbB .,\xC9\xE9";
    auto pick = [&](std::size_t length) {
        std::string s;
        for (std::size_t i = 0; i < length; ++i)
            s += alphabet[random() % alphabet.size()];
        return s;
    };
    for (int round = 0; round < 3000; ++round) {
        // Texts have 0 to 39 bytes and patterns 1 to 4, so a pattern may be longer than its text.
        // Empty patterns are left to the table.
        const std::string text = pick(random() % 40);
        const std::string pattern = pick(1 + random() % 4);
        // The low four bits of the round choose the options, so 3000 rounds try each of the 16
        // combinations at least 187 times.
        const int options = round % 16;
        const bool backward = options & 1, matchCase = options & 2, wholeWords = options & 4;
        const std::int32_t index = (options & 8) ? 1 : 0;
        ASSERT_EQ(Search(text, pattern, backward, matchCase, wholeWords, index),
                  NaiveSearch(text, pattern, backward, matchCase, wholeWords, index))
            << "text \"" << text << "\" pattern \"" << pattern << "\" options " << options;
    }
}

TEST(TextSearchTest, TablesComeAndGoAndFoldTheSameWay) {
    ASSERT_EQ(InitSearchCaseTables(), kNoErr);
    EXPECT_TRUE(SearchCaseTablesReady());
    EXPECT_EQ(Search("HELLO", "hello", false, false, false), 0);
    EXPECT_TRUE(IsCaseFoldingTable(0));
    EXPECT_FALSE(IsCaseFoldingTable(1));
    FreeSearchCaseTables();
    EXPECT_FALSE(SearchCaseTablesReady());
    // The same search as before the tables were freed: folding must give the same answer without
    // them.
    EXPECT_EQ(Search("HELLO", "hello", false, false, false), 0);
}

}  // namespace
