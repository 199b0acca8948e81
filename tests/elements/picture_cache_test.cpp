/*
 * Checks the shared table of picture records: a URL is turned into a link, acquiring it finds or
 * makes the record, and the last release normally drops it. The tests use real image files copied
 * into a scratch folder, so they can remove, replace or damage a file between steps and see
 * whether a record is decoded again. The table and its caching switch are global, so references
 * must balance within a test, and the fixture checks for leftovers after it. Later tests cover
 * running out of memory, printing, pasted pictures and page backgrounds.
 */
#include "elements/picture_cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "../support/memory_port.h"
#include "../toolbox/scratch_folder.h"
#include "engine/background_tiler.h"
#include "toolbox/file_types.h"
#include "toolbox/memory.h"

namespace {

// QUILLET_TEST_DATA must be set before the tests run, because a std::string cannot be built from a
// null pointer.
std::string Fixture(const std::string& name) {
    return std::string(std::getenv("QUILLET_TEST_DATA")) + "/images/" + name;
}

// Returns void because ASSERT_EQ leaves the function with a plain return. A failure ends this
// helper, not the test that called it.
void Link(cLinkRef* link, const std::string& url) {
    ASSERT_EQ(link->SetURL(url.data(), static_cast<std::int32_t>(url.size())), kNoErr);
}

class PictureCache : public ::testing::Test {
  protected:
    void TearDown() override {
        // Switching caching on drops unused records first, so the count that follows shows records
        // still held by a reference. It also resets the global switch for the next test.
        SetPictureCaching(true);
        EXPECT_EQ(PictureCount(), 0) << "a test left records behind";
    }
    // A copy of a fixture in the scratch folder, under the given name.
    std::string Copy(const std::string& fixture, const std::string& name) {
        // This form of copy_file throws if the target exists, so a test uses a name once.
        std::filesystem::copy_file(Fixture(fixture), folder.File(name));
        return folder.File(name);
    }
    std::string Url(const std::string& name) { return "file://" + folder.File(name); }

    // Acquires the URL, checking that the link is handed over.
    cPictureRef* Acquire(const std::string& url) {
        cLinkRef link;
        Link(&link, url);
        cPictureRef* picture = nullptr;
        // EXPECT rather than ASSERT, because an ASSERT cannot be used in a function that returns a
        // value. The caller must release the record it gets.
        EXPECT_EQ(AcquirePicture(&link, &picture), kNoErr);
        EXPECT_TRUE(link.IsEmpty());
        return picture;
    }

    ScratchFolder folder;
};

TEST_F(PictureCache, OneUrlSharesOneRecordDecodedOnce) {
    Copy("transparent.gif", "a.gif");
    cPictureRef* first = Acquire(Url("a.gif"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->GetImage(), nullptr);
    // Kept to compare later: the same pointer after the second acquire means the image was not
    // replaced.
    cOffscreenPort* image = first->GetImage();
    // Gone from the disk: a second decoding would fail.
    std::filesystem::remove(folder.File("a.gif"));
    cPictureRef* second = Acquire(Url("a.gif"));
    EXPECT_EQ(second, first);
    // Two acquires of one URL are two uses of one record, so it takes two releases before the
    // count falls to 0.
    EXPECT_EQ(first->UseCount(), 2);
    EXPECT_EQ(first->GetImage(), image);
    EXPECT_EQ(PictureCount(), 1);
    second->Release();
    EXPECT_EQ(PictureCount(), 1);
    first->Release();
    EXPECT_EQ(PictureCount(), 0);
}

// The names differ in one letter's case, and the widths 4 and 3 tell which file was read. The
// scratch folder must be on a case-sensitive file system, or the second copy would find its target
// already there.
TEST_F(PictureCache, UrlsAreComparedByteForByte) {
    Copy("transparent.gif", "Logo.gif");
    Copy("interlaced.gif", "logo.gif");
    cPictureRef* upper = Acquire(Url("Logo.gif"));
    cPictureRef* lower = Acquire(Url("logo.gif"));
    ASSERT_NE(upper, lower);
    EXPECT_EQ(upper->GetWidth(), 4);
    EXPECT_EQ(lower->GetWidth(), 3);
    cLinkRef probe;
    Link(&probe, Url("logo.gif"));
    // Finding a record adds no use: the two releases below are enough to empty the table.
    EXPECT_EQ(FindPicture(probe), lower);
    upper->Release();
    lower->Release();
}

TEST_F(PictureCache, CachingSwitchKeepsUnusedRecordsUntilSwitchedOn) {
    Copy("transparent.gif", "kept.gif");
    // Mind the direction of the switch: with false, a record stays after its last release; with
    // true, it goes.
    SetPictureCaching(false);
    cPictureRef* kept = Acquire(Url("kept.gif"));
    cOffscreenPort* image = kept->GetImage();
    // The use count is now 0, but the record stays in the table, so the pointer may still be used
    // below.
    kept->Release();
    EXPECT_EQ(PictureCount(), 1);
    std::filesystem::remove(folder.File("kept.gif"));
    // Reused without decoding: the file is gone, the image is the same.
    EXPECT_EQ(Acquire(Url("kept.gif")), kept);
    // Acquiring the unused record takes its count from 0 back to 1.
    EXPECT_EQ(kept->UseCount(), 1);
    EXPECT_EQ(kept->GetImage(), image);
    kept->Release();

    // Three unused records among used ones all go when caching comes back.
    cPictureRef* used1 = Acquire(Url("u1.gif"));
    Acquire(Url("x1.gif"))->Release();
    cPictureRef* used2 = Acquire(Url("u2.gif"));
    Acquire(Url("x2.gif"))->Release();
    // The record kept from above, two in use and two released.
    EXPECT_EQ(PictureCount(), 5);
    SetPictureCaching(true);
    EXPECT_EQ(PictureCount(), 2);
    EXPECT_TRUE(GetPictureCaching());
    cLinkRef probe;
    Link(&probe, Url("u2.gif"));
    EXPECT_EQ(FindPicture(probe), used2);
    used1->Release();
    used2->Release();
}

TEST_F(PictureCache, DecodesByKindAndTriesTheOtherReader) {
    // The kind is the one expected after decoding, and it follows the data, not the name: GIF data
    // copied as g.jpeg gives the GIF kind, and JPEG data in j.gif the JPEG kind. A width of 0
    // means the size is not checked.
    struct Case {
        const char* fixture;
        const char* name;
        FourCC kind;
        std::int32_t width, height;
        bool transparent, interlaced;
    } cases[] = {
        {"transparent.gif", "t.gif", kGifFileType, 4, 3, true, false},
        {"interlaced.gif", "i.gif", kGifFileType, 3, 10, false, true},
        {"photo.jpg", "p.jpg", kJpegFileType, 8, 6, false, false},
        {"jpeg_named.gif", "j.gif", kJpegFileType, 0, 0, false, false},
        {"transparent.gif", "g.jpeg", kGifFileType, 4, 3, true, false},
        {"bmp24.bmp", "b.bmp", kDibFileType, 3, 2, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Copy(c.fixture, c.name);
        cPictureRef* picture = Acquire(Url(c.name));
        ASSERT_NE(picture->GetImage(), nullptr);
        EXPECT_EQ(picture->FileKind(), c.kind);
        if (c.width) {
            EXPECT_EQ(picture->GetWidth(), c.width);
            EXPECT_EQ(picture->GetHeight(), c.height);
        }
        EXPECT_EQ(picture->HasTransparency(), c.transparent);
        EXPECT_EQ(picture->IsInterlaced(), c.interlaced);
        cRgbColor color;
        picture->GetTransparentColor(&color);
        // Colour parts have 16 bits, so 0xFFFF is full strength. A picture without transparency
        // answers white.
        EXPECT_EQ(color, c.transparent ? cRgbColor(0xFFFF, 0, 0xFFFF) : kWhiteColor);
        EXPECT_EQ(picture->GetImage()->GetPort()->GetForeColor(), kBlackColor);
        // Only bitmaps are saved as GIF files again.
        EXPECT_EQ(picture->NeedsExport(), c.kind == kDibFileType);
        picture->Release();
    }
}

TEST_F(PictureCache, PicturesThatCannotBeDecodedStillGetRecords) {
    Copy("truncated.gif", "broken.gif");
    folder.Write("notes.txt", "text");
    // Four ways to have no image: cut-off data, no file, a file that is no picture, and a URL that
    // is not local.
    const std::string urls[] = {Url("broken.gif"), Url("missing.gif"), Url("notes.txt"),
                                "http://example.com/remote.gif"};
    for (const std::string& url : urls) {
        SCOPED_TRACE(url);
        cPictureRef* picture = Acquire(url);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->GetImage(), nullptr);
        EXPECT_EQ(picture->GetServerMap(), nullptr);
        EXPECT_EQ(picture->Lock(false), nullptr);
        // A lock that fails is not counted, so no Unlock follows it.
        EXPECT_EQ(picture->LockCount(), 0);
        EXPECT_FALSE(picture->NeedsExport());
        cRgbColor color;
        picture->GetTransparentColor(&color);
        EXPECT_EQ(color, kWhiteColor);
        picture->Release();
    }
    cPictureRef* remote = Acquire("http://example.com/remote.gif");
    // Acquiring reports success for such URLs. Calling Decode is how a caller learns the reason.
    EXPECT_EQ(remote->Decode(false), kUrlNotLocalErr);
    remote->Release();
    cPictureRef* missing = Acquire(Url("missing.gif"));
    EXPECT_EQ(missing->Decode(false), kFileNotFoundErr);
    // Once the file is there (downloaded, say), decoding again finds it.
    Copy("photo.jpg", "missing.gif");
    EXPECT_EQ(missing->Decode(false), kNoErr);
    // The name still ends in gif, but the kind is that of the JPEG data now behind it.
    EXPECT_EQ(missing->FileKind(), kJpegFileType);
    missing->Release();
}

TEST_F(PictureCache, TheMapFileBesideAPictureBecomesItsServerMap) {
    Copy("transparent.gif", "mapped.gif");
    // The map is found by the picture's base name with the map extension. The count below is 1
    // because the default line is not an area.
    folder.Write("mapped.map", "rect (1,2) (3,4) a.html\ndefault b.html\n");
    cPictureRef* mapped = Acquire(Url("mapped.gif"));
    ASSERT_NE(mapped->GetServerMap(), nullptr);
    EXPECT_EQ(mapped->GetServerMap()->Count(), 1);
    mapped->Release();

    // A map that cannot be read is no map: the picture still loads.
    Copy("transparent.gif", "folder.gif");
    // A folder under the map's name exists but cannot be read as a file.
    ASSERT_EQ(::mkdir(folder.File("folder.map").c_str(), 0755), 0);
    cPictureRef* beside = Acquire(Url("folder.gif"));
    ASSERT_NE(beside, nullptr);
    EXPECT_NE(beside->GetImage(), nullptr);
    EXPECT_EQ(beside->GetServerMap(), nullptr);
    beside->Release();
}

TEST_F(PictureCache, RunningOutOfMemoryLeavesTheCallersLink) {
    Copy("transparent.gif", "m.gif");
    folder.Write("m.map", "rect (1,2) (3,4) a.html\npoly (1,1) (5,1) (3,4) b.html\n");
    const std::string url = Url("m.gif");
    bool succeeded = false;
    int failures = 0;
    // Each round lets one more allocation through before the failure, so the failing point moves
    // step by step through the whole acquire. It stops at the first round that yields both image
    // and map.
    for (int skip = 0; skip < 400 && !succeeded; ++skip) {
        SCOPED_TRACE(skip);
        cLinkRef link;
        Link(&link, url);
        cPictureRef* picture = nullptr;
        ResultCode result;
        {
            // The inner block ends the failure before the checks, so the release and the
            // comparisons run with allocation working again.
            ScopedAllocationFailure fail(skip, -1);
            result = AcquirePicture(&link, &picture);
        }
        if (result == kNoErr) {
            // Any failure before the end may only have cost the image.
            succeeded = picture->GetServerMap() != nullptr && picture->GetImage() != nullptr;
            picture->Release();
            continue;
        }
        // An acquire that fails outright must change nothing: no record in the table, no picture
        // returned, and the link still holding its URL so the caller can try again.
        ++failures;
        EXPECT_EQ(result, kMemFullErr);
        EXPECT_EQ(picture, nullptr);
        ASSERT_NE(link.URL(), nullptr);
        EXPECT_EQ(std::string(link.URL()), url);
        EXPECT_EQ(PictureCount(), 0);
    }
    // Without a full success within 400 rounds, the loop would not have covered the whole path.
    EXPECT_TRUE(succeeded);
    EXPECT_GT(failures, 2);
}

TEST_F(PictureCache, LockingForPrintingDecodesADeviceIndependentImage) {
    Copy("transparent.gif", "p.gif");
    cPictureRef* picture = Acquire(Url("p.gif"));
    ASSERT_NE(picture->Lock(false), nullptr);
    // The image for the screen gives no direct access to its bits; the one locked for printing
    // does.
    EXPECT_EQ(picture->GetImage()->GetBits(nullptr), nullptr);
    picture->Unlock();
    cOffscreenPort* printed = picture->Lock(true);
    ASSERT_NE(printed, nullptr);
    EXPECT_NE(printed->GetBits(nullptr), nullptr);
    EXPECT_TRUE(picture->HasTransparency());
    // The first lock was given back before the second, so one remains.
    EXPECT_EQ(picture->LockCount(), 1);
    picture->Unlock();
    EXPECT_EQ(picture->LockCount(), 0);
    picture->Release();

    // A picture with no file behind it (pasted) keeps its image.
    const std::uint32_t pixels[2] = {0xFFFF0000, 0xFF00FF00};
    bool made = false;
    auto* image = new cOffscreenPort(pixels, 2, 1, 32, nullptr, 0, false, &made);
    ASSERT_TRUE(made);
    // The record takes over the image, so releasing the record is the only cleanup below.
    auto* pasted = new cPictureRef(nullptr, image);
    EXPECT_EQ(pasted->GetUrl(), nullptr);
    EXPECT_EQ(pasted->GetWidth(), 2);
    EXPECT_TRUE(pasted->NeedsExport());
    // With no file to decode again, locking for printing returns the very image it was given.
    EXPECT_EQ(pasted->Lock(true), image);
    pasted->Unlock();

    // Given a URL it is found by it, and a GIF's needs no export.
    cLinkRef link;
    Link(&link, Url("p.gif"));
    // The link is still used for the search below, so unlike acquiring, SetUrl leaves it filled.
    // The earlier record for this URL is already released, so the pasted one is the match.
    ASSERT_EQ(pasted->SetUrl(link), kNoErr);
    EXPECT_EQ(pasted->FileKind(), kGifFileType);
    EXPECT_FALSE(pasted->NeedsExport());
    EXPECT_EQ(FindPicture(link), pasted);
    pasted->Release();
}

TEST_F(PictureCache, APageBackgroundTilesAndReleasesItsPicture) {
    ASSERT_TRUE(InitGraphics());
    {
        Copy("bmp24.bmp", "back.bmp");
        MemoryPort page(10, 5);
        cPortSaver current(&page.port);
        cLineHeightTable metrics;
        auto tiler = std::make_unique<cBackgroundTiler>(&metrics);
        cPictureRef* picture = Acquire(Url("back.bmp"));
        // The tiler takes over the reference from Acquire, so the test does not release it.
        // Destroying the tiler must bring the count to 0.
        tiler->SetPicture(picture);
        // The rectangle is given as top, left, bottom, right, which covers the page 10 wide and 5
        // high.
        cTempRgn region(cShortRect{0, 0, 5, 10});
        tiler->Draw(region);
        // A 3 by 2 picture repeats every 3 pixels across and 2 down.
        for (int x = 0; x < 3; ++x)
            for (int y = 0; y < 2; ++y) {
                // The furthest pixel read is x 8, y 3, still inside the page.
                EXPECT_EQ(page.Pixel(x + 3, y), page.Pixel(x, y));
                EXPECT_EQ(page.Pixel(x + 6, y + 2), page.Pixel(x, y));
            }
        // Drawing locks the picture for its own use and must give the lock back.
        EXPECT_EQ(picture->LockCount(), 0);
        tiler.reset();
        EXPECT_EQ(PictureCount(), 0);
    }
    TermGraphics();
    FreeTempRegionPool();
}

} // namespace
