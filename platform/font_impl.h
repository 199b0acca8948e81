// Private to platform/: what a Font holds on Qt.
#pragma once
#include <QFont>
#include <QRawFont>
#include <array>

#include "platform/font.h"

namespace platform {

struct Font::Impl {
    FontSpec spec;
    FontMetrics metrics;
    std::array<int, 256> advances{};
    std::array<quint32, 256> glyphs{}; // glyph index of each byte (0: none)
    bool testFont = false;
    QFont font;
    QRawFont raw;
    std::string family;
};

} // namespace platform
