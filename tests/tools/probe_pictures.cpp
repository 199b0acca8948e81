// image: a picture file as the picture cache decodes it.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "elements/picture_cache.h"
#include "platform/text_codec.h"
#include "probe.h"
#include "toolbox/pstring.h"

namespace probe {
namespace {

// Shows how the picture cache reads a picture file. Image makes the path absolute, acquires the
// picture through a link, and prints one line of facts, followed on request by a row of pixels for
// each image row; KindName spells the four-byte file kind as characters, high byte first. A
// failure prints an error number with status 0, and a picture that was acquired is released on
// either way out.
std::string KindName(FourCC kind) {
    std::string name;
    for (int shift = 24; shift >= 0; shift -= 8)
        name += static_cast<char>((kind >> shift) & 0xFF);
    return name;
}

int Image(const Args& args) {
    const bool pixels = args.size() == 2 && args[1] == "--pixels";
    if (args.size() != 1 && !pixels) return Usage("quillet-probe image FILE [--pixels]");
    Str255 path;
    std::error_code error;
    // The error_code form reports failure without a filesystem exception; the argument is then
    // used as it was typed.
    const std::string absolute = std::filesystem::absolute(args[0], error).string();
    PStringAssignC(path, platform::Cp1252FromUtf8(error ? args[0] : absolute).c_str());
    cLinkRef link;
    ResultCode result = link.SetFromPath(path, nullptr, 0);
    cPictureRef* picture = nullptr;
    if (result == kNoErr) result = AcquirePicture(&link, &picture);
    // A picture file the decoders refuse still gets its record; decoding it
    // again gives the reason.
    if (result == kNoErr && !picture->GetImage() && picture->FileKind() != 0) {
        const ResultCode decoded = picture->Decode(false);
        if (decoded != kNoErr) result = decoded;
    }
    if (result != kNoErr) {
        std::printf("error %d\n", static_cast<int>(result));
        if (picture) picture->Release();
        return 0;
    }
    std::string transparent = "none";
    if (picture->HasTransparency()) {
        cRgbColor color;
        picture->GetTransparentColor(&color);
        // Colour components are 16 bits wide and the high byte is printed: 0xFFFF gives 255 and
        // 0x8000 gives 128.
        transparent = std::to_string(color.red >> 8) + "," + std::to_string(color.green >> 8) +
                      "," + std::to_string(color.blue >> 8);
    }
    std::printf("%dx%d kind=%s transparent=%s interlaced=%d\n",
                static_cast<int>(picture->GetWidth()), static_cast<int>(picture->GetHeight()),
                KindName(picture->FileKind()).c_str(), transparent.c_str(),
                picture->IsInterlaced() ? 1 : 0);
    cPixelImage image;
    if (pixels && picture->CopyPixels(&image)) {
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                const std::uint32_t pixel = image.Pixel(x, y);
                // The top byte is the alpha. Only 0 prints as dashes; any other value is dropped
                // by the mask, so 0xFF102030 and 0x80102030 both print 102030.
                if ((pixel >> 24) == 0)
                    std::printf("%s------", x ? " " : "");
                else
                    std::printf("%s%06X", x ? " " : "", static_cast<unsigned>(pixel & 0xFFFFFF));
            }
            std::printf("\n");
        }
    }
    picture->Release();
    return 0;
}

const Registrar registrar({
    {"image", "image FILE [--pixels]",
     "decodes a picture file through the picture cache: size, kind, transparency, interlace; with --pixels "
     "each row's pixels (RRGGBB, ------ where transparent)",
     Image},
});

} // namespace
} // namespace probe
