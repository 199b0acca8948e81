// engine-harness [FILE...]: one engine per FILE, each in a resizable window
// of its own (one empty window without FILE), filled with the bytes of FILE
// as plain text (line ends become paragraph marks). Type, click, drag,
// double and triple click, use the arrow keys and the wheel; Ctrl+C copies
// the selection into the engine scrap and Ctrl+V pastes it, in the same or
// another window. Switching to another program puts the copy on the system
// clipboard; coming back takes what was copied elsewhere.
// With --html each FILE is read as a page through the HTML reader instead:
// its form fields are typed into, ticked, marked in the select strip and
// scrolled; keys go to the engine being edited (a field's or a cell's).
#include <QApplication>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "elements/flow_host.h"
#include "elements/form_fields.h"
#include "elements/frame_set.h"
#include "elements/scrap_objects.h"
#include "engine/engine_globals.h"
#include "engine/engine_host.h"
#include "engine/flow_view.h"
#include "engine/scrap_stream.h"
#include "html/entities.h"
#include "html/html_reader.h"
#include "platform/clipboard.h"
#include "toolbox/error_report.h"
#include "toolbox/font_set.h"
#include "toolbox/input.h"
#include "toolbox/memory.h"
#include "toolbox/pstring.h"
#include "tests/support/html_page.h"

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
    const bool html = argc > 1 && std::string(argv[1]) == "--html";
    if (html) {
        --argc;
        ++argv;
        LoadEntityTable();
    }
    {
        std::vector<std::unique_ptr<cEngineHost>> hosts;
        const int files = argc > 1 ? argc - 1 : 1;
        for (int f = 0; f < files; ++f) {
            auto host = std::make_unique<cEngineHost>(640, 480);
            if (argc > 1 && html) {
                std::ifstream in(argv[f + 1], std::ios::binary);
                const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                if (!in.good() && !in.eof()) {
                    std::fprintf(stderr, "engine-harness: cannot read %s\n", argv[f + 1]);
                    status = 1;
                    break;
                }
                if (const ResultCode r = ReadHtmlPage(bytes, argv[f + 1], host->Engine()); r != kNoErr) {
                    std::fprintf(stderr, "engine-harness: %s: result %d\n", argv[f + 1], static_cast<int>(r));
                    status = 1;
                    break;
                }
                cFlowEngine* page = &host->Engine();
                // The fields' values laid out before the page, so that they measure their text.
                for (cRunIterator it(page->Runs(), 0, cRunIterator::kInline); !it.Done(); it.Next())
                    if (auto* field = dynamic_cast<cTextFieldElement*>(it.Object()))
                        static_cast<void>(field->ValueEngine()->Lines().RecalcAll());
                static_cast<void>(page->Lines().RecalcAll());
                host->keyTarget = [page]() { return GetEditingEngine(page); };
            } else if (argc > 1) {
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
    if (html) FreeEntityTable();
    TermFlowEngine();
    return status;
}
