// engine-harness [FILE...]: one engine per FILE, each in a resizable window
// of its own (one empty window without FILE), filled with the bytes of FILE
// as plain text (line ends become paragraph marks). Type, click, drag,
// double and triple click, use the arrow keys and the wheel; Ctrl+C copies
// the selection into the engine scrap and Ctrl+V pastes it, in the same or
// another window. Switching to another program puts the copy on the system
// clipboard; coming back takes what was copied elsewhere.
#include <QApplication>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "elements/scrap_objects.h"
#include "engine/engine_globals.h"
#include "engine/engine_host.h"
#include "engine/flow_view.h"
#include "engine/scrap_stream.h"
#include "platform/clipboard.h"
#include "toolbox/error_report.h"
#include "toolbox/font_set.h"
#include "toolbox/input.h"

namespace {

bool CommandKey(cFlowEngine& engine, const cEventRecord& event) {
    cEngineScrap* scrap = GetEngineScrap();
    if (!scrap) return false;
    const std::uint32_t code = event.message;
    if (code == 'c' || code == 'C' || code == 3) {
        if (const ResultCode r = scrap->CopySelection(engine); r != kNoErr) ReportError(r);
        return true;
    }
    if (code == 'v' || code == 'V' || code == 22) {
        cRunsWriter* reader = nullptr;
        ResultCode r = scrap->OpenStream(&reader);
        if (r == kNoErr && reader) r = engine.Replace(engine.Selection().Range(), cInsertSpec(reader));
        delete reader;
        if (r != kNoErr) ReportError(r);
        return true;
    }
    return false;
}

bool ReadPlainText(const char* path, std::string* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        *bytes += (text[i] == '\n' || text[i] == '\r') ? '\x18' : text[i];
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (IsFailure(InitFlowEngine(nullptr)) || IsFailure(StartEngineScrap())) {
        std::fprintf(stderr, "engine-harness: the engine did not start\n");
        TermFlowEngine();
        return 1;
    }
    InstallScrapObjectMakers();
    static_cast<void>(gFontSetTable->Add(new cFontSet(kDefaultFaceId)));
    platform::SetActivationListener([](bool active) {
        cEngineScrap* scrap = GetEngineScrap();
        if (!scrap) return;
        const ResultCode r = active ? scrap->ImportFromClipboard() : scrap->ExportToClipboard();
        if (r != kNoErr && r != kFlavorNotAvailableErr) ReportError(r);
    });
    int status = 0;
    {
        std::vector<std::unique_ptr<cEngineHost>> hosts;
        const int files = argc > 1 ? argc - 1 : 1;
        for (int f = 0; f < files; ++f) {
            auto host = std::make_unique<cEngineHost>(640, 480);
            if (argc > 1) {
                std::string bytes;
                if (!ReadPlainText(argv[f + 1], &bytes)) {
                    std::fprintf(stderr, "engine-harness: cannot read %s\n", argv[f + 1]);
                    status = 1;
                    break;
                }
                cDataRef ref;
                ref.SetBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
                static_cast<void>(host->Engine().Replace(cTextRange(0, 0), cInsertSpec(ref, nullptr, nullptr)));
                host->Engine().SetSelection(cTextRange(0, 0));
            }
            cFlowEngine* engine = &host->Engine();
            host->onCommandKey = [engine](const cEventRecord& event) { return CommandKey(*engine, event); };
            host->Window().SetResizable(true);
            host->Window().Show();
            hosts.push_back(std::move(host));
        }
        if (status == 0) status = app.exec();
        platform::SetActivationListener(nullptr);
        if (cEngineScrap* scrap = GetEngineScrap()) static_cast<void>(scrap->ExportToClipboard()); // as at exit
        if (cEngineScrap* scrap = GetEngineScrap()) scrap->Clear(); // before the engines go
    }
    StopEngineScrap();
    TermFlowEngine();
    return status;
}
