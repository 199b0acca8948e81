/*
 * Checks conversion between Windows-1252 and UTF-8 in both directions, including input that has no
 * counterpart.
 */
#include "platform/text_codec.h"

#include <gtest/gtest.h>

namespace {

TEST(TextCodec, RoundTripsEveryByte) {
    std::string all;
    // Includes bytes that Windows-1252 leaves undefined, such as 0x81, so these must survive as
    // well.
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(platform::Cp1252FromUtf8(platform::Utf8FromCp1252(all)), all);
}

TEST(TextCodec, MapsTheWindowsRange) {
    EXPECT_EQ(platform::Utf8FromCp1252("\x80"), "\xE2\x82\xAC");  // euro sign
    EXPECT_EQ(platform::Utf8FromCp1252("caf\xE9"), "caf\xC3\xA9");
    EXPECT_EQ(platform::Cp1252FromUtf8("\xE2\x80\x9C"), "\x93");  // left double quote
}

TEST(TextCodec, UnmappableAndMalformedInputBecomesQuestionMarks) {
    EXPECT_EQ(platform::Cp1252FromUtf8("\xE4\xB8\xAD"), "?");   // a CJK character
    EXPECT_EQ(platform::Cp1252FromUtf8("a\xC3"), "a?");         // truncated sequence
    // The literal is split because b would otherwise be read as another hex digit.
    EXPECT_EQ(platform::Cp1252FromUtf8("\xFF" "b"), "?b");
}

}  // namespace
