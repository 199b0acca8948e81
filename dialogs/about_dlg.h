// cAboutDlg: the About box (57664). It shows the version and the build and
// opens folded to 140 pixels; "Details >>" unfolds it to its full height
// and starts the credits scrolling, and folds it again.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/win_dlg.h"

namespace platform {
class TextScroller;
}

inline constexpr int kAboutFoldedHeight = 140;

// The credit lines the scroller shows.
const std::vector<std::string>& AboutCredits();

class cAboutDlg final : public cItemDlg {
public:
    cAboutDlg();
    ~cAboutDlg() override;

    void OnItem(std::uint32_t id, void* data) override;
    bool Expanded() const { return expanded_ != 0; }
    platform::TextScroller* Scroller() const { return scroller_.get(); }
    // Unfolds or folds, as "Details >>" does.
    void ToggleDetails();

protected:
    void OnInitDialog() override;
    void OnNotice(std::int32_t id, int notice) override;

private:
    std::int32_t expanded_ = 0;
    int fullHeight_ = 0;
    std::unique_ptr<platform::TextScroller> scroller_;
};

// Runs the About box modally.
void RunAboutBox();
