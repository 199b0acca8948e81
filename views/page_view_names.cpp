// Names for new elements: a base name with the first free number after it.
#include <chrono>
#include <charconv>
#include <cstring>

#include "engine/flow_engine.h"
#include "engine/run_table.h"
#include "views/page_view.h"

namespace {

// The base followed by the decimal number, as a length-prefixed name of at
// most 255 bytes; the number is kept whole and the base cut before it.
void Numbered(const unsigned char* base, std::uint64_t n, unsigned char* out) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    const std::size_t count = static_cast<std::size_t>(end - digits);
    std::size_t keep = base[0];
    if (keep + count > 255) keep = 255 - count;
    std::memmove(out + 1, base + 1, keep);
    std::memcpy(out + 1 + keep, digits, count);
    out[0] = static_cast<unsigned char>(keep + count);
}

}  // namespace

void PPageView::MakeUniqueName(unsigned char* name, std::uint32_t kind) const {
    cFlowEngine* context = GetEditContext();
    if (!context) return;
    unsigned char base[256];
    std::memcpy(base, name, static_cast<std::size_t>(name[0]) + 1);
    if (IsSourceView()) {
        // The source has no elements to compare with until it is read back.
        const auto ticks = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count();
        Numbered(base, static_cast<std::uint64_t>(ticks), name);
        return;
    }
    auto taken = [&](const unsigned char* candidate) {
        return FindNamedElement(reinterpret_cast<const char*>(candidate + 1), candidate[0], kind, nullptr, nullptr);
    };
    if (!taken(base)) return;
    const cRunTable& runs = context->Runs();
    std::uint64_t n = static_cast<std::uint64_t>(runs.InlineElementCount()) +
                      static_cast<std::uint64_t>(runs.FloatingElementCount());
    do {
        ++n;
        Numbered(base, n, name);
    } while (taken(name));
}
