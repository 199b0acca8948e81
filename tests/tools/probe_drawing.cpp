// card, font: the drawing layer.
#include <cstdint>

#include "platform/device_context.h"
#include "platform/font.h"
#include "platform/surface.h"
#include "platform/text_codec.h"
#include "probe.h"
#include "tests/support/test_card.h"
#include "toolbox/font_cache.h"
#include "toolbox/graphics.h"
#include "toolbox/port.h"
#include "toolbox/pstring.h"
#include "toolbox/region.h"

namespace probe {
namespace {

// Keeps the graphics globals for one subcommand.
struct GraphicsSession {
    // Starting can fail, so each command tests `ok` before it draws. The session is declared first
    // in a command and so is destroyed last, after the surface, context and port.
    GraphicsSession() { ok = InitGraphics(); }
    ~GraphicsSession() {
        TermGraphics();
        FreeTempRegionPool();
    }
    bool ok = false;
};

// Draws the card into memory and saves it; a failed start and a failed surface share one message.
int Card(const Args& args) {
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
        // The block ends the port and the context before the surface is saved.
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

// Sets a face, size and style on a port over a 1 by 1 surface, which is enough because text is
// only measured, not drawn.
int FontInfo(const Args& args) {
    long long points = 0, style = 0;
    // The limits keep the later narrowing casts exact: a style of 0 to 15 fits in eight bits.
    if (args.size() != 3 || !ParseInt(args[1], &points) || !ParseInt(args[2], &style) ||
        points <= 0 || points > 1000 || style < 0 || style > 15) {
        std::fprintf(stderr, "usage: quillet-probe font FACE POINTS STYLE\n");
        return 2;
    }
    GraphicsSession graphics;
    auto surface = platform::MemorySurface::Create(1, 1);
    if (!graphics.ok || !surface) return 1;
    std::int32_t index = kSystemFontIndex;
    // An empty FACE keeps the system font index.
    if (!args[0].empty()) {
        Str255 face;
        // The argument is converted from UTF-8 first, so an "é" of two bytes is looked up as one.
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
    // The lines are gathered while the port is still locked for measuring, and written in one
    // piece after it is unlocked.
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

const Registrar registrar({
    {"card", "card OUT.png", "draws the drawing test card and saves it as a PNG", Card},
    {"font", "font FACE POINTS STYLE", "the resolved font and its metrics", FontInfo},
});

}  // namespace
}  // namespace probe
