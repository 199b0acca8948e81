/*
 * Checks conversions between C strings and length-prefixed strings, whose first byte holds the
 * length and so caps the text at 255 bytes. Text that is too long is cut, not refused. Functions
 * that return a new copy leave it to the caller, who frees it with FreeCopy. The later tests cover
 * number formatting and the byte rules for blanks and words.
 */
#include "toolbox/pstring.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "toolbox/memory.h"

namespace {

std::string Text(const unsigned char* p) { return PStringText(p); }

TEST(PString, ConversionsKeepAtMost255Bytes) {
    std::string long300(300, 'x');
    std::vector<char> buffer(long300.begin(), long300.end());
    buffer.push_back(0);
    unsigned char* p = CToPStrInPlace(buffer.data());
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(Text(p), std::string(255, 'x'));

    Str255 dst;
    // The filler makes bytes the conversion fails to write show up in the checks on both ends.
    std::memset(dst, 0xEE, sizeof dst);
    std::string s255(255, 'y');
    CToPStr(s255.c_str(), dst, sizeof dst);
    EXPECT_EQ(dst[0], 255);
    EXPECT_EQ(dst[255], 'y');

    unsigned char small[5];
    CToPStr("abcdef", small, sizeof small);  // at most size - 1
    EXPECT_EQ(Text(small), "abcd");

    // A null destination asks for a new copy, which the caller must free.
    char* c = PToCStr(dst, nullptr, 0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(std::strlen(c), 255u);
    FreeCopy(c);

    // Four bytes hold three characters and the null.
    char out[4];
    PToCStr(dst, out, sizeof out);
    EXPECT_STREQ(out, "yyy");

    unsigned char* fresh = CToPStr(nullptr, nullptr, 0);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh[0], 0);
    FreeCopy(fresh);
}

TEST(PString, InPlaceRoundTrip) {
    unsigned char buffer[256];
    PStringAssignC(buffer, "hello");
    // Both forms of "hello" take six bytes, a length byte or a null plus the text, so the same
    // buffer serves in both directions.
    char* c = PToCStrInPlace(buffer);
    EXPECT_STREQ(c, "hello");
    unsigned char* p = CToPStrInPlace(c);
    EXPECT_EQ(Text(p), "hello");
    EXPECT_EQ(PToCStrInPlace(nullptr), nullptr);
}

TEST(PString, AppendStopsAt255) {
    Str255 dst, src;
    std::string s250(250, 'a');
    PStringAssignC(dst, s250.c_str());
    PStringAssignC(src, "0123456789");
    // 250 + 10 would be 260, so only the first five digits fit.
    AppendPString(dst, src);
    EXPECT_EQ(dst[0], 255);
    EXPECT_EQ(Text(dst), s250 + "01234");
}

TEST(PString, CopiesReturnNullForEmptySources) {
    Str255 empty = {0};
    // A length of -1 takes the whole source, and 0 counts as empty whatever the pointer holds.
    EXPECT_EQ(NewPStringCopy(empty, -1), nullptr);
    EXPECT_EQ(NewPStringCopy("abc", 0), nullptr);
    EXPECT_EQ(NewPStringCopy(nullptr, 3), nullptr);
    EXPECT_EQ(NewCStringCopy(nullptr, -1), nullptr);
    EXPECT_EQ(NewCStringCopy("abc", 0), nullptr);

    unsigned char* p = NewPStringCopy("abcdef", 3);
    EXPECT_EQ(Text(p), "abc");
    FreeCopy(p);
    char* c = NewCStringCopy("abcdef", -1);
    EXPECT_STREQ(c, "abcdef");
    FreeCopy(c);

    // Declared last so that the copies above can still allocate. A failed allocation gives the
    // same null as an empty source, so callers cannot tell the two apart.
    ScopedAllocationFailure fail(0);
    EXPECT_EQ(NewCStringCopy("abc", -1), nullptr);
}

TEST(PString, NumberToPString) {
    const std::pair<std::int32_t, const char*> cases[] = {
        {0, "0"}, {-36, "-36"}, {123456, "123456"}, {-2147483647 - 1, "-2147483648"}};
    for (auto [n, text] : cases) {
        Str255 s;
        NumberToPString(n, s);
        EXPECT_EQ(Text(s), text);
    }
}

TEST(PString, TrailingBlanksAndNonBreakingSpace) {
    const unsigned char text[] = {'a', ' ', '\t', ' ', ' '};
    // The array has no null, so the count must come from the length passed in. Two blanks go from
    // the end, and 5 - 2 leaves 3.
    EXPECT_EQ(LengthWithoutTrailingBlanks(text, 5), 3);  // the tab is not a blank here
    EXPECT_TRUE(IsNonBreakingSpace(0xA0));
    EXPECT_FALSE(IsNonBreakingSpace(' '));
}

TEST(PString, FindWordBounds) {
    struct Case {
        const char* text;
        int offset;
        int start;
        int length;
        bool blank;
    } cases[] = {
        {"ab  cd", 3, 2, 2, true},
        {"ab  cd", 0, 0, 2, false},
        {"ab  cd", 5, 4, 2, false},
        {"caf\xE9 x", 1, 0, 4, false},  // 0xE9 is a letter byte, not a blank
        {"caf\xE9 x", 3, 0, 4, false},
        {"x", 0, 0, 1, false},
    };
    for (const auto& c : cases) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(c.text);
        std::int32_t start = -1;
        // Both outputs start with wrong values, so a call that leaves one unset fails the checks
        // below.
        bool blank = !c.blank;
        EXPECT_EQ(FindWordBounds(bytes, static_cast<std::int32_t>(std::strlen(c.text)), c.offset, &start, &blank),
                  c.length)
            << c.text << " @" << c.offset;
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(blank, c.blank);
    }
}

}  // namespace
