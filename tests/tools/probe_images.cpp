// gif-write, mapfile: the picture codecs and server-side map files.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "elements/map_file.h"
#include "platform/text_codec.h"
#include "probe.h"
#include "toolbox/error_report.h"
#include "toolbox/image_codecs.h"
#include "toolbox/pstring.h"
#include "toolbox/safe_save.h"

namespace probe {
namespace {

// Runs the picture and map file code on real files and prints the outcome. GifWrite decodes a
// picture by trying the formats in turn and writes it as a GIF, while MapFile lists the areas of a
// map or writes it out again. Paths for the toolbox calls are first turned from UTF-8 into
// length-prefixed code page 1252 strings, but a map is opened by its path as given. Wrong
// arguments end with status 2, whereas a file error is printed as a result with status 0.
struct ProgramPath {
    Str255 text;
    explicit ProgramPath(const std::string& utf8) {
        PStringAssignC(text, platform::Cp1252FromUtf8(utf8).c_str());
    }
};

int PrintError(ResultCode code) {
    std::printf("error %d\n", static_cast<int>(code));
    return 0;
}

// GIF first, then JPEG, then a bitmap file, as a picture is tried.
ResultCode DecodeAny(const std::string& path, cPixelImage* image, cGifInfo* info) {
    const ProgramPath p(path);
    ResultCode result = ReadGifFile(p.text, image, info);
    // Only a decoding error leads on to the next format. Another error, such as a file that cannot
    // be found, ends the tries and is returned at once. The GIF details are filled in by the first
    // reader alone.
    if (result == kImageDecodeErr) result = ReadJpegFile(p.text, image);
    if (result == kImageDecodeErr) result = ReadDibFile(p.text, image);
    return result;
}

int GifWrite(const Args& args) {
    bool interlace = false, transparent = false;
    cRgbColor color = kWhiteColor;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--interlace") {
            interlace = true;
        } else if (args[i] == "--transparent" && i + 1 < args.size()) {
            long long rgb[3];
            std::string rest = args[++i];
            for (int c = 0; c < 3; ++c) {
                const std::size_t comma = rest.find(',');
                // A comma must follow the first two numbers and none may follow the third. So
                // "1,2" fails at the second number and "1,2,3,4" at the third.
                if ((c < 2) != (comma != std::string::npos) || !ParseInt(rest.substr(0, comma), &rgb[c]) ||
                    rgb[c] < 0 || rgb[c] > 255)
                    return std::fprintf(stderr, "usage: --transparent R,G,B (0 to 255)\n"), 2;
                rest = comma == std::string::npos ? std::string() : rest.substr(comma + 1);
            }
            transparent = true;
            color = cRgbColor::From8(static_cast<std::uint8_t>(rgb[0]), static_cast<std::uint8_t>(rgb[1]),
                                     static_cast<std::uint8_t>(rgb[2]));
        } else {
            files.push_back(args[i]);
        }
    }
    // Words that are not options count as file names, so a misspelt option makes the count wrong
    // and ends here.
    if (files.size() != 2) {
        std::fprintf(stderr, "usage: quillet-probe gif-write IN OUT [--transparent R,G,B] [--interlace]\n");
        return 2;
    }
    cPixelImage image;
    cGifInfo info;
    ResultCode result = DecodeAny(files[0], &image, &info);
    // The temporary path lives until the end of the statement, so its text is valid throughout the
    // call.
    if (result == kNoErr) result = WriteGifFile(image, color, transparent, interlace, ProgramPath(files[1]).text);
    if (result != kNoErr) return PrintError(result);
    std::printf("written %dx%d\n", image.width, image.height);
    return 0;
}

ResultCode ReadMapFile(const std::string& path, cImageMap** map) {
    *map = nullptr;
    // On success the map belongs to the caller, which has to delete it; if the file cannot be
    // opened the pointer stays null.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A missing file and a refused one get codes of their own; other failures to open become a
    // general I/O error.
    if (fd < 0) return errno == ENOENT ? kFileNotFoundErr : errno == EACCES ? kPermissionErr : kIOErr;
    cFileStream stream(fd);
    const ResultCode result = ReadServerMapFile(stream, map);
    ::close(fd);
    return result;
}

int MapFile(const Args& args) {
    const bool reading = args.size() == 2 && args[0] == "read";
    const bool writing = args.size() >= 4 && args.size() <= 5 && args[0] == "write" &&
                         (args[3] == "--cern" || args[3] == "--ncsa");
    cMapFileForm form;
    if (writing) {
        form.cern = args[3] == "--cern";
        if (args.size() == 5) {
            if (args[4] == "--cr") form.lineSep = 1;
            else if (args[4] == "--crlf") form.lineSep = 2;
            else if (args[4] == "--lf") form.lineSep = 3;
            else form.lineSep = 0;
        }
    }
    if ((!reading && !writing) || form.lineSep == 0) {
        std::fprintf(stderr,
                     "usage: quillet-probe mapfile read FILE\n"
                     "       quillet-probe mapfile write IN OUT --cern|--ncsa [--cr|--crlf|--lf]\n");
        return 2;
    }
    cImageMap* map = nullptr;
    ResultCode result = ReadMapFile(args[1], &map);
    if (result != kNoErr) return PrintError(result);
    if (reading) {
        for (std::int32_t i = 0; i < map->Count(); ++i) {
            const cImageMapArea& a = map->Area(i);
            // A shape that is neither a rectangle nor a circle is listed as a polygon. Each shape
            // shows its bounds alone, so a polygon's points are not printed.
            std::string line = a.shape == kAreaRect ? "rect " : a.shape == kAreaCircle ? "circle " : "poly ";
            line += std::to_string(a.bounds.top) + "," + std::to_string(a.bounds.left) + "," +
                    std::to_string(a.bounds.bottom) + "," + std::to_string(a.bounds.right);
            if (a.GetUrl()) line += std::string(" ") + a.GetUrl()->URL();
            PrintCp1252Line(line);
        }
        if (map->GetDefaultUrl()) PrintCp1252Line(std::string("default ") + map->GetDefaultUrl()->URL());
    } else {
        // The new file is built in memory first, so an error while writing the map leaves OUT
        // untouched.
        cMemoryStream bytes;
        result = WriteServerMapFile(*map, bytes, form);
        std::int32_t size = 0;
        static_cast<void>(bytes.GetSize(&size));
        if (result == kNoErr)
            result = SaveWholeFile(ProgramPath(args[2]).text, bytes.Bytes().Storage(), size);
        if (result == kNoErr) std::printf("written %d areas\n", static_cast<int>(map->Count()));
        else PrintError(result);
    }
    // Both the listing and the writing end here, a failed save included, so the map is freed once.
    delete map;
    return 0;
}

const Registrar registrar({
        {"gif-write", "gif-write IN OUT [--transparent R,G,B] [--interlace]",
         "decodes IN (GIF, JPEG or BMP) and writes it as a GIF", GifWrite},
        {"mapfile", "mapfile read FILE | write IN OUT --cern|--ncsa [--cr|--crlf|--lf]",
         "the areas of a server-side map file, or the file written again", MapFile},
});

}  // namespace
}  // namespace probe
