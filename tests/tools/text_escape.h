// Program text made printable on one line, as every dump of the test tools
// shows it: backslash and control bytes escaped, then Windows-1252 shown as
// UTF-8.
#pragma once
#include <cstddef>
#include <string>

#include "platform/text_codec.h"

namespace textescape {

inline std::string Escape(const char* bytes, std::size_t count) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 32 || c == 127) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return platform::Utf8FromCp1252(out);
}

}  // namespace textescape
