// quillet-probe: test equipment. Each subcommand answers one question about
// the program's behaviour on standard output, in a fixed form documented in
// tests/tools/README.md, so that behaviour can be checked from a shell.
#include <QApplication>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device_context.h"
#include "platform/font.h"
#include "platform/surface.h"
#include "platform/text_codec.h"
#include "platform/user_notice.h"
#include "toolbox/error_report.h"
#include "tests/support/test_card.h"
#include "toolbox/font_cache.h"
#include "toolbox/graphics.h"
#include "toolbox/port.h"
#include "toolbox/pstring.h"
#include "toolbox/region.h"

namespace {

struct Subcommand {
    const char* name;
    const char* usage;
    const char* summary;
    std::function<int(const std::vector<std::string>&)> run;
};

// Decimal (with an optional sign) or 0x hexadecimal.
bool ParseInt(const std::string& text, long long* value) {
    std::string_view s(text);
    bool negative = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    if (s.empty()) return false;
    unsigned long long v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
    if (ec != std::errc() || end != s.data() + s.size() || v > 0xFFFFFFFFull) return false;
    *value = negative ? -static_cast<long long>(v) : static_cast<long long>(v);
    return true;
}

void PrintCp1252Line(const std::string& text) {
    const std::string utf8 = platform::Utf8FromCp1252(text);
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fputc('\n', stdout);
}

int Report(const std::vector<std::string>& args) {
    long long code = 0;
    if (args.size() != 1 || !ParseInt(args[0], &code)) {
        std::fprintf(stderr, "usage: quillet-probe report CODE\n");
        return 2;
    }
    platform::ScopedNoticeRecorder recorder;
    ReportError(static_cast<ResultCode>(static_cast<std::uint32_t>(code)));
    for (const auto& notice : recorder.notices)
        PrintCp1252Line(notice.text);
    return 0;
}

int String(const std::vector<std::string>& args) {
    long long id = 0;
    if (args.size() != 1 || !ParseInt(args[0], &id)) {
        std::fprintf(stderr, "usage: quillet-probe string ID\n");
        return 2;
    }
    Str255 text;
    LoadStringP(text, 0, static_cast<int>(id));
    PrintCp1252Line(PStringText(text));
    return 0;
}

// Keeps the graphics globals for one subcommand.
struct GraphicsSession {
    GraphicsSession() { ok = InitGraphics(); }
    ~GraphicsSession() {
        TermGraphics();
        FreeTempRegionPool();
    }
    bool ok = false;
};

int Card(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: quillet-probe card OUT.png\n");
        return 2;
    }
    GraphicsSession graphics;
    auto surface = platform::MemorySurface::Create(testcard::kWidth, testcard::kHeight);
    if (!graphics.ok || !surface) {
        std::fprintf(stderr, "quillet-probe: not enough memory\n");
        return 1;
    }
    {
        platform::DeviceContext dc(surface.get());
        cPort port;
        port.AttachDC(&dc, testcard::kWidth, testcard::kHeight);
        port.Lock();
        testcard::Draw(&port);
        port.Unlock();
    }
    if (!surface->SavePng(args[0])) {
        std::fprintf(stderr, "quillet-probe: cannot write %s\n", args[0].c_str());
        return 1;
    }
    return 0;
}

int FontInfo(const std::vector<std::string>& args) {
    long long points = 0, style = 0;
    if (args.size() != 3 || !ParseInt(args[1], &points) || !ParseInt(args[2], &style) ||
        points <= 0 || points > 1000 || style < 0 || style > 15) {
        std::fprintf(stderr, "usage: quillet-probe font FACE POINTS STYLE\n");
        return 2;
    }
    GraphicsSession graphics;
    auto surface = platform::MemorySurface::Create(1, 1);
    if (!graphics.ok || !surface) return 1;
    std::int32_t index = kSystemFontIndex;
    if (!args[0].empty()) {
        Str255 face;
        PStringAssignC(face, platform::Cp1252FromUtf8(args[0]).c_str());
        if (FindOrAddFontName(face, &index) != kNoErr) return 1;
    }
    platform::DeviceContext dc(surface.get());
    cPort port;
    port.AttachDC(&dc, 1, 1);
    port.Lock();
    port.SetFontIndex(index);
    port.SetFontSize(static_cast<std::int32_t>(points));
    port.SetFontStyle(static_cast<std::uint8_t>(style));
    cFontMetrics m;
    port.GetFontMetrics(&m);
    const platform::Font* font = port.CurrentFont();
    if (!font) {
        std::fprintf(stderr, "quillet-probe: no such font\n");
        return 1;
    }
    std::string out = "family " + font->ResolvedFamily() + "\n";
    out += "pixels " + std::to_string(font->PixelSize()) + "\n";
    out += "ascent " + std::to_string(m.ascent) + "\n";
    out += "descent " + std::to_string(m.descent) + "\n";
    out += "leading " + std::to_string(m.leading) + "\n";
    out += "advance a " + std::to_string(port.TextWidth("a", 1)) + "\n";
    out += "advance W " + std::to_string(port.TextWidth("W", 1)) + "\n";
    out += "advance space " + std::to_string(port.TextWidth(" ", 1)) + "\n";
    port.Unlock();
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

const std::vector<Subcommand>& Subcommands() {
    static const std::vector<Subcommand> all = {
        {"report", "report CODE", "the message ReportError shows for CODE (decimal or 0x hex)",
         Report},
        {"string", "string ID", "the string-table text of ID", String},
        {"card", "card OUT.png", "draws the drawing test card and saves it as a PNG", Card},
        {"font", "font FACE POINTS STYLE", "the resolved font and its metrics", FontInfo},
    };
    return all;
}

int Help(FILE* out) {
    std::fprintf(out, "usage: quillet-probe SUBCOMMAND [ARGS]\n\nsubcommands:\n");
    for (const auto& sub : Subcommands())
        std::fprintf(out, "  %-24s %s\n", sub.usage, sub.summary);
    return out == stdout ? 0 : 2;
}

} // namespace

int main(int argc, char** argv) {
    // Fonts and images need an application; the probe never shows a window.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    if (argc < 2) return Help(stderr);
    const std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") return Help(stdout);
    for (const auto& sub : Subcommands()) {
        if (name == sub.name) return sub.run(std::vector<std::string>(argv + 2, argv + argc));
    }
    std::fprintf(stderr, "quillet-probe: unknown subcommand '%s'\n", name.c_str());
    return Help(stderr);
}
