// cTextFrame: the frame window of HTML documents (page windows, source
// windows, frame-set windows). It gives the workspace and the registry its
// state (the document kind and the file's path), and puts the text-colour
// submenu into "&Style" of the page menu the first time a page window
// loads, enabled only while a page window is active.
#pragma once
#include <cstdint>
#include <string>

#include "app/common_window.h"

inline constexpr int kStyleMenuString = 25684;  // "&Style"
inline constexpr int kColorItemPosition = 11;    // "&Color" in it

class cTextFrame : public PCommonWindow {
public:
    explicit cTextFrame(platform::MainWindow& main) : PCommonWindow(main) {}

    // The window in the main window with its menu, then the colour menu
    // (once per run).
    bool LoadFrame(const std::string& classGuid, std::uint32_t menuId, const std::string& title,
                   PCommonDoc* document, PCommonView* view) override;

    // Kind and path of the document's page file; none for an untitled one.
    StateRecord GetState() override;
    // Whether the record names the frame's default title (empty for page
    // windows, so that no record of GetState matches).
    bool Match(const StateRecord* record, std::uint32_t flags) override;
    std::uint32_t InitDocument(platform::Document* document, const StateRecord* record) override;
    void ActivateView(PCommonView* view) override { SetActiveView(view); }
    PCommonView* GetFrameSetView() const override { return frameSetView_; }

    const platform::CommandMap* GetCommandMap() const override;

protected:
    void OnActivate(bool active) override;
    PCommonView* frameSetView_ = nullptr;
};

// The menu a frame patches: its own when it has one, else the main window's.
// Enables (or grays) "&Color" in "&Style" of the menu; false when the menu
// has no such popup.
bool SetColorItemEnabled(std::uint32_t menuId, bool enabled);
