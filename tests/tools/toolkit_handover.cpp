// The toolkit's part of the platform layer as the toolkit-free probe sees
// it. The reader and the writer never draw, measure text, touch the
// clipboard or ask the user anything, but the engine they fill can do all
// of that, so its code names these entries. Linked ahead of the platform
// library, they keep its toolkit objects (and the toolkit's libraries) out
// of the program; should a run reach one after all, it starts over in the
// probe that has the toolkit, which gives exactly the answer it always gave.
// A core change that calls one more of the toolkit's entries shows as a
// multiple definition when the probe is linked: give it its stand-in here.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "platform/clipboard.h"
#include "platform/device_context.h"
#include "platform/font.h"
#include "platform/input_state.h"
#include "platform/prompts.h"
#include "platform/region.h"
#include "platform/surface.h"
#include "tests/tools/toolkit_handover.h"

namespace probe {
namespace {
char** gArgv = nullptr;
}  // namespace

void RememberCommandLine(char** argv) { gArgv = argv; }

void RunWithToolkit() {
    // What this process printed so far is dropped with it: the probe with
    // the toolkit answers the whole call again from the start.
    static char fallback[] = "quillet-probe";
    char* none[] = {fallback, nullptr};
    char** argv = gArgv ? gArgv : none;
    ::execv(QUILLET_PROBE_WITH_TOOLKIT, argv);
    std::fprintf(stderr, "quillet-probe: cannot start %s: %s\n", QUILLET_PROBE_WITH_TOOLKIT,
                 std::strerror(errno));
    ::_exit(2);
}

}  // namespace probe

namespace platform {

using probe::RunWithToolkit;

// No object of these classes is ever made here (each constructor hands
// over), so their toolkit state is nothing.
struct Region::Data {};
struct Surface::Impl {};
struct Font::Impl {};

Region::Region() { RunWithToolkit(); }
Region::Region(const Rect&) { RunWithToolkit(); }
Region::~Region() = default;
Region::Region(const Region&) { RunWithToolkit(); }
Region& Region::operator=(const Region&) { RunWithToolkit(); }
void Region::SetEmpty() { RunWithToolkit(); }
void Region::SetRect(const Rect&) { RunWithToolkit(); }
void Region::Combine(const Region&, const Region&, RegionOp) { RunWithToolkit(); }
void Region::UniteRect(const Rect&) { RunWithToolkit(); }
RegionKind Region::Bounds(Rect*) const { RunWithToolkit(); }
bool Region::IsEmpty() const { RunWithToolkit(); }
bool Region::Contains(int, int) const { RunWithToolkit(); }
bool Region::Touches(const Rect&) const { RunWithToolkit(); }
void Region::Offset(int, int) { RunWithToolkit(); }

Surface::Surface() { RunWithToolkit(); }
Surface::~Surface() = default;
int Surface::Width() const { RunWithToolkit(); }
int Surface::Height() const { RunWithToolkit(); }
std::unique_ptr<MemorySurface> MemorySurface::Create(int, int) { RunWithToolkit(); }
std::unique_ptr<MemorySurface> MemorySurface::FromBits(const void*, int, int, int, const std::uint32_t*, int,
                                                       bool) {
    RunWithToolkit();
}
int MemorySurface::BitsPerPixel() const { RunWithToolkit(); }
unsigned char* MemorySurface::Bits(std::size_t*) { RunWithToolkit(); }
int MemorySurface::ColorTable(std::uint32_t*, int) const { RunWithToolkit(); }

Font::~Font() = default;
std::unique_ptr<Font> Font::Create(const FontSpec&) { RunWithToolkit(); }
const FontMetrics& Font::Metrics() const { RunWithToolkit(); }
int Font::Advance(unsigned char) const { RunWithToolkit(); }
int Font::TextWidth(const unsigned char*, int) const { RunWithToolkit(); }

DeviceContext::DeviceContext(Surface*) { RunWithToolkit(); }
DeviceContext::~DeviceContext() = default;
void DeviceContext::SetWindowOrigin(int, int) { RunWithToolkit(); }
void DeviceContext::SetClip(const Region*) { RunWithToolkit(); }
bool DeviceContext::GetClip(Region*) const { RunWithToolkit(); }
void DeviceContext::SetPen(ColorValue, int, int) { RunWithToolkit(); }
std::uint32_t DeviceContext::Resolve(ColorValue) const { RunWithToolkit(); }
void DeviceContext::FillRect(const Rect&, ColorValue) { RunWithToolkit(); }
void DeviceContext::FillRegion(const Region&, ColorValue, bool) { RunWithToolkit(); }
void DeviceContext::InvertRect(const Rect&) { RunWithToolkit(); }
void DeviceContext::FillRegionPattern(const Region&, const std::uint8_t[8], ColorValue, ColorValue) {
    RunWithToolkit();
}
void DeviceContext::FrameRectPattern(const Rect&, int, int, const std::uint8_t[8], ColorValue, ColorValue) {
    RunWithToolkit();
}
void DeviceContext::FrameRect(const Rect&) { RunWithToolkit(); }
void DeviceContext::LineTo(int, int) { RunWithToolkit(); }
void DeviceContext::FrameEllipse(const Rect&) { RunWithToolkit(); }
void DeviceContext::FillEllipse(const Rect&, ColorValue) { RunWithToolkit(); }
void DeviceContext::FrameRegion(const Region&, ColorValue, int, int) { RunWithToolkit(); }
std::uint32_t DeviceContext::GetPixel(int, int) const { RunWithToolkit(); }
void DeviceContext::DrawText(const unsigned char*, int) { RunWithToolkit(); }
void DeviceContext::CopyFrom(const DeviceContext&, const Rect&, const Rect&) { RunWithToolkit(); }
void DeviceContext::CopyTransparentFrom(const DeviceContext&, const Rect&, const Rect&, std::uint32_t) {
    RunWithToolkit();
}
void DeviceContext::ScrollRect(const Rect&, int, int, Region*) { RunWithToolkit(); }

void Clipboard::Open() { RunWithToolkit(); }
void Clipboard::Close() { RunWithToolkit(); }
void Clipboard::Empty() { RunWithToolkit(); }
bool Clipboard::Put(std::uint32_t, const std::string&) { RunWithToolkit(); }
bool Clipboard::Has(std::uint32_t) { RunWithToolkit(); }
bool Clipboard::Get(std::uint32_t, std::string*) { RunWithToolkit(); }
std::uint32_t Clipboard::ChangeCount() { RunWithToolkit(); }

const InputState& CurrentInput() { RunWithToolkit(); }
CursorId CurrentCursor() { RunWithToolkit(); }
void SetCursor(CursorId) { RunWithToolkit(); }
std::uint32_t CaretBlinkPhase() { RunWithToolkit(); }
std::uint32_t DoubleClickTime() { RunWithToolkit(); }

BoxAnswer ShowBox(BoxIcon, BoxButtons, const std::string&) { RunWithToolkit(); }

}  // namespace platform
