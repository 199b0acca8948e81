/*
 * Fills the About box from the string table, measures it, folds it, and then lets clicks drive the
 * credits. Clicks come in through OnNotice and are passed to OnItem, which picks between unfolding
 * and starting or stopping the scroller. The scroller may be null, so its uses are guarded and the
 * box still folds and unfolds without it.
 */
#include "dialogs/about_dlg.h"

#include "platform/string_table.h"
#include "platform/text_scroller.h"
#include "resources/dialogs/dialog_ids.h"

namespace {

constexpr int kVersionString = 5049;
constexpr int kBuildString = 5047;
// The scroller sits this far inside its placeholder.
constexpr int kScrollerInset = 2;

}  // namespace

// The list is built on the first call and lives until the program ends, so the reference stays
// valid.
const std::vector<std::string>& AboutCredits() {
    static const std::vector<std::string> lines = {
        "Quillet",
        "",
        "Page layout and editing",
        "The Quillet developers",
        "",
        "Source view and colours",
        "The Quillet developers",
        "",
        "Images and maps",
        "The Quillet developers",
        "",
        "Sites and transfers",
        "The Quillet developers",
        "",
        "Testing",
        "Everyone who sent a page",
        "",
        "Thank you for writing the Web.",
    };
    return lines;
}

cAboutDlg::cAboutDlg() : cItemDlg(kAboutDialog) {}

// Defined here because the header only forward-declares TextScroller, and the unique_ptr needs the
// full type to delete it.
cAboutDlg::~cAboutDlg() = default;

void cAboutDlg::OnInitDialog() {
    platform::Dialog& dialog = PrepareDialog();
    std::string text;
    platform::LookupString(kVersionString, text);
    dialog.SetItemText(kAboutVersionItem, text);
    platform::LookupString(kBuildString, text);
    dialog.SetItemText(kAboutBuildItem, text);
    platform::WindowRect place = dialog.ItemRect(kAboutNamesItem);
    place.left += kScrollerInset;
    place.top += kScrollerInset;
    place.right -= kScrollerInset;
    place.bottom -= kScrollerInset;
    scroller_ = platform::TextScroller::Create(dialog, kAboutScrollerItem, place);
    if (scroller_) scroller_->SetTextItems(AboutCredits());
    int width = 0;
    // The full height has to be read before the window is folded, as ToggleDetails later restores
    // this value.
    dialog.WindowSize(width, fullHeight_);
    expanded_ = 0;
    dialog.SetWindowHeight(kAboutFoldedHeight);
}

void cAboutDlg::ToggleDetails() {
    platform::Dialog& dialog = PrepareDialog();
    // The flag flips first, so the height and the scroller below both follow the new state.
    expanded_ = !expanded_;
    dialog.SetWindowHeight(expanded_ ? fullHeight_ : kAboutFoldedHeight);
    if (!scroller_) return;
    if (expanded_) {
        scroller_->Start();
        scroller_->Show(true);
    } else {
        scroller_->Stop();
        scroller_->Show(false);
    }
}

void cAboutDlg::OnNotice(std::int32_t id, int notice) {
    // Notices other than clicks go to the base class; clicks stop here.
    if (notice != platform::kNoticeClicked) return cItemDlg::OnNotice(id, notice);
    OnItem(static_cast<std::uint32_t>(id), nullptr);
}

void cAboutDlg::OnItem(std::uint32_t id, void*) {
    if (id == static_cast<std::uint32_t>(kAboutDetailsItem)) ToggleDetails();
    else if (id == static_cast<std::uint32_t>(kAboutStartItem) && scroller_) scroller_->Start();
    else if (id == static_cast<std::uint32_t>(kAboutStopItem) && scroller_) scroller_->Stop();
}

void RunAboutBox() {
    cAboutDlg dialog;
    static_cast<void>(dialog.Run());  // OK is the only way out; nothing to take back
}
