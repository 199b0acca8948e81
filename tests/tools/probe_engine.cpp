// engine: a scripted editing session on one engine, and the dump of its
// text, runs, blocks and selection afterwards.
#include <cstdio>
#include <string>

#include "engine/embedded_element.h"
#include "engine/flow_engine.h"
#include "probe.h"

namespace probe {
namespace {

// Plays a list of editing operations on one cFlowEngine in the order given, then prints what the
// engine holds. Engine reads each operation and its operands from the arguments and turns them
// into keys, a selection or a change record. A listener counts the edit notices while the
// operations run and is taken out before the dump. The first operation that cannot be read ends
// the session, and nothing is dumped. The order of these names matters, since KindOf turns a name
// into its index and DumpBlocks turns a kind back into a name.
const char* const kKindNames[] = {"normal", "h1",  "h2", "h3", "h4", "h5", "h6", "pre", "address",
                                  "cont",   "raw", "ol", "ul", "dl", "li", "dt", "dd"};

int KindOf(const std::string& name) {
    // The 17 is the length of kKindNames and must change with it. The index is the kind itself, so
    // "h1" gives 1, and an unknown name gives -1.
    for (int i = 0; i < 17; ++i)
        if (name == kKindNames[i]) return i;
    return -1;
}

// "|" types a paragraph break (24), "/" a line break (13).
std::string Typed(const std::string& text) {
    std::string out = text;
    // There is no escape, so a session cannot type a real "|" or "/".
    for (char& c : out) {
        if (c == '|') c = 24;
        if (c == '/') c = 13;
    }
    return out;
}

// Entry starts count from the start of their own list, so base carries the offset of the parent
// entry. A child at 4 inside an entry at 10 prints as 14. A parent is printed before its children.
void DumpBlocks(const cBlockList& list, std::uint32_t base, int depth) {
    for (std::int32_t i = 0; i < list.Count(); ++i) {
        const cBlockEntry& e = list.Entry(i);
        std::printf("block %d %s %u %u", depth, kKindNames[e.kind], base + list.EntryStart(i),
                    list.EntryLength(i));
        // A level or alignment of 0 is left out, so a missing word in the dump means 0.
        if (e.level) std::printf(" level %u", e.level);
        if (e.alignment) std::printf(" align %u", e.alignment);
        std::printf("\n");
        if (e.children) DumpBlocks(*e.children, base + list.EntryStart(i), depth + 1);
    }
}

class Counter : public cEditListener {
  public:
    void Listen(const cTextRange&, const cEditNotice&) override { ++count; }
    int count = 0;
};

int Engine(const Args& args) {
    const char* usage = "engine [type TEXT | select START END | backspace | bold START END | block "
                        "START END KIND]...";
    cFlowEngine engine(nullptr, 0, nullptr, kBlockNormal);
    Counter counter;
    SetEditListener(&counter);
    int status = 0;
    for (std::size_t i = 0; i < args.size() && status == 0; ++i) {
        const std::string& op = args[i];
        long long a = 0, b = 0;
        // Reads START and END without moving i, so each branch has to step over its own operands.
        // A negative START, or an END before START, fails here and the operation falls through to
        // the usage text.
        auto two = [&] {
            return i + 2 < args.size() && ParseInt(args[i + 1], &a) && ParseInt(args[i + 2], &b) &&
                   a >= 0 && b >= a;
        };
        if (op == "type" && i + 1 < args.size()) {
            const std::string text = Typed(args[++i]);
            // The bytes go in one at a time, each as its own key, so the notice count reflects
            // single keys and not whole TEXT operands.
            for (char c : text) {
                const auto byte = static_cast<unsigned char>(c);
                engine.Key(&byte, 1);
            }
        } else if (op == "backspace") {
            const unsigned char byte = 8;
            engine.Key(&byte, 0);
        } else if (op == "select" && two()) {
            i += 2;
            engine.SetSelection(
                cTextRange(static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b)));
        } else if (op == "bold" && two()) {
            i += 2;
            // The record adds the bold bit and is applied to the range given in the operation, not
            // to the selection. The result is dropped, so a refused change shows only in the dump.
            cStyleChangeRecord record(kChangeFace, kFaceAddBits);
            record.Style().SetStyleBits(kStyleB);
            static_cast<void>(engine.ApplyChange(
                cTextRange(static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b)), record));
        } else if (op == "block" && two() && i + 3 < args.size() && KindOf(args[i + 3]) >= 0) {
            const int kind = KindOf(args[i + 3]);
            i += 3;
            cBlockFormat record;
            InitBlockFormat(&record, kFormatKind);
            // The container is a numbered list whatever KIND is asked for; KIND itself goes in
            // through SetBlockFormatKind.
            record.containerKind = kBlockNumberedList;
            SetBlockFormatKind(&record, static_cast<std::int8_t>(kind));
            static_cast<void>(engine.SetBlockFormat(
                cTextRange(static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b)), record));
        } else {
            status = Usage(usage);
        }
    }
    // The listener is a local object, so its registration must end before Engine returns on either
    // path below.
    SetEditListener(nullptr);
    if (status) return status;
    const cTextBuffer& text = engine.Text();
    std::printf("text %s\n",
                Escaped(reinterpret_cast<const char*>(text.Bytes()), text.Length()).c_str());
    const cRunTable& runs = engine.Runs();
    for (std::int32_t i = 0; i < runs.Count(); ++i) {
        const cRunObject* object = runs.ObjectAt(i);
        std::printf("run %u %u ", runs.EntryStart(i), runs.EntryLength(i));
        // IsStyle is what makes the cast to cTextStyle below valid; other objects are printed
        // without details.
        if (object->IsStyle())
            std::printf("style 0x%x\n", static_cast<const cTextStyle*>(object)->Bits());
        else
            std::printf("element\n");
    }
    DumpBlocks(engine.Tree().Top(), 0, 0);
    const cTextRange& s = engine.Selection().Range();
    std::printf("selection %u %u\n", s.start.offset, s.end.offset);
    std::printf("notices %d\n", counter.count);
    const char* why = "";
    // A broken invariant adds a line to the output but leaves the exit status at 0.
    if (!CheckInvariants(engine, true, &why)) std::printf("invariant %s\n", why);
    return 0;
}

const Registrar registrar({
    {"edit", "edit OPS...", "an editing session on one engine and the dump of its content", Engine},
});

} // namespace
} // namespace probe
