// cWindowState: the state record of the page, image and local site windows,
// the bytes that tell the registry and the workspace file which file or
// folder a window shows. Packed little-endian: kind (4 bytes), the text
// length L (4), the L text bytes (Windows-1252) and a NUL.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class cWindowState {
public:
    // Page windows keep their document kind (1 page, 2 source, 4 frame
    // set); the local site window keeps 0. Nothing reads it back.
    std::uint32_t kind = 0;
    std::string text;  // the path, or the site's folder

    // L + 9 bytes.
    std::vector<unsigned char> Pack() const;
    // A null block leaves kind and text as they are. A block too short for
    // kind and L, or whose L runs past the block's end (past length - 9,
    // the NUL included), gives an empty text, so that such a record names
    // nothing; otherwise the text is its bytes cut at the first NUL.
    void Unpack(const void* block, std::size_t length);
};
