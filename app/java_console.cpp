/*
 * Keeps one window that collects the text applets write and shows it in a text view.
 * GetJavaConsole builds it on first demand through MakeConsole, records it in gConsole and leaves
 * it hidden; ToggleJavaConsole then shows, restores or minimises it. Text comes in through
 * AppendText, which filters the bytes with ConsoleText, drops the oldest part when there is too
 * much and adds the rest at the end. OnDestroy clears gConsole and view_, so later calls find no
 * console instead of a dead one.
 */
#include "app/java_console.h"

#include <new>

#include "app/application.h"
#include "engine/flow_engine.h"
#include "engine/text_style.h"
#include "platform/string_table.h"
#include "toolbox/error_report.h"
#include "toolbox/font_set.h"
#include "toolbox/pstring.h"
#include "views/common_view.h"
#include "views/text_view.h"

namespace {

// The console's title: string kTitleBase + 15, "Java Console".
constexpr int kTitleBase = 26909;
constexpr int kTitleIndex = 15;

PJavaConsole* gConsole = nullptr;

// The next view made is the console's; whatever happens while the frame is
// made, the views made after it are ordinary again.
struct ConsoleViewFlags {
    ConsoleViewFlags() { gNextViewFlags = kConsoleViewFlag; }
    ~ConsoleViewFlags() { gNextViewFlags = 0; }
    ConsoleViewFlags(const ConsoleViewFlags&) = delete;
    ConsoleViewFlags& operator=(const ConsoleViewFlags&) = delete;
};

PJavaConsole* MakeConsole() {
    cHtmlApp* app = GetApp();
    platform::MainWindow* main = app ? app->GetMainWindow() : nullptr;
    if (!main) return nullptr;
    // In force until the function returns, so it covers both LoadFrame and CreateInFrame, and each
    // early return puts the flags back.
    ConsoleViewFlags flags;
    auto* console = new (std::nothrow) PJavaConsole(*main);
    if (!console) return nullptr;
    // No menu of its own: the main window's stays while it is active.
    if (!console->LoadFrame(std::string(), 0, std::string(), nullptr, nullptr)) {
        delete console;
        return nullptr;
    }
    cTextView* view = cTextView::CreateInFrame(*console);
    if (!view) {
        console->Destroy();
        return nullptr;
    }
    view->SetParentFrame(console);
    // GetJavaConsole reads this back to fill view_; without it AppendText would have nowhere to
    // write.
    console->SetActiveView(view);
    // Made hidden: the command shows it.
    console->Hide();
    return console;
}

}  // namespace

// Works byte by byte: "a", CR, LF, "b", LF, LF, "c" comes out as "a", 13, "b", 13, 13, "c". Null
// text or a length of 0 or less gives an empty string.
std::string ConsoleText(const char* text, std::int32_t length) {
    std::string out;
    if (!text || length <= 0) return out;
    out.reserve(static_cast<std::size_t>(length));
    for (std::int32_t i = 0; i < length; ++i) {
        // Unsigned, so that bytes from 128 up count as text; as negative chars they would fail the
        // test against 32 and be dropped.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\r') {
            // The bound is tested first, so a CR in the last place does not read past the end.
            if (i + 1 < length && text[i + 1] == '\n') ++i;
            out += '\r';
        } else if (c == '\n') {
            out += '\r';
        } else if (c >= 32 || c == '\t') {
            out += static_cast<char>(c);
        }
    }
    return out;
}

PJavaConsole::PJavaConsole(platform::MainWindow& main) : PCommonWindow(main) {}

PJavaConsole::~PJavaConsole() {
    if (gConsole == this) gConsole = nullptr;
}

platform::CommandTarget* PJavaConsole::ActiveViewTarget() { return view_ ? static_cast<platform::CommandTarget*>(view_) : nullptr; }

// A close request becomes the close command, so it ends in DoCommand's minimising and the
// collected text is kept.
void PJavaConsole::OnClose() { static_cast<void>(DoCommand(kCloseCommand, 0)); }  // always handled

void PJavaConsole::OnDestroy() {
    if (gConsole == this) gConsole = nullptr;
    CVectorFrame::OnDestroy();
    view_ = nullptr;
    SetActiveView(nullptr);
    SetClientView(nullptr);
}

bool PJavaConsole::DoCommand(std::uint32_t id, std::int32_t parameter) {
    if (id != kCloseCommand) return PCommonWindow::DoCommand(id, parameter);
    Show(platform::kShowMinimized);
    return true;
}

const platform::CommandMap* PJavaConsole::GetCommandMap() const {
    // The map is static and outlives the console that first built it. The handlers therefore take
    // the window from target and must not use the captured this, which serves only to fetch the
    // base map.
    static const platform::CommandMap map = [this] {
        platform::CommandMap m(PCommonWindow::GetCommandMap());
        m.OnDo(kCloseCommand, [](platform::CommandTarget& target, std::uint32_t id) {
            static_cast<void>(static_cast<PJavaConsole&>(target).DoCommand(id, 0));  // always handled
        });
        m.OnState(kCloseCommand, [](platform::CommandTarget&, platform::CommandState& state) { state.Enable(true); });
        return m;
    }();
    return &map;
}

// Text with nothing left after ConsoleText adds nothing, not even a line end. The trim looks at
// the length before the insert, so the text can pass the limit for a while: 10239 characters plus
// 3000 make 13239, and the next call first cuts that to 8119.
void PJavaConsole::AppendText(const char* text, std::int32_t length, bool red, bool lineEnd) {
    const std::string bytes = ConsoleText(text, length);
    if (bytes.empty()) return;
    cFlowEngine* engine = view_ ? view_->Engine() : nullptr;
    if (!engine) return;
    view_->FocusDraw();
    // Nothing is reported from here: output that does not fit is lost.
    if (engine->Text().Length() >= kConsoleTrimAt)
        static_cast<void>(engine->Replace(cTextRange(0, kConsoleTrimBy), cInsertSpec()));
    auto* style = new (std::nothrow) cTextStyle;
    if (!style) return;
    if (red) {
        style->SetStyleBits(kStyleB);
        style->SetColor(cRgbColor{0xFFFF, 0, 0});
    }
    cDataRef data;
    data.SetBuffer(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<std::int32_t>(bytes.size()));
    std::uint32_t end = engine->Text().Length();
    static_cast<void>(engine->Replace(cTextRange(end, end), cInsertSpec(data, style, nullptr)));
    // Comes after Replace because the insert spec is given the bare pointer.
    style->Release();
    // "done" and "done" with a newline both end in a single 13 when lineEnd is set.
    if (lineEnd && bytes.back() != '\r') {
        static const unsigned char kReturn = 13;
        cDataRef ret;
        ret.SetBuffer(&kReturn, 1);
        // Read again, since the insert above has moved the end, or has not if it failed.
        end = engine->Text().Length();
        static_cast<void>(engine->Replace(cTextRange(end, end), cInsertSpec(ret, nullptr, nullptr)));
    }
    view_->Update(true, true, 0, true);
}

cJavaConsole* GetJavaConsole(bool create) {
    if (!create || gConsole) return gConsole;
    PJavaConsole* console = nullptr;
    try {
        console = MakeConsole();
    } catch (...) {
        // The output is dropped; the view flags are back to 0 already.
        return nullptr;
    }
    if (!console) return nullptr;
    console->view_ = dynamic_cast<cTextView*>(console->GetActiveView());
    // Recorded only once the window and its view are made, so a failed attempt leaves gConsole
    // null and the next call tries again.
    gConsole = console;
    Str255 title;
    LoadStringP(title, kTitleBase, kTitleIndex);
    console->SetTitleFromPath(title);
    return console;
}

PJavaConsole* CurrentJavaConsole() { return gConsole; }

void ToggleJavaConsole() {
    if (!GetJavaConsole(true) || !gConsole) return;
    PJavaConsole* console = gConsole;
    // A console made by the call above is still hidden, so the first use takes this branch and
    // shows it.
    if (!console->IsShown()) {
        console->Show(platform::kShowNormal);
        console->Activate();
    } else if (console->GetShowState() == platform::kShowMinimized) {
        console->Show(platform::kShowNormal);
    } else {
        console->Show(platform::kShowMinimized);
    }
}
