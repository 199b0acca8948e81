/*
 * Flattens a window's kind and text into one byte block and rebuilds them from a block of any
 * length, checking the sizes before it reads.
 */
#include "app/window_state.h"

#include <cstring>

#include "app/little_endian.h"

std::vector<unsigned char> cWindowState::Pack() const {
    std::vector<unsigned char> block(text.size() + 9);
    PutLE32(block.data(), kind);
    PutLE32(block.data() + 4, static_cast<std::uint32_t>(text.size()));
    if (!text.empty()) std::memcpy(block.data() + 8, text.data(), text.size());
    block.back() = 0;
    return block;
}

void cWindowState::Unpack(const void* block, std::size_t length) {
    if (!block) return;
    const auto* p = static_cast<const unsigned char*>(block);
    text.clear();
    if (length < 8) {
        kind = length >= 4 ? GetLE32(p) : 0;
        return;
    }
    kind = GetLE32(p);
    const std::uint32_t count = GetLE32(p + 4);
    // Testing length < 9 first keeps length - 9 from wrapping round; a 12-byte block, for example,
    // can hold a count of at most 3.
    if (count == 0 || length < 9 || count > length - 9) return;
    const void* nul = std::memchr(p + 8, 0, count);
    const std::size_t kept = nul ? static_cast<std::size_t>(static_cast<const unsigned char*>(nul) - (p + 8)) : count;
    text.assign(reinterpret_cast<const char*>(p + 8), kept);
}
