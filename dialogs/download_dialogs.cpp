/*
 * Trims the typed URL, switches a download's window between a progress bar and a busy animation,
 * and works out sizes and modem times for the statistics. The progress window is built lazily:
 * showing it, changing its busy state or setting its text creates it when needed, and a failed
 * creation makes the call do nothing. In the statistics, sizes are taken once at set-up and a
 * change of speed only recomputes the rows from them.
 */
#include "dialogs/download_dialogs.h"

#include <cmath>

#include "app/downloads.h"
#include "platform/busy_animation.h"
#include "platform/dialog.h"
#include "resources/dialogs/dialog_ids.h"
#include "views/page_view.h"

// ---- cDownloadFileDlg

cDownloadFileDlg::cDownloadFileDlg() : cItemDlg(kDownloadFileDialog) {}

cDownloadFileDlg::~cDownloadFileDlg() = default;

bool cDownloadFileDlg::RunForUrl(std::string& url) {
    // Cleared first so that text from an earlier run cannot come back. Unless the run ends with
    // OK, the caller's string is emptied too.
    url_.clear();
    const bool ok = Run() == platform::kDialogOk;
    url = ok ? url_ : std::string();
    return ok;
}

// Reads the edit item and trims spaces and line ends at both ends: "  a.gif \r\n" becomes "a.gif".
// Tabs and inner spaces stay, and an empty result is still accepted.
bool cDownloadFileDlg::DoDataExchange() {
    if (platform::Dialog* d = GetItem(kDownloadUrlItem)) url_ = d->ItemText(kDownloadUrlItem);
    // A URL pasted with its line end still names the same file.
    while (!url_.empty() && (url_.back() == '\n' || url_.back() == '\r' || url_.back() == ' ')) url_.pop_back();
    std::size_t lead = 0;
    while (lead < url_.size() && (url_[lead] == ' ' || url_[lead] == '\n' || url_[lead] == '\r')) ++lead;
    url_.erase(0, lead);
    return true;
}

void cDownloadFileDlg::OnItem(std::uint32_t, void*) {}

// ---- cDownloadProgressDlg

cDownloadProgressDlg::cDownloadProgressDlg(cDownloadTask* task) : cItemDlg(kDownloadProgressDialog), task_(task) {}

cDownloadProgressDlg::~cDownloadProgressDlg() {
    // The animation lives in the window: it goes first.
    animation_.reset();
}

void cDownloadProgressDlg::ShowNow() {
    if (!HasWindow() && !CreateModeless()) return;
    Window()->Show(true);
}

void cDownloadProgressDlg::Hide() {
    if (HasWindow()) Window()->Show(false);
}

bool cDownloadProgressDlg::IsShown() { return HasWindow() && Window()->IsShown(); }

void cDownloadProgressDlg::SetBusy(bool busy) {
    // A new dialog is not busy, so SetBusy(false) on it returns here without building a window.
    if (busy == busy_) return;
    if (!HasWindow() && !CreateModeless()) return;
    platform::Dialog* d = Window();
    if (!busy) {
        if (animation_) animation_->Stop();
        // The bar goes back to 0 before it is shown again, so no old position appears.
        d->SetItemProgress(kProgressBarItem, 0);
        d->ShowItem(kProgressBarItem, true);
    } else {
        d->ShowItem(kProgressBarItem, false);
        // Made on the first busy period, in the bar's place, and reused for later ones.
        if (!animation_) animation_ = platform::MakeBusyAnimationOver(*d, kProgressBarItem);
        if (animation_) animation_->Start();
    }
    // Set last: when the window could not be built the old state stands, and the next call tries
    // again.
    busy_ = busy;
}

void cDownloadProgressDlg::SetText(const std::string& text) {
    if (!HasWindow() && !CreateModeless()) return;
    Window()->SetItemText(kProgressTextItem, text);
}

std::string cDownloadProgressDlg::Text() { return HasWindow() ? Window()->ItemText(kProgressTextItem) : std::string(); }

void cDownloadProgressDlg::OnNotice(std::int32_t id, int notice) {
    if (id == kProgressCancelItem && notice == platform::kNoticeClicked) OnCancel();
}

void cDownloadProgressDlg::OnCancel() {
    // The task deletes this dialog as it ends.
    if (cDownloadTask* task = task_) {
        // Cleared before Abort so that a second cancel finds no task. Since Abort may delete this
        // dialog, the task is called through a local copy and no member is touched afterwards.
        task_ = nullptr;
        task->Abort();
    }
}

void cDownloadProgressDlg::OnItem(std::uint32_t, void*) {}

// ---- statistics

cDownloadRow ComputeDownloadRow(std::uint32_t size, std::uint32_t bitsPerSecond, bool objectRow) {
    // Only the object row treats size 0 as nothing; a total of 0 gives 1 kilobyte and 1 second
    // through the sums below.
    if (objectRow && size == 0) return {};
    cDownloadRow row;
    row.kilobytes = size / 1000 + 1;
    const std::uint64_t bits = static_cast<std::uint64_t>(size) * 8;
    // Whole division plus one: 100,000 bytes at 28,800 give 800,000 / 28,800 = 27, so 28 seconds.
    // A speed of 0 divides by 1 instead.
    row.seconds = static_cast<std::uint32_t>(bits / (bitsPerSecond ? bitsPerSecond : 1) + 1);
    return row;
}

int DownloadBarPercent(std::uint32_t part, std::uint32_t total) {
    if (total == 0) return 0;
    // In the default rounding mode 1 of 8 is 12.5 and gives 12, while 3 of 8 is 37.5 and gives 38.
    // Nothing is clamped, so the part must not exceed the total.
    return static_cast<int>(std::nearbyint(static_cast<double>(part) * 100.0 / total));
}

std::uint32_t ModemSpeedOfEntry(std::int32_t entry) {
    static constexpr std::uint32_t kSpeeds[] = {9600, 14400, 28800, 33600, 56400, 68000, 128000};
    // An entry outside the list, such as 0, counts as the slowest speed.
    if (entry < 1 || entry > 7) return kSpeeds[0];
    return kSpeeds[entry - 1];
}

cDownloadStatsDlg::cDownloadStatsDlg(PCommonDoc* document, PPageView* view)
    : cItemDlg(kDownloadStatsDialog), document_(document), view_(view) {}

cDownloadStatsDlg::~cDownloadStatsDlg() = default;

void cDownloadStatsDlg::OnInitDialog() {
    // Selected before Recompute, which reads the speed back from the list; entry 1 is 9,600.
    SetComboSelection(kModemSpeedItem, 1);
    objectSize_ = 0;
    // One call gives both sizes: the page's as the result, the object's through the pointer.
    // Without a view both are 0.
    pageSize_ = view_ ? view_->EstimateDownloadSize(&objectSize_) : 0;
    // Until frame sets have panes every document is one page: its total is
    // its own estimate and the frame row has nothing to show.
    totalSize_ = pageSize_;
    for (std::int32_t id : {kFrameRowLabel, kFrameKLabel, kFrameMinLabel, kFrameSecLabel, kFrameKilobytesItem,
                            kFrameSecondsItem, kFrameMinutesItem, kFrameBarItem})
        ShowItem(static_cast<std::uint32_t>(id), false);
    Recompute();
}

void cDownloadStatsDlg::OnNotice(std::int32_t id, int notice) {
    if (id == kModemSpeedItem && notice == platform::kNoticeSelectionEnded) OnItem(kModemSpeedItem, this);
}

void cDownloadStatsDlg::OnItem(std::uint32_t id, void*) {
    if (id == static_cast<std::uint32_t>(kModemSpeedItem) && view_) Recompute();
}

void cDownloadStatsDlg::ShowRow(std::uint32_t size, bool objectRow, std::int32_t kilobytesItem,
                                std::int32_t minutesItem, std::int32_t minLabel, std::int32_t secondsItem,
                                std::uint32_t speed) {
    const cDownloadRow row = ComputeDownloadRow(size, speed, objectRow);
    SetItemInt(static_cast<std::uint32_t>(kilobytesItem), static_cast<std::int32_t>(row.kilobytes));
    // 100,000 bytes at 9,600 take 84 seconds, shown as 1 minute and 24 seconds. Below 60 the
    // minutes item and its label are hidden, and the item's old number is left in place.
    const bool minutes = row.seconds >= 60;
    SetItemInt(static_cast<std::uint32_t>(secondsItem), static_cast<std::int32_t>(minutes ? row.seconds % 60 : row.seconds));
    if (minutes) SetItemInt(static_cast<std::uint32_t>(minutesItem), static_cast<std::int32_t>(row.seconds / 60));
    ShowItem(static_cast<std::uint32_t>(minutesItem), minutes);
    ShowItem(static_cast<std::uint32_t>(minLabel), minutes);
}

void cDownloadStatsDlg::Recompute() {
    const std::uint32_t speed = ModemSpeedOfEntry(GetComboSelection(kModemSpeedItem));
    platform::Dialog* d = Window();
    ShowRow(objectSize_, true, kObjectKilobytesItem, kObjectMinutesItem, kObjectMinLabel, kObjectSecondsItem, speed);
    if (d) d->SetItemProgress(kObjectBarItem, DownloadBarPercent(objectSize_, totalSize_));
    ShowRow(totalSize_, false, kTotalKilobytesItem, kTotalMinutesItem, kTotalMinLabel, kTotalSecondsItem, speed);
    // The total is the measure for the object's bar, so its own is full.
    if (d) d->SetItemProgress(kTotalBarItem, 100);
}
