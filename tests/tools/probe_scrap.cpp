// scrap IN [OPS...]: copy and paste between two pages through the engine
// scrap and the real system clipboard. IN is page A; page B starts empty
// with A's page data.
#include <cstdio>
#include <memory>
#include <string>

#include "elements/scrap_objects.h"
#include "engine/engine_globals.h"
#include "engine/flow_engine.h"
#include "engine/engine_drag.h"
#include "engine/scrap_stream.h"
#include "platform/drag.h"
#include "html/entities.h"
#include "html/loaded_page.h"
#include "html/page_save.h"
#include "platform/clipboard.h"
#include "platform/text_codec.h"
#include "probe.h"
#include "toolbox/preferences.h"
#include "toolbox/pstring.h"

namespace probe {
namespace {

// Runs a script of operations, given as arguments, on two in-memory pages that share one engine
// scrap. Scrap() sets up preferences, entities and the scrap's object makers, Run() loads page A
// and steps through the operations, and each operation prints its name and a result code. Copy and
// paste go through the scrap, deactivate and activate move it to and from the clipboard, and drag
// and drop feed a scripted receiver built on cDragRef. An engine error in an operation is only
// printed and the script goes on, while a malformed operation ends the run with the usage message.
constexpr const char* kUsage = "scrap IN [OPS...]";

struct Session {
    std::unique_ptr<cFlowEngine> a;
    std::unique_ptr<cFlowEngine> b;
    // Declared after the engines, so it is destroyed before them. Both pages are written with this
    // one page's data and base link.
    cLoadedPage page;

    // Only the exact names A and B are known; anything else gives null, which the operations
    // answer with the usage message. The pointer is borrowed, and one for B dies when "plain B"
    // replaces that engine.
    cFlowEngine* Engine(const std::string& name) {
        if (name == "A") return a.get();
        if (name == "B") return b.get();
        return nullptr;
    }
};

bool ParseOffset(const std::string& text, std::uint32_t* value) {
    long long v = 0;
    // ParseInt() lets values up to 0xFFFFFFFF and negative ones through; the tighter limit keeps
    // an offset within a signed 32-bit number. On failure *value is left as it was.
    if (!ParseInt(text, &v) || v < 0 || v > 0x7FFFFFFF) return false;
    *value = static_cast<std::uint32_t>(v);
    return true;
}

void PrintCode(const char* op, ResultCode code) {
    std::printf("%s %d\n", op, static_cast<int>(code));
}


// The receiving side of one page, as a window's drop target would be.
struct DropTarget {
    cFlowEngine* engine;
    // Where the drop lands, fixed beforehand by the script instead of being worked out from a
    // mouse position.
    std::uint32_t offset;
    // A drag of this page's own selection over itself.
    const cFlowEngine* sourceEngine = nullptr;
    cTextRange sourceRange;
    // Keeps the error of the insertion itself, since the drop effect can only say that nothing was
    // dropped.
    ResultCode received = kNoErr;
};

// Answers whether the drop would be taken, without changing the page. Both ends of the source
// range count as inside it: with 3 to 7 selected, offsets 3 and 7 are refused and 8 is allowed. A
// foreign drop leaves sourceEngine null, so the range test does not apply to it.
std::uint32_t TrackDrop(std::int16_t message, void*, void* refCon, cDragRef* drag) {
    auto* t = static_cast<DropTarget*>(refCon);
    if (message == kTrackLeave) return kDropNone;
    // A selection is never dropped onto itself.
    if (t->sourceEngine == t->engine && t->offset >= t->sourceRange.start.offset &&
        t->offset <= t->sourceRange.end.offset)
        return kDropNone;
    return CanAcceptEngineDrag(drag, 1, t->engine) ? kDropCopy : kDropNone;
}

std::uint32_t ReceiveDrop(void* window, void* refCon, cDragRef* drag) {
    auto* t = static_cast<DropTarget*>(refCon);
    // The same test as during tracking is asked again, so nothing is inserted where the move would
    // have been refused. In that case received stays kNoErr and only the effect tells of the
    // refusal.
    if (TrackDrop(kTrackInWindow, window, refCon, drag) == kDropNone) return kDropNone;
    cTextPos at;
    at.offset = t->offset;
    t->received = cFlavorEnumerator(t->engine, drag).ForEachItem(at);
    return t->received == kNoErr ? kDropCopy : kDropNone;
}

// Enter, one move and the drop, as the platform sends them.
std::uint32_t ScriptedDrop(DropTarget& target, const platform::DropData& data) {
    cDragRef receiver(TrackDrop, ReceiveDrop, nullptr, &target);
    if (receiver.NotifyEnter(&data) == kDropNone || receiver.NotifyInWindow() == kDropNone) {
        receiver.NotifyLeave();
        return kDropNone;
    }
    return receiver.NotifyDrop();
}

// MIME FILE pairs from args[*i + 1] on (each MIME type contains a '/');
// false when there are none or a file cannot be read.
bool ReadFormats(const Args& args, std::size_t* i,
                 std::vector<std::pair<std::string, std::string>>* formats) {
    // On return *i stands on the last argument used, and the caller's loop steps past it. In
    // "foreign text/plain a.txt paste B" it moves from foreign to a.txt, and "paste" ends the list
    // because it has no slash.
    while (*i + 2 < args.size() && args[*i + 1].find('/') != std::string::npos) {
        std::string bytes;
        if (!ReadWholeFile(args[*i + 2], &bytes)) {
            std::fprintf(stderr, "cannot read %s\n", args[*i + 2].c_str());
            // The empty pair makes the list non-empty, which is how the callers tell an unreadable
            // file (exit 1) from missing pairs (usage message).
            formats->emplace_back();
            return false;
        }
        formats->emplace_back(args[*i + 1], bytes);
        *i += 2;
    }
    return !formats->empty();
}

ResultCode Paste(cFlowEngine& engine) {
    cEngineScrap* scrap = GetEngineScrap();
    cRunsWriter* reader = nullptr;
    ResultCode r = scrap->OpenStream(&reader);
    // A scrap that opens without error but yields no reader has nothing to insert: the page stays
    // as it is and the code returned is kNoErr.
    if (r != kNoErr || !reader) return r;
    r = engine.Replace(engine.Selection().Range(), cInsertSpec(reader));
    delete reader;
    return r;
}

void PrintClipboard() {
    std::printf("counter %u\n", static_cast<unsigned>(platform::Clipboard::ChangeCount()));
    std::string text;
    bool hasText = false;
    for (const auto& [mime, bytes] : platform::Clipboard::Formats()) {
        std::printf("format %s %zu\n", mime.c_str(), bytes.size());
        if (mime == "text/plain") {
            // Escaped() expects Windows-1252 bytes and converts them to UTF-8 itself, so the
            // clipboard's UTF-8 is brought back to that code page first.
            text = platform::Cp1252FromUtf8(bytes);
            hasText = true;
        }
    }
    if (hasText) std::printf("text %s\n", Escaped(text.data(), text.size()).c_str());
}

int Run(const Args& args) {
    if (args.empty()) return Usage(kUsage);
    Session s;
    Str255 in;
    PStringAssignBytes(in, args[0].data(), static_cast<std::int32_t>(args[0].size()));
    s.a = std::make_unique<cFlowEngine>(nullptr, 0, nullptr, kBlockNormal);
    s.b = std::make_unique<cFlowEngine>(nullptr, 0, nullptr, kBlockNormal);
    const ResultCode loaded = LoadHtmlFile(in, *s.a, s.page);
    if (loaded != kNoErr) {
        std::fprintf(stderr, "%d\n", static_cast<int>(loaded));
        return 1;
    }
    if (StartEngineScrap() != kNoErr) return 1;
    int status = 0;
    for (std::size_t i = 1; i < args.size() && status == 0; ++i) {
        const std::string& op = args[i];
        // Tells whether n more arguments follow the operation's name: with 5 arguments and i at 1,
        // need(3) holds because index 4 exists.
        auto need = [&](std::size_t n) { return i + n < args.size(); };
        if (op == "select" && need(3)) {
            cFlowEngine* e = s.Engine(args[i + 1]);
            std::uint32_t start = 0, end = 0;
            // An offset equal to the text length is valid, so an empty selection at the very end
            // can be made.
            if (!e || !ParseOffset(args[i + 2], &start) || !ParseOffset(args[i + 3], &end) ||
                end < start || end > e->Text().Length())
                return Usage(kUsage);
            e->SetSelection(cTextRange(start, end));
            PrintCode("select", kNoErr);
            i += 3;
        } else if (op == "all" && need(1)) {
            cFlowEngine* e = s.Engine(args[++i]);
            if (!e) return Usage(kUsage);
            e->SetSelection(cTextRange(0, e->Text().Length()));
            PrintCode("all", kNoErr);
        } else if (op == "copy" && need(1)) {
            cFlowEngine* e = s.Engine(args[++i]);
            if (!e) return Usage(kUsage);
            PrintCode("copy", GetEngineScrap()->CopySelection(*e));
        } else if (op == "paste" && need(1)) {
            cFlowEngine* e = s.Engine(args[++i]);
            if (!e) return Usage(kUsage);
            PrintCode("paste", Paste(*e));
        } else if (op == "deactivate") {
            PrintCode("deactivate", GetEngineScrap()->ExportToClipboard());
        } else if (op == "activate") {
            bool imported = false;
            PrintCode("activate", GetEngineScrap()->ImportFromClipboard(&imported));
            std::printf("imported %d\n", imported ? 1 : 0);
        } else if (op == "restart") {
            // Another running copy: a scrap that has seen no clipboard yet.
            GetEngineScrap()->Clear();
            StopEngineScrap();
            PrintCode("restart", StartEngineScrap());
        } else if (op == "foreign") {
            std::vector<std::pair<std::string, std::string>> formats;
            if (!ReadFormats(args, &i, &formats)) return formats.empty() ? Usage(kUsage) : 1;
            platform::Clipboard::SetForeign(formats);
            PrintCode("foreign", kNoErr);
        } else if (op == "plain" && need(1) && args[i + 1] == "B") {
            ++i;
            // Page B starts again as an empty plain-text engine; whatever it held, and its
            // selection, are gone.
            s.b = std::make_unique<cFlowEngine>(nullptr, kEnginePlainText, nullptr, kBlockNormal);
            PrintCode("plain", kNoErr);
        } else if (op == "drag" && need(5)) {
            cFlowEngine* from = s.Engine(args[i + 1]);
            cFlowEngine* to = s.Engine(args[i + 4]);
            std::uint32_t start = 0, end = 0, offset = 0;
            if (!from || !to || !ParseOffset(args[i + 2], &start) || !ParseOffset(args[i + 3], &end) ||
                !ParseOffset(args[i + 5], &offset) || end < start || end > from->Text().Length() ||
                offset > to->Text().Length())
                return Usage(kUsage);
            // The arguments are FROM START END TO OFFSET: "drag A 0 5 B 3" takes offsets 0 to 5 of
            // A and drops them at 3 in B.
            i += 5;
            DropTarget target{to, offset};
            target.sourceEngine = from;
            target.sourceRange = cTextRange(start, end);
            // The hook stands in for the mouse loop: when DoDrag() offers its data, the scripted
            // receiver gets it at once. It refers to the local target, so it has to be removed
            // before this branch ends.
            platform::SetDragLoopHook(
                [&target](const platform::DropData& data) { return ScriptedDrop(target, data); });
            cDragSendProc sender(from, cTextRange(start, end));
            const bool begun = sender.DoDrag(cShortPoint{});
            platform::SetDragLoopHook(nullptr);
            // A drag that did not begin is reported first, then an error from the insertion, and
            // only then the last answer the sender tracked.
            PrintCode("drag", !begun ? kDragNotAcceptedErr
                              : target.received != kNoErr ? target.received
                                                          : sender.LastTrack());
        } else if (op == "drop" && need(2)) {
            cFlowEngine* to = s.Engine(args[i + 1]);
            std::uint32_t offset = 0;
            if (!to || !ParseOffset(args[i + 2], &offset) || offset > to->Text().Length())
                return Usage(kUsage);
            i += 2;
            std::vector<std::pair<std::string, std::string>> formats;
            if (!ReadFormats(args, &i, &formats)) return formats.empty() ? Usage(kUsage) : 1;
            DropTarget target{to, offset};
            const auto data = platform::MakeForeignDrop(formats, kDropCopy | kDropMove | kDropLink);
            const std::uint32_t effect = ScriptedDrop(target, *data);
            // The insertion error is tested before the effect, because ReceiveDrop() also returns
            // kDropNone when the insertion fails and the real code would be lost.
            PrintCode("drop", target.received != kNoErr ? target.received
                              : effect == kDropNone     ? kDragNotAcceptedErr
                                                        : kNoErr);
        } else if (op == "clipboard") {
            PrintClipboard();
            PrintCode("clipboard", kNoErr);
        } else if (op == "write" && need(2)) {
            cFlowEngine* e = s.Engine(args[i + 1]);
            if (!e) return Usage(kUsage);
            Str255 out;
            PStringAssignBytes(out, args[i + 2].data(), static_cast<std::int32_t>(args[i + 2].size()));
            PrintCode("write", SaveHtmlPage(out, *e, s.page.PageData(), s.page.BaseLink()));
            i += 2;
        } else {
            return Usage(kUsage);
        }
    }
    return status;
}

int Scrap(const Args& args) {
    cScopedPreferences prefs;
    prefs.lineSep = kLineSepLF;
    prefs.genTime = 0;
    prefs.genAppName = 0;
    prefs.genAuthor = 0;
    LoadEntityTable();
    static_cast<void>(InitFlowEngine(nullptr)); // the pages work without it; images want it
    InstallScrapObjectMakers();
    // Run() owns both engines and the loaded page, so they are destroyed by the time it returns
    // and before the scrap and the entity table are taken down.
    const int status = Run(Args(args));
    // The pages are gone; the scrap may still hold their runs.
    if (cEngineScrap* scrap = GetEngineScrap()) scrap->Clear();
    StopEngineScrap();
    FreeEntityTable();
    return status;
}

const Registrar registrar({
    {"scrap", kUsage, "copies and pastes between two pages through the scrap and the clipboard", Scrap},
});

} // namespace
} // namespace probe
