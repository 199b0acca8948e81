/*
 * Adds two commands to a command map: one asks for an address and starts its download, the other
 * shows download statistics for the page in the target window. StatisticsView decides both whether
 * the statistics item is enabled and what its dialog shows, so the two agree.
 */
#include "app/download_commands.h"

#include <string>

#include "app/application.h"
#include "app/common_window.h"
#include "app/html_doc.h"
#include "app/page_file.h"
#include "dialogs/download_dialogs.h"
#include "platform/commands.h"
#include "toolbox/link_ref.h"
#include "views/common_view.h"
#include "views/page_view.h"

namespace {

// The page view the statistics are about: a source view stands for the
// first page view of its file; the console has none.
PPageView* StatisticsView(platform::CommandTarget& target) {
    // A target that is not a document frame, or one whose active view is an image, gives none.
    auto* frame = dynamic_cast<PCommonWindow*>(&target);
    auto* view = frame ? dynamic_cast<PPageView*>(frame->GetActiveView()) : nullptr;
    if (!view || (view->GetFlags() & kConsoleViewFlag) != 0) return nullptr;
    if (view->IsSourceView()) return view->PageFile() ? view->PageFile()->FirstOtherView(view) : nullptr;
    return view;
}

}  // namespace

void RunDownloadRemoteFile() {
    std::string url;
    {
        // The inner block destroys the dialog before the download starts; only the address
        // outlives it.
        cDownloadFileDlg dialog;
        if (!dialog.RunForUrl(url)) return;
    }
    cLinkRef link;
    // An address the link does not accept ends the command without a message.
    if (link.SetFromAttrs(url.data(), static_cast<std::int32_t>(url.size()), nullptr) != kNoErr) return;
    if (cHtmlApp* app = GetApp()) app->DownloadRemoteFile(link, nullptr, nullptr);
    link.Clear();
}

void AddDownloadFileCommand(platform::CommandMap& map) {
    map.OnDo(kDownloadRemoteFileCommand, [](platform::CommandTarget&, std::uint32_t) { RunDownloadRemoteFile(); });
    map.OnState(kDownloadRemoteFileCommand,
                [](platform::CommandTarget&, platform::CommandState& state) { state.Enable(true); });
}

void AddDownloadStatsCommand(platform::CommandMap& map) {
    map.OnDo(kDownloadStatisticsCommand, [](platform::CommandTarget& target, std::uint32_t) {
        // The view is looked up afresh, since it may have changed after the item was enabled.
        PPageView* view = StatisticsView(target);
        if (!view) return;
        cDownloadStatsDlg dialog(view->Document(), view);
        static_cast<void>(dialog.Run());
    });
    map.OnState(kDownloadStatisticsCommand, [](platform::CommandTarget& target, platform::CommandState& state) {
        state.Enable(StatisticsView(target) != nullptr);
    });
}
