// engine-harness [--html] [FILE...]: one engine per FILE, each in a
// resizable window of its own (one empty window without FILE), filled with
// the bytes of FILE as plain text (line ends become paragraph marks), or
// with --html read as a page. Type, click, drag,
// double and triple click, use the arrow keys and the wheel; Ctrl+C copies
// the selection into the engine scrap and Ctrl+V pastes it, in the same or
// another window. Switching to another program puts the copy on the system
// clipboard; coming back takes what was copied elsewhere. A selection drags
// (a copy) to another place, another window or another program, and what
// is dragged in drops at the drop caret.
#include <QApplication>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "elements/flow_host.h"
#include "elements/form_fields.h"
#include "elements/scrap_objects.h"
#include "elements/drop_tracker.h"
#include "elements/frame_set.h"
#include "engine/engine_drag.h"
#include "engine/engine_globals.h"
#include "engine/flow_selection.h"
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

// A window's engine that drags its selection and takes drops, as a page
// view will: a press on the selection starts a drag once the pointer leaves
// the start rectangle, any other press is the engine's.
class DragHost : public cEngineHost {
  public:
    DragHost() : cEngineHost(640, 480), receiver_(Track, Receive, nullptr, this) {
        receiver_.AttachToWindow(&Window());
    }
    ~DragHost() override { receiver_.AttachToWindow(nullptr); }

    void MouseDown(platform::WindowSurface* window, const cEventRecord& event) override {
        const cShortPoint point{event.v, event.h};
        const cTextRange range = Engine().Selection().Range();
        if (range.start.offset != range.end.offset && !(event.modifiers & kRightButton) &&
            Engine().Selection().HitsSelection(point)) {
            cDragSendProc sender(&Engine(), range);
            if (sender.DoDrag(point)) return;
        }
        cEngineHost::MouseDown(window, event);
    }

  private:
    static std::uint32_t Track(std::int16_t message, void*, void* refCon, cDragRef* drag) {
        auto* host = static_cast<DragHost*>(refCon);
        if (message == kTrackEnter) {
            host->tracker_ = std::make_unique<cDropTracker>(drag, &host->Engine(), nullptr, nullptr, cTextRange());
        }
        if (!host->tracker_) return kDropNone;
        const bool target = host->tracker_->Track(message);
        if (message == kTrackLeave) host->tracker_.reset();
        return target ? kDropCopy : kDropNone;
    }

    static std::uint32_t Receive(void*, void* refCon, cDragRef* drag) {
        auto* host = static_cast<DragHost*>(refCon);
        if (!host->tracker_ || !host->tracker_->Track(kTrackInWindow)) {
            host->tracker_.reset();
            return kDropNone;
        }
        cFlowEngine* engine = host->tracker_->TargetEngine();
        const cTextPos at = host->tracker_->DropCaret();
        host->tracker_.reset();  // the caret goes before the text changes
        const ResultCode r = cFlavorEnumerator(engine, drag).ForEachItem(at);
        if (r != kNoErr) ReportError(r);
        return r == kNoErr ? kDropCopy : kDropNone;
    }

    cDragRef receiver_;
    std::unique_ptr<cDropTracker> tracker_;
};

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

bool ReadWholeFile(const char* path, std::string* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Reads the page into the engine as the page view would; what the page
// keeps beside its body (frames, raw head, form store) is not shown here.
// The reader outlives the engine, as the page view's does.
bool ReadPage(const char* path, cFlowEngine& engine, std::vector<std::unique_ptr<cHtmlReader>>& readers) {
    std::string bytes;
    if (!ReadWholeFile(path, &bytes)) return false;
    char* block = static_cast<char*>(NewSizedBlock(static_cast<std::uint32_t>(bytes.size())));
    if (!block) return false;
    if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
    Str255 name;
    PStringAssignBytes(name, path, static_cast<std::int32_t>(std::strlen(path)));
    cHtmlReader* reader = nullptr;
    cFrameSetGrid* grid = nullptr;
    char* head = nullptr;
    cFlowEngine* formStore = nullptr;
    std::uint32_t formOffset = 0;
    const ResultCode r = ParseHtml(&block, name, engine, &reader, &grid, &head, &formStore, &formOffset);
    FreeSizedBlock(block);
    if (head) FreeSizedBlock(head);
    delete grid;
    readers.emplace_back(reader);
    if (r != kNoErr) ReportError(r);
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
    LoadEntityTable();
    static_cast<void>(gFontSetTable->Add(new cFontSet(kDefaultFaceId)));
    platform::SetActivationListener([](bool active) {
        cEngineScrap* scrap = GetEngineScrap();
        if (!scrap) return;
        const ResultCode r = active ? scrap->ImportFromClipboard() : scrap->ExportToClipboard();
        if (r != kNoErr && r != kFlavorNotAvailableErr) ReportError(r);
    });
    int status = 0;
    {
        std::vector<std::unique_ptr<cHtmlReader>> readers;
        std::vector<std::unique_ptr<DragHost>> hosts;
        const bool html = argc > 1 && std::strcmp(argv[1], "--html") == 0;
        const int first = html ? 2 : 1;
        const int files = argc > first ? argc - first : 1;
        for (int f = 0; f < files; ++f) {
            auto host = std::make_unique<DragHost>();
            const char* file = argc > first ? argv[first + f] : nullptr;
            if (file && html) {
                if (!ReadPage(file, host->Engine(), readers)) {
                    std::fprintf(stderr, "engine-harness: cannot read %s\n", file);
                    status = 1;
                    break;
                }
                host->Engine().SetSelection(cTextRange(0, 0));
                cFlowEngine* page = &host->Engine();
                // The fields' values laid out before the page, so that they measure their text.
                for (cRunIterator it(page->Runs(), 0, cRunIterator::kInline); !it.Done(); it.Next())
                    if (auto* field = dynamic_cast<cTextFieldElement*>(it.Object()))
                        static_cast<void>(field->ValueEngine()->Lines().RecalcAll());
                static_cast<void>(page->Lines().RecalcAll());
                // Keys go to the engine being edited: a form field's or a cell's.
                host->keyTarget = [page]() { return GetEditingEngine(page); };
            } else if (file) {
                std::string bytes;
                if (!ReadPlainText(file, &bytes)) {
                    std::fprintf(stderr, "engine-harness: cannot read %s\n", file);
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
    FreeEntityTable();
    TermFlowEngine();
    return status;
}
