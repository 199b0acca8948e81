#include "toolbox/text_compare.h"

#include <gtest/gtest.h>

namespace {

TEST(TextCompare, StrNCaseCmpComparesIgnoringCaseUpToNOrNul) {
    EXPECT_EQ(StrNCaseCmp("Table", "TABLE", 5), 0);
    EXPECT_EQ(StrNCaseCmp("abc", "abd", 2), 0);
    EXPECT_LT(StrNCaseCmp("abc", "abd", 3), 0);
    EXPECT_EQ(StrNCaseCmp("x", "y", 0), 0);
    // A NUL ends the comparison with the difference at that place.
    EXPECT_EQ(StrNCaseCmp("ab", "abc", 10), -'c');
    EXPECT_EQ(StrNCaseCmp("ab", "AB", 10), 0);
    // Bytes above 127 are compared as they are, whatever the locale says.
    EXPECT_NE(StrNCaseCmp("\xC9", "\xE9", 1), 0);
}

TEST(TextCompare, EqualsIgnoringCaseNeedsTheSameLength) {
    EXPECT_TRUE(EqualsIgnoringCase("Width", 5, "width", 5));
    EXPECT_FALSE(EqualsIgnoringCase("Widths", 6, "width", 5));
    EXPECT_TRUE(EqualsIgnoringCase("", 0, "", 0));
}

} // namespace
