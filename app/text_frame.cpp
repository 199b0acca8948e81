#include "app/text_frame.h"

#include "app/common_doc.h"
#include "app/download_commands.h"
#include "app/page_file.h"
#include "app/text_color_menu.h"
#include "app/window_state.h"
#include "platform/document_template.h"
#include "toolbox/error_report.h"
#include "views/page_view.h"

namespace {

std::string StyleMenuText() {
    unsigned char text[256];
    LoadStringP(text, kStyleMenuString, 0);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

}  // namespace

bool SetColorItemEnabled(std::uint32_t menuId, bool enabled) {
    return platform::SetMenuItemGrayed(menuId, StyleMenuText(), kColorItemPosition, !enabled);
}

bool cTextFrame::LoadFrame(const std::string& classGuid, std::uint32_t menuId, const std::string& title,
                           PCommonDoc* document, PCommonView* view) {
    const bool loaded = PCommonWindow::LoadFrame(classGuid, menuId, title, document, view);
    if (!TextColorMenuInstalled()) {
        // The page menu is shared by every page window: the submenu goes in once.
        TextColorMenu().Fill();
        if (platform::AttachMenuPopup(menuId, StyleMenuText(), kColorItemPosition, TextColorMenu().Items()))
            TextColorMenuInstalled() = true;
    }
    return loaded;
}

StateRecord cTextFrame::GetState() {
    PCommonDoc* document = GetActiveDocument();
    if (!document) return {};
    cWindowState state;
    state.kind = document->GetKind();
    auto* page = dynamic_cast<PPageView*>(GetActiveView());
    if (page && page->PageFile()) state.text = page->PageFile()->GetPath();
    if (state.text.empty()) return {};  // an untitled page stays out of the workspace
    return state.Pack();
}

bool cTextFrame::Match(const StateRecord* record, std::uint32_t) {
    if (!record) return false;
    cWindowState state;
    state.Unpack(record->data(), record->size());
    // The default title of page windows, from their frame's resource string,
    // is empty.
    return state.text.empty();
}

std::uint32_t cTextFrame::InitDocument(platform::Document* document, const StateRecord* record) {
    // With a record the registry opens the page through the application.
    if (!record && document) document->OnNewDocument();
    return 0;
}

void cTextFrame::OnActivate(bool active) {
    PCommonWindow::OnActivate(active);
    static_cast<void>(SetColorItemEnabled(MenuId(), active));  // a menu without "&Style" changes nothing
}

const platform::CommandMap* cTextFrame::GetCommandMap() const {
    // The base's map is one static of its own, whichever frame asks.
    static const platform::CommandMap map = [this] {
        platform::CommandMap m(PCommonWindow::GetCommandMap());
        m.OnDo(kTextColorFirstCommand, kTextColorLastCommand,
               [](platform::CommandTarget&, std::uint32_t id) { static_cast<void>(TextColorMenu().OnCommand(id)); });
        m.OnState(kTextColorFirstCommand, kTextColorLastCommand,
                  [](platform::CommandTarget&, platform::CommandState& state) { state.Enable(true); });
        // Downloads.
        AddDownloadStatsCommand(m);
        // Find and replace: the page view in front answers them.
        for (const auto& [first, last] : {std::pair<std::uint32_t, std::uint32_t>{57636, 57636}, {26840, 26845}}) {
            m.OnDo(first, last, [](platform::CommandTarget& target, std::uint32_t id) {
                if (PCommonView* view = static_cast<cTextFrame&>(target).GetActiveView())
                    static_cast<void>(view->DoCommand(id, 0));  // the view names every id of the range
            });
            m.OnState(first, last, [](platform::CommandTarget& target, platform::CommandState& state) {
                PCommonView* view = static_cast<cTextFrame&>(target).GetActiveView();
                bool enabled = false, usesCheck = false;
                std::uint16_t mark = 0;
                unsigned char text[256] = {0};
                if (view) static_cast<void>(view->GetCommandState(state.Id(), enabled, usesCheck, mark, text));  // always 0
                state.Enable(enabled);
            });
        }
        return m;
    }();
    return &map;
}
