/*
 * Checks the lookup from charset names to numeric codes and back. The lookup takes text with an
 * explicit length, skips an optional "=", blanks and quotes, and gives the code of the name that
 * the text begins with, or -1. That is why "iso-8859-15" gives 2, the code of "iso-8859-1".
 */
#include "elements/charset_names.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(CharsetNames, NamesGiveTheirCodesAsPrefixesIgnoringCase) {
    struct Case {
        const char* text;
        std::int32_t code;
    } cases[] = {
        {"=ISO-8859-1", 2},   {"=us-ascii", 0},   {"us-ascii", 0},    {"x-mac-roman", 1},
        {"iso-8859-2", 3},    {"x-sjis", 4},      {"iso-2022-jp", 5}, {"x-euc-jp", 6},
        {"big5", 7},          {"x-mac-ce", 8},    {"x-euc-tw", 9},    {"euc-kr", 10},
        {"iso-2022-kr", 11},  {"gb_2312-80", 12}, {"gb2312", 13},     {"x-cns11643-1", 14},
        {"x-cns11643-2", 15}, {"gb", 16},         {"gbk", 16},        {"  = \"big5\"", 7},
        {"iso-8859-15", 2},   {"=", -1},          {"", -1},           {"utf-8", -1},
        {"=123", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CharsetCodeFromName(c.text, static_cast<std::int32_t>(std::strlen(c.text))),
                  c.code)
            << c.text;
    }
}

TEST(CharsetNames, LookupStopsAtTheGivenLength) {
    // Only "x-euc" of "x-euc-jp" is given: no name fits in it.
    EXPECT_EQ(CharsetCodeFromName("x-euc-jp", 5), -1);
    // Length 1 covers just the first "=", so no name remains and the result matches the "=" row
    // above.
    EXPECT_EQ(CharsetCodeFromName("==", 1), -1);
    EXPECT_EQ(CharsetCodeFromName(nullptr, 3), -1);
}

TEST(CharsetNames, DefaultNameAndScript) {
    char name[32];
    GetDefaultCharsetName(name, sizeof name);
    EXPECT_STREQ(name, "iso-8859-1");
    // Four bytes hold three characters and the terminating null, so the name is cut.
    char small[4];
    GetDefaultCharsetName(small, sizeof small);
    EXPECT_STREQ(small, "iso");
    for (std::int32_t code = 0; code < kCharsetCount; ++code) {
        EXPECT_EQ(ScriptFromCharset(code), 0);
        // Going out and back must keep the code, so "gb2312" has to match before its shorter
        // prefix "gb".
        EXPECT_EQ(CharsetCodeFromName(CharsetName(code),
                                      static_cast<std::int32_t>(std::strlen(CharsetName(code)))),
                  code);
    }
    EXPECT_EQ(CharsetName(17), nullptr);
}

} // namespace
