// The statistics' arithmetic and the progress window's two displays.
#include <gtest/gtest.h>

#include "dialogs/download_dialogs.h"
#include "platform/busy_animation.h"
#include "platform/dialog.h"
#include "resources/dialogs/dialog_ids.h"

namespace {

// Checks the size and time figures as plain functions, then switches a shown progress window
// between its bar and its busy animation. A row's kilobytes are size / 1000 + 1 and its seconds
// size x 8 / speed + 1, with both divisions dropping the fraction: 300000 bytes at 9600 give 301
// and 251. A zero size gives 0 and 0 instead of 1 and 1 when the row is an object row.
TEST(DownloadStatistics, RowsCountKilobytesAndSecondsAfterDividing) {
    const struct {
        std::uint32_t size, speed;
        bool objectRow;
        std::uint32_t kilobytes, seconds;
    } cases[] = {
        {12345, 28800, false, 13, 4},
        {300000, 9600, false, 301, 251},   // 4 min 11 sec
        {1000, 9600, false, 2, 1},
        {70000, 56400, false, 71, 10},
        {0, 9600, false, 1, 1},            // an empty page still shows 1 K and 1 sec
        {0, 9600, true, 0, 0},             // nothing selected
        {600000000, 9600, false, 600001, 500001},  // S x 8 past 32 bits
    };
    for (const auto& c : cases) {
        const cDownloadRow row = ComputeDownloadRow(c.size, c.speed, c.objectRow);
        EXPECT_EQ(row.kilobytes, c.kilobytes) << c.size;
        EXPECT_EQ(row.seconds, c.seconds) << c.size;
    }
}

TEST(DownloadStatistics, BarsRoundHalvesToEvenAndAnEmptyTotalShowsNothing) {
    // 1/8 is 12.5 percent and goes down to 12, while 3/8 is 37.5 and goes up to 38.
    EXPECT_EQ(DownloadBarPercent(1, 8), 12);
    EXPECT_EQ(DownloadBarPercent(3, 8), 38);
    EXPECT_EQ(DownloadBarPercent(5, 8), 62);
    EXPECT_EQ(DownloadBarPercent(8, 8), 100);
    EXPECT_EQ(DownloadBarPercent(0, 0), 0);
    EXPECT_EQ(DownloadBarPercent(5, 0), 0);
    const std::uint32_t speeds[] = {9600, 14400, 28800, 33600, 56400, 68000, 128000};
    for (int entry = 1; entry <= 7; ++entry) EXPECT_EQ(ModemSpeedOfEntry(entry), speeds[entry - 1]);
}

TEST(DownloadProgress, BusyTwiceMakesOneAnimationAndBackShowsTheBarAtZero) {
    cDownloadProgressDlg dialog(nullptr);
    dialog.ShowNow();
    ASSERT_TRUE(dialog.HasWindow());
    // A bar away from zero beforehand makes the later reading of 0 prove a reset.
    dialog.Window()->SetItemProgress(kProgressBarItem, 40);
    dialog.SetBusy(true);
    const platform::BusyAnimation* first = dialog.Animation();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->Running());
    EXPECT_FALSE(dialog.Window()->ItemShown(kProgressBarItem));
    dialog.SetBusy(true);
    EXPECT_EQ(dialog.Animation(), first);
    dialog.SetBusy(false);
    // Stopping keeps the animation object, so the next busy spell restarts the same one.
    EXPECT_FALSE(first->Running());
    EXPECT_TRUE(dialog.Window()->ItemShown(kProgressBarItem));
    EXPECT_EQ(dialog.Window()->ItemProgress(kProgressBarItem), 0);
    dialog.SetBusy(true);
    EXPECT_EQ(dialog.Animation(), first);
    EXPECT_TRUE(first->Running());
}

}  // namespace
