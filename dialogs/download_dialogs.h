// The dialogs of downloads: Download Remote File (the URL to fetch), the
// modeless "Downloading Remote File" window a page download shows while it
// runs, and Download Statistics (a page's size and its time over a modem).
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "dialogs/win_dlg.h"

namespace platform {
class BusyAnimation;
}
class cDownloadTask;
class PCommonDoc;
class PPageView;

// Template 307: the URL typed or pasted into 2150.
class cDownloadFileDlg : public cItemDlg {
public:
    cDownloadFileDlg();
    ~cDownloadFileDlg() override;
    // The modal run: true on OK, with the URL as typed (Windows-1252).
    bool RunForUrl(std::string& url);
    void OnItem(std::uint32_t id, void* data) override;

protected:
    bool DoDataExchange() override;

private:
    std::string url_;
};

// Template 350, modeless, owned by its download task: Cancel aborts it.
class cDownloadProgressDlg : public cItemDlg {
public:
    explicit cDownloadProgressDlg(cDownloadTask* task);
    ~cDownloadProgressDlg() override;

    // Shows the window at once (building it first).
    void ShowNow();
    void Hide() override;
    bool IsShown();
    // Between the bar (at 0) and the busy animation; nothing when the state
    // does not change.
    void SetBusy(bool busy);
    bool IsBusy() const { return busy_; }
    const platform::BusyAnimation* Animation() const { return animation_.get(); }
    void SetText(const std::string& text);
    std::string Text();
    void OnItem(std::uint32_t id, void* data) override;

protected:
    void OnNotice(std::int32_t id, int notice) override;
    void OnCancel() override;

private:
    cDownloadTask* task_;
    bool busy_ = false;
    std::unique_ptr<platform::BusyAnimation> animation_;
};

// One row of the statistics for a size S at v bits per second.
struct cDownloadRow {
    std::uint32_t kilobytes = 0;
    std::uint32_t seconds = 0;  // whole time, minutes included
};
// S / 1000 + 1 kilobytes and S x 8 / v + 1 seconds (in 64 bits, so that a
// large page does not wrap); the selected object's row shows 0 and 0 for
// nothing selected.
cDownloadRow ComputeDownloadRow(std::uint32_t size, std::uint32_t bitsPerSecond, bool objectRow);
// A part's share of the whole, 0 to 100, halves to even; 0 for a total of 0.
int DownloadBarPercent(std::uint32_t part, std::uint32_t total);
// The speed of list entry 1 to 7 (9,600 to 128,000; entry 5 is 56,400).
std::uint32_t ModemSpeedOfEntry(std::int32_t entry);

// Template 308, modal.
class cDownloadStatsDlg : public cItemDlg {
public:
    cDownloadStatsDlg(PCommonDoc* document, PPageView* view);
    ~cDownloadStatsDlg() override;
    void OnItem(std::uint32_t id, void* data) override;
    // Sizes of the last set-up.
    std::uint32_t ObjectSize() const { return objectSize_; }
    std::uint32_t PageSize() const { return pageSize_; }
    std::uint32_t TotalSize() const { return totalSize_; }

protected:
    void OnInitDialog() override;
    void OnNotice(std::int32_t id, int notice) override;

private:
    void Recompute();
    void ShowRow(std::uint32_t size, bool objectRow, std::int32_t kilobytesItem, std::int32_t minutesItem,
                 std::int32_t minLabel, std::int32_t secondsItem, std::uint32_t speed);

    PCommonDoc* document_;
    PPageView* view_;
    std::uint32_t objectSize_ = 0;
    std::uint32_t pageSize_ = 0;
    std::uint32_t totalSize_ = 0;
};
