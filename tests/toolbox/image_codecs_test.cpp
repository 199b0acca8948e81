/*
 * Checks the GIF, JPEG and BMP readers, the DIB stream pair and the GIF writer against pictures
 * whose pixels are known. A reader fills a cPixelImage with 0xAARRGGBB pixels and, when it fails,
 * leaves it without any; the result code tells bad data from lack of memory. Some damaged input is
 * made by copying a fixture into a temporary folder and cutting or patching its bytes. Written
 * GIFs are read back by the reader under test and in one test by Qt as well, so that a mistake
 * shared by reader and writer would show.
 */
#include "toolbox/image_codecs.h"

#include <QImage>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "toolbox/file_io.h"
#include "toolbox/memory.h"
#include "toolbox/pstring.h"

namespace {

// The environment variable wins over the folder compiled in, so the same binary can be run against
// fixtures elsewhere.
std::string Fixture(const std::string& name) {
    const char* folder = std::getenv("QUILLET_TEST_DATA");
    return std::string(folder ? folder : QUILLET_DATA_FOLDER) + "/images/" + name;
}

// Holds a path as the length-prefixed string the readers take. As a temporary in a call it lives
// until the call returns, so the pointer from the conversion stays valid that long.
struct PPath {
    Str255 text;
    explicit PPath(const std::string& path) { PStringAssignC(text, path.c_str()); }
    operator const unsigned char*() const { return text; }
};

// A file that cannot be opened gives an empty vector rather than an error, so a caller has to
// check for that itself.
std::vector<unsigned char> Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncates first, so shorter contents written over longer ones leave no old bytes behind.
void Spill(const std::string& path, const unsigned char* bytes, std::size_t n) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(n));
}

// Makes a new folder for one test and removes it with all its contents at the end of the scope,
// also when an ASSERT leaves the test early.
class TempFolder {
  public:
    TempFolder() {
        // mkdtemp writes the chosen name over the X's, so this must be an array that can be
        // changed and not a pointer to a literal.
        char name[] = "/tmp/quillet-images-XXXXXX";
        path_ = ::mkdtemp(name);
    }
    ~TempFolder() { std::system(("rm -rf '" + path_ + "'").c_str()); }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};

enum class Reader { kGif, kJpeg, kBmp };

// Gives the three readers one shape so that tables of files can loop over them; the GIF details
// are dropped.
ResultCode ReadWith(Reader reader, const std::string& path, cPixelImage* image) {
    cGifInfo info;
    switch (reader) {
    case Reader::kGif:
        return ReadGifFile(PPath(path), image, &info);
    case Reader::kJpeg:
        return ReadJpegFile(PPath(path), image);
    case Reader::kBmp:
        return ReadDibFile(PPath(path), image);
    }
    return kParamErr;
}

// Alpha is the top byte, so opaque red is 0xFFFF0000 and the same red made transparent is
// 0x00FF0000.
constexpr std::uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF,
                        kWhite = 0xFFFFFFFF;

TEST(GifRead, TransparencyInterlaceAndFramePlacement) {
    struct Case {
        const char* file;
        int width, height;
        bool transparent;
        // Compared for opaque pictures too, where white is expected.
        cRgbColor color;
        bool interlaced;
        // Each entry is a column and row with the pixel expected there.
        std::vector<std::pair<std::pair<int, int>, std::uint32_t>> pixels;
    } cases[] = {
        // Index 3 is transparent: its pixels keep their colour with alpha 0.
        {"transparent.gif",
         4,
         3,
         true,
         {0xFFFF, 0, 0xFFFF},
         false,
         {{{0, 0}, kRed}, {{2, 0}, kBlue}, {{3, 0}, 0x00FF00FF}, {{3, 2}, 0x00FF00FF}}},
        // The last entry of a full table is transparent too.
        {"transparent255.gif",
         2,
         2,
         true,
         kWhiteColor,
         false,
         {{{0, 0}, 0xFF000000}, {{1, 0}, 0x00FFFFFF}, {{0, 1}, 0xFF808080}}},
        // Rows come out in picture order, not in the order stored.
        {"interlaced.gif",
         3,
         10,
         false,
         kWhiteColor,
         true,
         {{{1, 0}, kRed},
          {{1, 1}, kGreen},
          {{1, 2}, kBlue},
          {{1, 4}, kGreen},
          {{1, 9}, kRed},
          {{0, 5}, kWhite}}},
        // A frame smaller than the screen sits at its place; the rest is the
        // screen's background entry (2, blue).
        {"small_frame.gif",
         6,
         4,
         false,
         kWhiteColor,
         false,
         {{{3, 1}, kRed}, {{4, 1}, kGreen}, {{3, 2}, kGreen}, {{0, 0}, kBlue}, {{5, 3}, kBlue}}},
        // A frame reaching past the screen grows the picture to hold it.
        {"frame_past_screen.gif",
         4,
         3,
         false,
         kWhiteColor,
         false,
         {{{1, 1}, kRed}, {{3, 2}, kRed}, {{0, 0}, kRed}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        cPixelImage image;
        cGifInfo info;
        ASSERT_EQ(ReadGifFile(PPath(Fixture(c.file)), &image, &info), kNoErr);
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        EXPECT_EQ(image.format, platform::ImageFormat::kGif);
        EXPECT_EQ(info.transparent, c.transparent);
        EXPECT_EQ(info.transparentColor, c.color);
        EXPECT_EQ(info.interlaced, c.interlaced);
        for (const auto& [at, want] : c.pixels)
            EXPECT_EQ(image.Pixel(at.first, at.second), want) << at.first << "," << at.second;
    }
}

TEST(JpegRead, ColourGrayAndJpegNamedGif) {
    cPixelImage image;
    ASSERT_EQ(ReadJpegFile(PPath(Fixture("photo.jpg")), &image), kNoErr);
    EXPECT_EQ(image.width, 8);
    EXPECT_EQ(image.height, 6);
    EXPECT_EQ(image.format, platform::ImageFormat::kJpeg);
    const std::uint32_t left = image.Pixel(0, 0), right = image.Pixel(7, 5);
    EXPECT_EQ(left >> 24, 0xFFu);
    EXPECT_GT((left >> 16) & 0xFF, 150u); // red side (lossy, so roughly)
    EXPECT_LT(left & 0xFF, 80u);
    EXPECT_GT(right & 0xFF, 150u); // blue side

    ASSERT_EQ(ReadJpegFile(PPath(Fixture("gray.jpg")), &image), kNoErr);
    EXPECT_EQ(image.width, 5);
    const std::uint32_t g = image.Pixel(2, 2);
    EXPECT_EQ((g >> 16) & 0xFF, g & 0xFF);
    EXPECT_NEAR(static_cast<int>(g & 0xFF), 128, 3);

    // The GIF decoder refuses it, so that the caller can try the JPEG one.
    cGifInfo info;
    EXPECT_EQ(ReadGifFile(PPath(Fixture("jpeg_named.gif")), &image, &info), kImageDecodeErr);
    // The gray picture read before is gone as well: a failed read does not leave old pixels
    // behind.
    EXPECT_EQ(image.pixels, nullptr);
    ASSERT_EQ(ReadJpegFile(PPath(Fixture("jpeg_named.gif")), &image), kNoErr);
    EXPECT_EQ(image.format, platform::ImageFormat::kJpeg);
}

TEST(BmpRead, EveryDepthAndHeaderForm) {
    // The colour follows x + y, so a row or column read one place off gives the wrong one.
    auto checks = [](int x, int y) {
        const std::uint32_t four[] = {kRed, kGreen, kBlue, kWhite};
        return four[(x + y) % 4];
    };
    auto twoTone = [](int x, int y) { return (x + y) % 2 ? kWhite : 0xFF000000u; };
    // Red grows with x and green with y while blue is fixed, so swapped channels or flipped rows
    // show: (2, 1) is 0xFF502880.
    auto rgb = [](int x, int y) { return 0xFF000000u | (x * 40) << 16 | (y * 40) << 8 | 0x80; };
    // 5 bits a channel, widened by repeating the high bits.
    auto rgb16 = [](int x, int y) {
        // 64 keeps its top five bits and gets its top three again at the bottom, 64 | 2 = 66; 128
        // becomes 132.
        auto widen = [](std::uint32_t c) { return (c >> 3 << 3) | (c >> 5); };
        return 0xFF000000u | widen(x * 64) << 16 | widen(y * 64) << 8 | 0xFF;
    };
    struct Case {
        const char* file;
        int width, height, paletteCount;
        // A plain function pointer: the + before each lambda in the table converts it, which works
        // because none of them captures anything.
        std::uint32_t (*pixel)(int, int);
    } cases[] = {
        {"bmp1.bmp", 9, 3, 2, +twoTone},
        {"bmp4.bmp", 5, 3, 4, +checks},
        {"bmp8.bmp", 3, 2, 256, +checks}, // colours used 0: a whole table
        {"bmp16.bmp", 3, 2, 0, +rgb16},
        {"bmp24.bmp", 3, 2, 0, +rgb},
        {"bmp32.bmp", 3, 2, 0, +rgb},
        {"bmp24_topdown.bmp", 3, 2, 0, +rgb},
        {"bmp_header108.bmp", 5, 3, 4, +checks}, // the 68 bytes past 40 skipped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        cPixelImage image;
        ASSERT_EQ(ReadDibFile(PPath(Fixture(c.file)), &image), kNoErr);
        // The loop below runs over these sizes, so a mismatch must stop the test before pixels
        // outside the image are read.
        ASSERT_EQ(image.width, c.width);
        ASSERT_EQ(image.height, c.height);
        EXPECT_EQ(image.paletteCount, c.paletteCount);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                EXPECT_EQ(image.Pixel(x, y), c.pixel(x, y)) << x << "," << y;
    }
}

TEST(ImageRead, DamagedFilesGiveTheDecoderCode) {
    // Besides damaged pictures there are files given to a reader of another format, and files that
    // do not exist.
    const std::pair<Reader, const char*> cases[] = {
        {Reader::kGif, "truncated.gif"},   {Reader::kGif, "bad_signature.gif"},
        {Reader::kGif, "photo.jpg"},       {Reader::kJpeg, "truncated.jpg"},
        {Reader::kJpeg, "garbage.jpg"},    {Reader::kJpeg, "transparent.gif"},
        {Reader::kBmp, "truncated.bmp"},   {Reader::kBmp, "bad_signature.bmp"},
        {Reader::kBmp, "rle8.bmp"},        {Reader::kBmp, "too_many_colors.bmp"},
        {Reader::kBmp, "core_header.bmp"}, {Reader::kBmp, "huge_width.bmp"},
        {Reader::kBmp, "bad_depth.bmp"},   {Reader::kGif, "missing.gif"},
        {Reader::kJpeg, "missing.jpg"},
    };
    for (const auto& [reader, file] : cases) {
        SCOPED_TRACE(file);
        cPixelImage image;
        EXPECT_EQ(ReadWith(reader, Fixture(file), &image), kImageDecodeErr);
        EXPECT_EQ(image.pixels, nullptr);
        EXPECT_EQ(image.width, 0);
    }
    cPixelImage image;
    // The BMP reader passes on the file layer's code, while the GIF and JPEG readers turn a file
    // that cannot be found into kImageDecodeErr.
    EXPECT_EQ(ReadDibFile(PPath(Fixture("missing.bmp")), &image), kFileNotFoundErr);
    EXPECT_EQ(ReadDibFile(PPath(Fixture("")), &image), kIOErr); // a folder
}

// Every shorter prefix of every good file is refused cleanly: the sanitizers
// see any read past the data.
TEST(ImageRead, EveryTruncationIsRefused) {
    const std::pair<Reader, const char*> files[] = {
        {Reader::kGif, "transparent.gif"}, {Reader::kGif, "interlaced.gif"},
        {Reader::kJpeg, "photo.jpg"},      {Reader::kJpeg, "gray.jpg"},
        {Reader::kBmp, "bmp1.bmp"},        {Reader::kBmp, "bmp8.bmp"},
        {Reader::kBmp, "bmp16.bmp"},       {Reader::kBmp, "bmp_header108.bmp"},
    };
    TempFolder folder;
    const std::string cut = folder.File("cut");
    for (const auto& [reader, file] : files) {
        const std::vector<unsigned char> bytes = Slurp(Fixture(file));
        ASSERT_FALSE(bytes.empty()) << file;
        // Starts with an empty file and ends one byte short of the whole.
        for (std::size_t n = 0; n < bytes.size(); ++n) {
            Spill(cut, bytes.data(), n);
            cPixelImage image;
            ASSERT_EQ(ReadWith(reader, cut, &image), kImageDecodeErr) << file << " cut to " << n;
        }
    }
}

// What a file claims is believed only as far as its bytes can carry it.
TEST(ImageRead, DeclaredSizesAreBoundedByTheBytesThatFollow) {
    // 35 bytes claiming a 32767 x 32767 screen around a 1 x 1 frame: the
    // picture is the frame (not 4 GB of background).
    cPixelImage image;
    cGifInfo info;
    ASSERT_EQ(ReadGifFile(PPath(Fixture("huge_screen.gif")), &image, &info), kNoErr);
    EXPECT_EQ(image.width, 1);
    EXPECT_EQ(image.height, 1);
    EXPECT_EQ(image.Pixel(0, 0), 0xFF0000FFu);

    TempFolder folder;
    const std::string path = folder.File("claims");
    // The same frame claiming 20000 x 20000 pixels from six bytes of data.
    std::vector<unsigned char> gif = Slurp(Fixture("huge_screen.gif"));
    // The patch below depends on this layout: the image descriptor starts at 19 with 0x2C, and its
    // width and height follow at 24 and 26, low byte first. The bytes 0x20, 0x4E make 0x4E20, or
    // 20000.
    ASSERT_EQ(gif.size(), 35u);
    ASSERT_EQ(gif[19], 0x2C);
    for (const int at : {24, 26}) {
        gif[at] = 0x20;
        gif[at + 1] = 0x4E;
    }
    Spill(path, gif.data(), gif.size());
    EXPECT_EQ(ReadGifFile(PPath(path), &image, &info), kImageDecodeErr);
    EXPECT_EQ(image.pixels, nullptr);
    // A JPEG header claiming 20000 x 20000 over a few hundred bytes.
    std::vector<unsigned char> jpeg = Slurp(Fixture("gray.jpg"));
    std::size_t sof = 0;
    // Looks for the baseline frame marker FF C0, starting after the two bytes that open a JPEG.
    // The bound i + 9 keeps the patched bytes, up to sof + 8, inside the vector, and 0 stands for
    // not found.
    for (std::size_t i = 2; i + 9 < jpeg.size() && !sof; ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) sof = i;
    ASSERT_NE(sof, 0u);
    // Height sits 5 bytes after the marker's start and width 7, high byte first, so 0x4E comes
    // before 0x20 here, unlike in the GIF.
    for (const std::size_t at : {sof + 5, sof + 7}) {
        jpeg[at] = 0x4E;
        jpeg[at + 1] = 0x20;
    }
    Spill(path, jpeg.data(), jpeg.size());
    EXPECT_EQ(ReadJpegFile(PPath(path), &image), kImageDecodeErr);
    EXPECT_EQ(image.pixels, nullptr);
}

// Only the first frame of an animation is read: this one's last frame is
// cut short, which a reader of every frame would refuse.
TEST(ImageRead, AnAnimationGivesItsFirstFrame) {
    cPixelImage image;
    cGifInfo info;
    ASSERT_EQ(ReadGifFile(PPath(Fixture("animated.gif")), &image, &info), kNoErr);
    ASSERT_EQ(image.width, 2);
    ASSERT_EQ(image.height, 2);
    EXPECT_EQ(image.Pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(image.Pixel(1, 0), 0xFF00FF00u);
    EXPECT_EQ(image.Pixel(0, 1), 0xFF00FF00u);
    EXPECT_EQ(image.Pixel(1, 1), 0xFFFF0000u);
}

// Pictures are read through the file layer: its failures are the readers'
// failures, and what is no regular file is refused without being opened.
TEST(ImageRead, FilesAreReadThroughTheFileLayer) {
    cPixelImage image;
    {
        // The inner scope ends the read fault before the open fault below is set.
        ScopedFileFault fault(FileCall::Read, EIO);
        EXPECT_EQ(ReadDibFile(PPath(Fixture("bmp24.bmp")), &image), kIOErr);
    }
    {
        ScopedFileFault fault(FileCall::Open, EMFILE);
        EXPECT_EQ(ReadDibFile(PPath(Fixture("bmp24.bmp")), &image), kTooManyFilesErr);
    }
    TempFolder folder;
    const std::string fifo = folder.File("fifo");
    // A blocking open of a fifo without a writer would not return, so a reader that tried it would
    // hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(ReadDibFile(PPath(fifo), &image), kIOErr);
    cGifInfo info;
    EXPECT_EQ(ReadGifFile(PPath(fifo), &image, &info), kImageDecodeErr);
    EXPECT_EQ(ReadJpegFile(PPath(fifo), &image), kImageDecodeErr);
    EXPECT_EQ(image.pixels, nullptr);
}

TEST(ImageRead, OutOfMemoryGivesMemFullAndNoImage) {
    const std::pair<Reader, const char*> files[] = {{Reader::kGif, "transparent.gif"},
                                                    {Reader::kJpeg, "photo.jpg"},
                                                    {Reader::kBmp, "bmp24.bmp"}};
    for (const auto& [reader, file] : files) {
        SCOPED_TRACE(file);
        cPixelImage image;
        ScopedAllocationFailure failure(0, -1);
        // Lack of memory keeps its own code, even in the readers that fold file errors into
        // kImageDecodeErr.
        EXPECT_EQ(ReadWith(reader, Fixture(file), &image), kMemFullErr);
        EXPECT_EQ(image.pixels, nullptr);
    }
}

TEST(DibStream, WrittenAndReadBackThroughMemoryAndFile) {
    cPixelImage source;
    ASSERT_EQ(ReadDibFile(PPath(Fixture("bmp4.bmp")), &source), kNoErr);
    cMemoryStream memory;
    ASSERT_EQ(WriteDibStream(source, memory), kNoErr);
    std::int32_t size = 0;
    EXPECT_EQ(memory.GetSize(&size), kNoErr);
    // A 40-byte header with no file header before it, then 15 pixels of 4 bytes, although the
    // source had a palette: 100 bytes.
    EXPECT_EQ(size, 40 + 5 * 3 * 4);

    TempFolder folder;
    const std::string path = folder.File("dib");
    Spill(path, static_cast<const unsigned char*>(memory.Bytes().Storage()),
          static_cast<std::size_t>(size));
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    cFileStream file(fd);
    // Writing left the position at the end, so the memory stream must be rewound; the file, newly
    // opened, is at its start.
    memory.SetPosition(0);
    for (cStream* stream : {static_cast<cStream*>(&memory), static_cast<cStream*>(&file)}) {
        cPixelImage back;
        ASSERT_EQ(ReadDibStream(*stream, &back), kNoErr);
        // The reader stops right after the last pixel and consumes nothing beyond it.
        EXPECT_EQ(stream->GetPosition(), size);
        ASSERT_EQ(back.width, 5);
        ASSERT_EQ(back.height, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(back.Pixel(x, y), source.Pixel(x, y));
    }
    ::close(fd);

    cPixelImage empty;
    // An image without pixels is reported as kMemFullErr; the GIF writer does the same.
    EXPECT_EQ(WriteDibStream(empty, memory), kMemFullErr);
    cMemoryStream shortStream;
    // Only the size field of the header, 40 with the low byte first; the other 36 bytes it
    // promises are not there.
    EXPECT_EQ(shortStream.Write("\x28\0\0\0", 4), kNoErr);
    shortStream.SetPosition(0);
    EXPECT_EQ(ReadDibStream(shortStream, &empty), kImageDecodeErr);
}

// Reads a written GIF with Qt's own decoder too, so that row order and
// transparency are checked against an independent reader.
QImage ReadWithQt(const std::string& path) {
    // The format is named rather than guessed. A file Qt cannot decode gives a null image of width
    // 0, which the size checks catch.
    return QImage(QString::fromStdString(path), "GIF");
}

TEST(GifWrite, ExactColoursTransparencyAndInterlace) {
    TempFolder folder;
    cPixelImage source;
    cGifInfo info;
    ASSERT_EQ(ReadGifFile(PPath(Fixture("interlaced.gif")), &source, &info), kNoErr);
    for (bool interlace : {false, true}) {
        SCOPED_TRACE(interlace);
        const std::string out = folder.File("out.gif");
        // (250, 0, 5) is nearest to red: red becomes transparent.
        ASSERT_EQ(WriteGifFile(source, cRgbColor::From8(250, 0, 5), true, interlace, PPath(out)),
                  kNoErr);
        cPixelImage back;
        cGifInfo backInfo;
        ASSERT_EQ(ReadGifFile(PPath(out), &back, &backInfo), kNoErr);
        EXPECT_EQ(backInfo.interlaced, interlace);
        EXPECT_TRUE(backInfo.transparent);
        // The palette entry is reported, pure red, and not the near colour that was passed in.
        EXPECT_EQ(backInfo.transparentColor, cRgbColor::From8(255, 0, 0));
        const QImage qt = ReadWithQt(out);
        ASSERT_EQ(qt.width(), 3);
        ASSERT_EQ(qt.height(), 10);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 3; ++x) {
                const std::uint32_t want = source.Pixel(x, y);
                // Red pixels are expected with their colour kept and alpha 0; all others come back
                // unchanged.
                const bool clear = (want & 0xFFFFFF) == 0xFF0000;
                EXPECT_EQ(back.Pixel(x, y), clear ? (want & 0xFFFFFF) : want) << x << "," << y;
                EXPECT_EQ(qAlpha(qt.pixel(x, y)), clear ? 0 : 255) << x << "," << y;
                if (!clear) {
                    EXPECT_EQ(qt.pixel(x, y) & 0xFFFFFF, want & 0xFFFFFF) << x << "," << y;
                }
            }
        const std::vector<unsigned char> bytes = Slurp(out);
        // Transparency needs the GIF89a form; the opaque picture in the next test is written as
        // GIF87a.
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF89a");
    }
}

TEST(GifWrite, ManyColoursAreQuantisedFewAreKept) {
    TempFolder folder;
    cPixelImage image;
    ASSERT_TRUE(image.Allocate(32, 16, nullptr));
    // Red and green together differ for each of the 512 pixels, twice what a GIF colour table can
    // hold.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            image.pixels[y * 32 + x] = 0xFF000000u | (x * 8) << 16 | (y * 16) << 8 | ((x + y) * 4);
    const std::string out = folder.File("many.gif");
    ASSERT_EQ(WriteGifFile(image, kWhiteColor, false, false, PPath(out)), kNoErr);
    cPixelImage back;
    cGifInfo info;
    ASSERT_EQ(ReadGifFile(PPath(out), &back, &info), kNoErr);
    EXPECT_FALSE(info.transparent);
    EXPECT_LE(back.paletteCount, 256);
    const std::vector<unsigned char> bytes = Slurp(out);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF87a");
    // A step of 37 against rows of 32 samples 14 pixels in different columns; only red is
    // compared, and loosely, since the colours were reduced.
    for (int i = 0; i < 32 * 16; i += 37) {
        const int dr = static_cast<int>((back.pixels[i] >> 16) & 0xFF) -
                       static_cast<int>((image.pixels[i] >> 16) & 0xFF);
        EXPECT_LE(std::abs(dr), 32);
    }
}

TEST(GifWrite, TwoHundredFiftySixColoursStayExact) {
    TempFolder folder;
    cPixelImage image;
    ASSERT_TRUE(image.Allocate(16, 16, nullptr));
    // The low byte is i * 5 modulo 256, different for each i, so there are 256 colours, exactly a
    // full table. For 254 and 255 the product passes 24 bits, but the extra bit falls on alpha,
    // which is already 0xFF.
    for (int i = 0; i < 256; ++i)
        image.pixels[i] = 0xFF000000u | static_cast<std::uint32_t>(i) * 0x010305;
    const std::string out = folder.File("exact.gif");
    ASSERT_EQ(WriteGifFile(image, kWhiteColor, false, false, PPath(out)), kNoErr);
    cPixelImage back;
    cGifInfo info;
    ASSERT_EQ(ReadGifFile(PPath(out), &back, &info), kNoErr);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(back.pixels[i], image.pixels[i]) << i;
}

TEST(GifWrite, FailureLeavesTheOldFileAndGivesTheFileCode) {
    TempFolder folder;
    cPixelImage image;
    cGifInfo info;
    ASSERT_EQ(ReadGifFile(PPath(Fixture("transparent.gif")), &image, &info), kNoErr);

    // The old file's mode is kept.
    const std::string kept = folder.File("kept.gif");
    Spill(kept, reinterpret_cast<const unsigned char*>("old"), 3);
    ::chmod(kept.c_str(), 0640);
    ASSERT_EQ(WriteGifFile(image, kWhiteColor, false, false, PPath(kept)), kNoErr);
    struct stat st {};
    ::stat(kept.c_str(), &st);
    // The mask drops the file type bits and leaves the permissions set by chmod.
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // A folder in the way, a missing folder, no memory: the target is as it
    // was and no temporary file is left.
    const std::string dir = folder.File("dir.gif");
    ::mkdir(dir.c_str(), 0755);
    EXPECT_EQ(WriteGifFile(image, kWhiteColor, false, false, PPath(dir)), kIOErr);
    EXPECT_EQ(WriteGifFile(image, kWhiteColor, false, false, PPath(folder.File("no/such.gif"))),
              kFileNotFoundErr);
    // By now kept holds the GIF written above; the failed write must leave exactly these bytes.
    const std::vector<unsigned char> before = Slurp(kept);
    {
        ScopedAllocationFailure failure(0, -1);
        EXPECT_EQ(WriteGifFile(image, kWhiteColor, false, false, PPath(kept)), kMemFullErr);
    }
    EXPECT_EQ(Slurp(kept), before);
    if (::geteuid() != 0) { // the superuser may write anywhere
        const std::string locked = folder.File("locked");
        ::mkdir(locked.c_str(), 0555);
        EXPECT_EQ(WriteGifFile(image, kWhiteColor, false, false, PPath(locked + "/x.gif")),
                  kPermissionErr);
    }
    // A temporary file would show as a name starting with a dot; the iterator itself skips "." and
    // "..".
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        EXPECT_NE(entry.path().filename().string()[0], '.')
            << "temporary file left: " << entry.path();

    cPixelImage empty;
    EXPECT_EQ(WriteGifFile(empty, kWhiteColor, false, false, PPath(kept)), kMemFullErr);
}

} // namespace
