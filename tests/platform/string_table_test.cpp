/*
 * Checks that looking up a string by number fills the output when found and empties it otherwise.
 */
#include "platform/string_table.h"

#include <gtest/gtest.h>

namespace {

TEST(StringTable, FindsEntriesAndReportsMissingOnes) {
    std::string text = "stale";
    EXPECT_TRUE(platform::LookupString(27018, text));
    EXPECT_EQ(text, "File not found");
    EXPECT_FALSE(platform::LookupString(1, text));
    EXPECT_EQ(text, "");
}

}  // namespace
