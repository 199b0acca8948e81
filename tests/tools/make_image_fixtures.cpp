// make-image-fixtures: writes the small picture files of tests/data/images.
// Test equipment: run it by hand when a fixture must change
// (`make-image-fixtures tests/data/images`); the files are committed. GIF and
// bitmap bytes are laid down here byte by byte, so that each file shows
// exactly the case it is for; JPEG files come from Qt's writer.
#include <QColor>
#include <QCoreApplication>
#include <QImage>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;
std::string gFolder;

void Save(const std::string& name, const Bytes& bytes) {
    const std::string path = gFolder + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    std::fclose(f);
}

void Put16(Bytes& b, unsigned v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
void Put32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back((v >> (8 * i)) & 0xFF);
}

// LZW data that never lets the code table grow past the first code width:
// a clear code before every run of literals, so the encoder stays trivial.
Bytes LzwLiterals(const std::vector<int>& indexes, int minCodeSize) {
    const int clear = 1 << minCodeSize;
    const int width = minCodeSize + 1;
    const int perRun = (1 << minCodeSize) - 3;
    std::vector<int> codes;
    for (std::size_t i = 0; i < indexes.size(); ++i) {
        if (i % perRun == 0) codes.push_back(clear);
        codes.push_back(indexes[i]);
    }
    codes.push_back(clear + 1);
    Bytes packed;
    std::uint32_t bits = 0;
    int count = 0;
    for (int code : codes) {
        bits |= static_cast<std::uint32_t>(code) << count;
        count += width;
        while (count >= 8) {
            packed.push_back(bits & 0xFF);
            bits >>= 8;
            count -= 8;
        }
    }
    if (count > 0) packed.push_back(bits & 0xFF);
    Bytes out;
    out.push_back(static_cast<unsigned char>(minCodeSize));
    for (std::size_t i = 0; i < packed.size(); i += 255) {
        const std::size_t n = std::min<std::size_t>(255, packed.size() - i);
        out.push_back(static_cast<unsigned char>(n));
        out.insert(out.end(), packed.begin() + i, packed.begin() + i + n);
    }
    out.push_back(0);
    return out;
}

struct GifSpec {
    int screenW, screenH;
    std::vector<std::uint32_t> palette; // power of two entries
    int background = 0;
    int transparent = -1;
    int left = 0, top = 0, w, h;
    bool interlace = false;
    std::vector<int> rows; // w * h indexes, top-down
};

int PaletteBits(const GifSpec& s) {
    int bits = 1;
    while ((1 << bits) < static_cast<int>(s.palette.size()))
        ++bits;
    return bits;
}

// The file up to the first frame: header, screen and colour table.
Bytes GifScreen(const GifSpec& s) {
    Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
    Put16(b, s.screenW);
    Put16(b, s.screenH);
    const int bits = PaletteBits(s);
    b.push_back(0x80 | ((bits - 1) << 4) | (bits - 1));
    b.push_back(static_cast<unsigned char>(s.background));
    b.push_back(0);
    for (std::uint32_t c : s.palette) {
        b.push_back((c >> 16) & 0xFF);
        b.push_back((c >> 8) & 0xFF);
        b.push_back(c & 0xFF);
    }
    return b;
}

// One frame: its control block when it has a transparent index, its
// descriptor and its pixels.
void AppendGifFrame(Bytes& b, const GifSpec& s) {
    const int bits = PaletteBits(s);
    if (s.transparent >= 0) {
        b.insert(b.end(), {0x21, 0xF9, 4, 1, 0, 0, static_cast<unsigned char>(s.transparent), 0});
    }
    b.push_back(0x2C);
    Put16(b, s.left);
    Put16(b, s.top);
    Put16(b, s.w);
    Put16(b, s.h);
    b.push_back(s.interlace ? 0x40 : 0);
    std::vector<int> order;
    if (s.interlace) {
        const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
        for (int p = 0; p < 4; ++p)
            for (int y = start[p]; y < s.h; y += step[p])
                order.insert(order.end(), s.rows.begin() + y * s.w, s.rows.begin() + (y + 1) * s.w);
    } else {
        order = s.rows;
    }
    const Bytes data = LzwLiterals(order, std::max(2, bits));
    b.insert(b.end(), data.begin(), data.end());
}

Bytes MakeGif(const GifSpec& s) {
    Bytes b = GifScreen(s);
    AppendGifFrame(b, s);
    b.push_back(0x3B);
    return b;
}

// An endlessly looping animation of the given frames (each shown 1/10 s).
Bytes MakeAnimation(const GifSpec& screen, const std::vector<std::vector<int>>& frames) {
    Bytes b = GifScreen(screen);
    b.insert(b.end(), {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0',
                       3, 1, 0, 0, 0});
    for (const auto& rows : frames) {
        b.insert(b.end(), {0x21, 0xF9, 4, 4, 10, 0, 0, 0});
        GifSpec frame = screen;
        frame.rows = rows;
        AppendGifFrame(b, frame);
    }
    b.push_back(0x3B);
    return b;
}

struct DibSpec {
    int width, height; // negative height: rows top-down
    int bpp;
    std::vector<std::uint32_t> table; // 0x00RRGGBB
    std::uint32_t colorsUsed = 0;
    std::uint32_t headerSize = 40;
    std::uint32_t compression = 0;
    // Pixel value per (x, y) in top-down terms: an index or 0x00RRGGBB.
    std::uint32_t (*pixel)(int x, int y);
};

Bytes MakeBmp(const DibSpec& s) {
    const int rows = s.height < 0 ? -s.height : s.height;
    const int stride = (s.width * s.bpp + 31) / 32 * 4;
    Bytes dib;
    Put32(dib, s.headerSize);
    Put32(dib, static_cast<std::uint32_t>(s.width));
    Put32(dib, static_cast<std::uint32_t>(s.height));
    Put16(dib, 1);
    Put16(dib, s.bpp);
    Put32(dib, s.compression);
    Put32(dib, 0);
    Put32(dib, 0);
    Put32(dib, 0);
    Put32(dib, s.colorsUsed);
    Put32(dib, 0);
    while (dib.size() < s.headerSize)
        dib.push_back(0xEE); // a larger header's other fields
    for (std::uint32_t c : s.table)
        Put32(dib, c & 0xFFFFFF);
    for (int r = 0; r < rows; ++r) {
        const int y = s.height < 0 ? r : rows - 1 - r;
        Bytes row(stride, 0);
        for (int x = 0; x < s.width; ++x) {
            const std::uint32_t v = s.pixel(x, y);
            switch (s.bpp) {
            case 1:
                row[x / 8] |= (v & 1) << (7 - x % 8);
                break;
            case 4:
                row[x / 2] |= (v & 15) << (x % 2 ? 0 : 4);
                break;
            case 8:
                row[x] = v & 0xFF;
                break;
            case 16: {
                const unsigned w =
                    (((v >> 19) & 31) << 10) | (((v >> 11) & 31) << 5) | ((v >> 3) & 31);
                row[2 * x] = w & 0xFF;
                row[2 * x + 1] = w >> 8;
                break;
            }
            case 24:
            case 32:
                row[x * (s.bpp / 8)] = v & 0xFF;
                row[x * (s.bpp / 8) + 1] = (v >> 8) & 0xFF;
                row[x * (s.bpp / 8) + 2] = (v >> 16) & 0xFF;
                break;
            }
        }
        dib.insert(dib.end(), row.begin(), row.end());
    }
    Bytes file = {'B', 'M'};
    Put32(file, static_cast<std::uint32_t>(14 + dib.size()));
    Put32(file, 0);
    Put32(file, static_cast<std::uint32_t>(14 + s.headerSize + 4 * s.table.size()));
    file.insert(file.end(), dib.begin(), dib.end());
    return file;
}

// Four colours the bitmaps and GIFs share: red, green, blue, white.
const std::vector<std::uint32_t> kFour = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};

Bytes Truncated(Bytes b, std::size_t keep) {
    b.resize(keep);
    return b;
}

Bytes Load(const std::string& name) {
    const std::string path = gFolder + "/" + name;
    Bytes b;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) std::exit(1);
    for (int c; (c = std::fgetc(f)) != EOF;)
        b.push_back(static_cast<unsigned char>(c));
    std::fclose(f);
    return b;
}

void SaveJpeg(const std::string& name, QImage image) {
    const std::string path = gFolder + "/" + name;
    if (!image.save(QString::fromStdString(path), "JPG", 90)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-image-fixtures FOLDER\n");
        return 2;
    }
    gFolder = argv[1];

    // 4 x 3, index 3 transparent, entry 3 magenta.
    GifSpec transparent{4, 3,     {0xFF0000, 0x00FF00, 0x0000FF, 0xFF00FF}, 0, 3, 0, 0, 4,
                        3, false, {0, 1, 2, 3, 3, 2, 1, 0, 0, 0, 3, 3}};
    Save("transparent.gif", MakeGif(transparent));

    // 256 entries (entry i = grey i), index 255 transparent.
    GifSpec last{2, 2, {}, 0, 255, 0, 0, 2, 2, false, {0, 255, 128, 255}};
    for (int i = 0; i < 256; ++i)
        last.palette.push_back(static_cast<std::uint32_t>(i * 0x010101));
    Save("transparent255.gif", MakeGif(last));

    // 3 x 10 interlaced; row y is colour index y % 4, with pixel 0 of each row
    // white so that the row order is visible.
    GifSpec interlaced{3, 10, kFour, 0, -1, 0, 0, 3, 10, true, {}};
    for (int y = 0; y < 10; ++y)
        interlaced.rows.insert(interlaced.rows.end(), {3, y % 3, y % 3});
    Save("interlaced.gif", MakeGif(interlaced));

    // 120 x 90 for hotspots: four 60 x 45 quarters in the four colours.
    GifSpec mapBase{120, 90, kFour, 0, -1, 0, 0, 120, 90, false, {}};
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x) mapBase.rows.push_back((y < 45 ? 0 : 2) + (x < 60 ? 0 : 1));
    Save("map_base.gif", MakeGif(mapBase));

    // A 2 x 2 frame at (3, 1) on a 6 x 4 screen whose background is entry 2;
    // and one whose frame reaches past a 2 x 2 screen.
    GifSpec small{6, 4, kFour, 2, -1, 3, 1, 2, 2, false, {0, 1, 1, 0}};
    Save("small_frame.gif", MakeGif(small));
    GifSpec past{2, 2, kFour, 0, -1, 1, 1, 3, 2, false, {0, 1, 2, 2, 1, 0}};
    Save("frame_past_screen.gif", MakeGif(past));

    // 35 bytes that claim a 32767 x 32767 screen around a 1 x 1 frame.
    GifSpec hugeScreen{32767, 32767, {0xFF0000, 0x0000FF}, 0, -1, 0, 0, 1, 1, false, {1}};
    Save("huge_screen.gif", MakeGif(hugeScreen));
    // Three 2 x 2 frames whose last is cut short: only the first is read.
    GifSpec animation{2, 2, kFour, 0, -1, 0, 0, 2, 2, false, {}};
    const Bytes frames = MakeAnimation(animation, {{0, 1, 1, 0}, {2, 2, 2, 2}, {3, 3, 3, 3}});
    Save("animated.gif", Truncated(frames, frames.size() - 4));

    const Bytes good = MakeGif(transparent);
    Save("truncated.gif", Truncated(good, good.size() - 6));
    Bytes badSig = good;
    badSig[0] = 'J';
    Save("bad_signature.gif", badSig);

    QImage photo(8, 6, QImage::Format_RGB32);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            photo.setPixel(x, y, x < 4 ? qRgb(200, 30, 30) : qRgb(30, 30, 200));
    SaveJpeg("photo.jpg", photo);
    SaveJpeg("jpeg_named.gif", photo);
    QImage gray(5, 4, QImage::Format_Grayscale8);
    gray.fill(QColor(128, 128, 128));
    SaveJpeg("gray.jpg", gray);
    const Bytes jpeg = Load("photo.jpg");
    Save("truncated.jpg", Truncated(jpeg, jpeg.size() * 2 / 3));
    Bytes garbage(jpeg.begin(), jpeg.begin() + 2); // the start-of-image marker, then noise
    for (int i = 0; i < 64; ++i)
        garbage.push_back(static_cast<unsigned char>(i * 37 + 11));
    Save("garbage.jpg", garbage);

    auto checks = [](int x, int y) -> std::uint32_t { return (x + y) % 4; };
    auto twoTone = [](int x, int y) -> std::uint32_t { return (x + y) % 2; };
    auto rgb = [](int x, int y) -> std::uint32_t {
        return static_cast<std::uint32_t>((x * 40) << 16 | (y * 40) << 8 | 0x80);
    };
    Save("bmp1.bmp", MakeBmp({9, 3, 1, {0x000000, 0xFFFFFF}, 2, 40, 0, twoTone}));
    Save("bmp4.bmp", MakeBmp({5, 3, 4, kFour, 4, 40, 0, checks}));
    std::vector<std::uint32_t> full(256, 0x808080);
    full[0] = 0xFF0000;
    full[1] = 0x00FF00;
    full[2] = 0x0000FF;
    full[3] = 0xFFFFFF;
    Save("bmp8.bmp", MakeBmp({3, 2, 8, full, 0, 40, 0, checks}));
    // 5-5-5 values whose low three bits are 0 read back exactly.
    auto rgb16 = [](int x, int y) -> std::uint32_t {
        return static_cast<std::uint32_t>((x * 64) << 16 | (y * 64) << 8 | 0xF8);
    };
    Save("bmp16.bmp", MakeBmp({3, 2, 16, {}, 0, 40, 0, rgb16}));
    Save("bmp24.bmp", MakeBmp({3, 2, 24, {}, 0, 40, 0, rgb}));
    Save("bmp32.bmp", MakeBmp({3, 2, 32, {}, 0, 40, 0, rgb}));
    Save("bmp24_topdown.bmp", MakeBmp({3, -2, 24, {}, 0, 40, 0, rgb}));
    Save("bmp_header108.bmp", MakeBmp({5, 3, 4, kFour, 4, 108, 0, checks}));

    const Bytes good24 = MakeBmp({3, 2, 24, {}, 0, 40, 0, rgb});
    Save("truncated.bmp", Truncated(good24, good24.size() - 1));
    Bytes sig = good24;
    sig[0] = 'X';
    Save("bad_signature.bmp", sig);
    Save("rle8.bmp", MakeBmp({3, 2, 8, full, 0, 40, 1, checks}));
    Save("too_many_colors.bmp", MakeBmp({3, 2, 8, full, 300, 40, 0, checks}));
    Bytes core = good24; // a 12-byte core header in place of the 40-byte one
    core[14] = 12;
    Save("core_header.bmp", core);
    Bytes huge = good24; // width 0x7FFFFFFF: a row alone is more than the file
    huge[18] = 0xFF, huge[19] = 0xFF, huge[20] = 0xFF, huge[21] = 0x7F;
    Save("huge_width.bmp", huge);
    Bytes depth = good24;
    depth[28] = 3;
    Save("bad_depth.bmp", depth);
    return 0;
}
