/*
 * Checks the mapping between flavors and clipboard formats, and the conversion of data on its way
 * out and in. PrepareFlavorBlock makes the clipboard's form and MeasureFlavorBlock turns it back,
 * refusing blocks whose offsets or sizes do not fit their bytes. Two helpers build the expected
 * file record and dropped-files block by hand, so both directions are compared byte for byte.
 */
#include "toolbox/clipboard.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

std::string FileRecord(const std::string& path) {
    // Byte 0 holds the path length, the path follows from byte 1, and eight question marks start
    // at 256; the rest stays zero. One length byte limits the path to 255.
    std::string record(kFileRecordSize, '\0');
    record[0] = static_cast<char>(path.size());
    record.replace(1, path.size(), path);
    record.replace(256, 8, "????????");
    return record;
}

std::string FilesBlock(const std::string& path, std::uint32_t offset = 20) {
    std::string block(20, '\0');
    // The offset of the path list goes into the first header byte alone, so it must stay below
    // 256.
    block[0] = static_cast<char>(offset);
    // The first NUL ends the path and the second ends the list.
    return block + path + "\0\0"s;
}

TEST(FlavorMapTest, FormatsAndFlavorsMapBothWays) {
    RegisterFlavorFormats();
    EXPECT_EQ(FlavorTypeToClipboardFormat(kFlavorTextKind), kFormatText);
    EXPECT_EQ(FlavorTypeToClipboardFormat(kFlavorFile), kFormatFiles);
    EXPECT_EQ(FlavorTypeToClipboardFormat(kFlavorPictureKind), kFormatBitmap);
    // Registered formats get their numbers at run time, so they are compared by name and not by a
    // constant.
    EXPECT_EQ(ClipboardFormatName(FlavorTypeToClipboardFormat(kFlavorValuesKind)), "Csv");
    EXPECT_EQ(ClipboardFormatName(FlavorTypeToClipboardFormat(kFlavorApplet)), "TolPxApplet");
    EXPECT_EQ(ClipboardFormatName(FlavorTypeToClipboardFormat(kFlavorUrl)), "UniformResourceLocator");
    const std::uint32_t runs = FlavorTypeToClipboardFormat(MakeFourCC("runs"));
    EXPECT_EQ(ClipboardFormatName(runs), "runs-Quillet");
    EXPECT_EQ(ClipboardFormatToFlavorType(runs), MakeFourCC("runs"));
    EXPECT_EQ(ClipboardFormatToFlavorType(FlavorTypeToClipboardFormat(kFlavorPrivate)), kFlavorPrivate);
    // Two formats lead back to the URL flavor, though it goes out under only one of them.
    EXPECT_EQ(ClipboardFormatToFlavorType(RegisterClipboardFormat("Netscape Bookmark")), kFlavorUrl);
    for (FourCC f : {kFlavorTextKind, kFlavorFile, kFlavorPictureKind, kFlavorValuesKind, kFlavorApplet})
        EXPECT_EQ(ClipboardFormatToFlavorType(FlavorTypeToClipboardFormat(f)), f);
    EXPECT_EQ(ClipboardFormatToFlavorType(0x7777), 0u);
}

TEST(FlavorBlockTest, TextGetsOneFinalNulAndIsMeasuredToTheFirst) {
    std::string block, back;
    ASSERT_EQ(PrepareFlavorBlock(kFlavorTextKind, "abc", &block), kNoErr);
    EXPECT_EQ(block, "abc\0"s);
    // Text that already ends in a NUL gets no second one.
    ASSERT_EQ(PrepareFlavorBlock(kFlavorUrl, "abc\0"s, &block), kNoErr);
    EXPECT_EQ(block, "abc\0"s);
    ASSERT_EQ(MeasureFlavorBlock(kFlavorTextKind, "abc\0junk\0"s, &back), kNoErr);
    EXPECT_EQ(back, "abc");
    ASSERT_EQ(MeasureFlavorBlock(kFlavorValuesKind, "a\tb"s, &back), kNoErr); // no NUL at all
    EXPECT_EQ(back, "a\tb");
}

TEST(FlavorBlockTest, FileRecordBecomesADroppedFilesBlockAndBack) {
    std::string block, record;
    ASSERT_EQ(PrepareFlavorBlock(kFlavorFile, FileRecord("C:\\x.gif"), &block), kNoErr);
    // 20 header bytes, 8 of path and 2 NULs.
    EXPECT_EQ(block.size(), 30u);
    EXPECT_EQ(block, FilesBlock("C:\\x.gif"));
    ASSERT_EQ(MeasureFlavorBlock(kFlavorFile, block, &record), kNoErr);
    EXPECT_EQ(record, FileRecord("C:\\x.gif"));
}

TEST(FlavorBlockTest, ForeignBlocksAreReadOnlyWithinTheirBytes) {
    std::string out;
    struct Case {
        const char* what;
        FourCC flavor;
        std::string block;
    };
    const std::string longPath(256, 'p');
    // Each block breaks one bound: offset 200 lies outside a block of 23 bytes, for example, and
    // the applet claims 255 bytes while holding 12.
    const Case refused[] = {
        {"path longer than the record", kFlavorFile, FilesBlock(longPath)},
        {"list offset past the block", kFlavorFile, FilesBlock("a", 200)},
        {"list without its end", kFlavorFile, std::string(20, '\0').replace(0, 1, "\x14") + "abc"},
        {"empty list", kFlavorFile, FilesBlock("")},
        {"short files block", kFlavorFile, "\x14\0\0"s},
        {"applet size past the block", kFlavorApplet, "pxap\xff\0\0\0"s + "data"},
        {"applet too short for its size", kFlavorApplet, "pxa"s},
    };
    for (const Case& c : refused) EXPECT_EQ(MeasureFlavorBlock(c.flavor, c.block, &out), kFlavorNotAvailableErr) << c.what;
    // 255 is the longest path the length byte can hold, one less than the refused path.
    ASSERT_EQ(MeasureFlavorBlock(kFlavorFile, FilesBlock(std::string(255, 'p')), &out), kNoErr);
    EXPECT_EQ(static_cast<unsigned char>(out[0]), 255);
    // The size 12 counts the 8 bytes before the data as well, so 4 data bytes are kept and "EXTRA"
    // is dropped.
    ASSERT_EQ(MeasureFlavorBlock(kFlavorApplet, "pxap\x0c\0\0\0abcdEXTRA"s, &out), kNoErr);
    EXPECT_EQ(out, "pxap\x0c\0\0\0abcd"s);
}

} // namespace
