/*
 * Checks how result codes turn into what the user sees and how string resources load. ReportError
 * is watched through a recorder that collects notices, so each case can tell silence, a worded
 * message and a bare number apart.
 */
#include "toolbox/error_report.h"

#include <gtest/gtest.h>

#include "tests/support/notice_recorder.h"
#include "toolbox/pstring.h"

namespace {

// A code and the exact notice text expected for it.
struct ReportCase {
    ResultCode code;
    const char* shown;  // null: nothing is shown
};

// Codes without a message show their decimal number. The lowest 32-bit value is written as a
// subtraction because 2147483648 does not fit in an int.
TEST(ReportError, ShowsTheMessageOfEachCode) {
    const ReportCase cases[] = {
        {ToResult(0), nullptr},
        {ToResult(-128), nullptr},
        {ToResult(-108), "There is not enough memory"},
        {ToResult(-508), "The URL cannot be accessed"},
        {ToResult(0x1FFFF), "Quillet does not support this file type"},
        {ToResult(0x2FFFF),
         "The specified frame has no name. Please name it using the Frame properties dialog box and try again"},
        {ToResult(-43), "File not found"},
        {ToResult(-36), "-36"},
        {ToResult(-1857), "-1857"},
        {ToResult(-1), "-1"},  // must not be confused with 0xFFFF-low private codes
        {ToResult(-2147483647 - 1), "-2147483648"},
    };
    for (const auto& c : cases) {
        // A fresh recorder for each case, in place before the report, so its list holds that
        // case's notices alone.
        platform::ScopedNoticeRecorder recorder;
        ReportError(c.code);
        if (!c.shown) {
            EXPECT_TRUE(recorder.notices.empty()) << c.code;
            continue;
        }
        ASSERT_EQ(recorder.notices.size(), 1u) << c.code;
        EXPECT_EQ(recorder.notices[0].text, c.shown);
        EXPECT_EQ(recorder.notices[0].icon, platform::NoticeIcon::Stop);
    }
}

// The sign of the low 16 bits decides: 0x10000 has zero there and is no failure.
TEST(ReportError, PrivateCodesFailTheLowBitsTest) {
    EXPECT_TRUE(IsFailure(kFileTypeNotSupported));
    EXPECT_TRUE(IsFailure(kFrameHasNoName));
    EXPECT_NE(kFileTypeNotSupported, -1);
    EXPECT_FALSE(IsFailure(ToResult(0x10000)));
    EXPECT_TRUE(IsFailure(ToResult(-39)));
}

TEST(LoadStringP, LoadsByBaseAndOffset) {
    Str255 text;
    LoadStringP(text, 27010, 8);
    EXPECT_EQ(PStringText(text), "File not found");
    // A nonzero length byte, so the empty result has to come from the failed load.
    text[0] = 7;
    LoadStringP(text, 27010, 999);
    EXPECT_EQ(text[0], 0);
}

}  // namespace
