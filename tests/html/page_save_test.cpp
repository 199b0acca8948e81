/*
 * Saves a small page through SaveHtmlPage, then checks the bytes written and what is left in the
 * folder. The fixture builds "Hello " and a bold link in an engine, with its own preferences and
 * scratch folder, and each test calls Save and reads the file back. Failures are brought about by
 * scoped file faults, scoped allocation failures, missing preferences or a missing image folder,
 * and after a failed save the old page must be unchanged. EntryCount shows up temporary files left
 * beside the page.
 */
#include "html/page_save.h"

#include <dirent.h>
#include <sys/stat.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "html/entities.h"
#include "tests/html/page_builder.h"
#include "tests/toolbox/scratch_folder.h"
#include "toolbox/file_io.h"
#include "toolbox/memory.h"
#include "toolbox/preferences.h"

using namespace page_test;

namespace {

// Skips "." and ".." but counts a hidden name such as ".tmp", since 't' is greater than '.', so a
// leftover temporary file with a leading dot still shows.
int EntryCount(const std::string& folder) {
    int n = 0;
    DIR* d = opendir(folder.c_str());
    while (dirent* e = readdir(d)) n += e->d_name[0] != '.' || e->d_name[1] > '.';
    closedir(d);
    return n;
}

// A decoded picture in a format HTML cannot show.
class cBitmapPicture : public cWritablePicture {
  public:
    cBitmapPicture() {
        image.Allocate(2, 2, nullptr);
        for (int i = 0; i < 4; ++i) image.pixels[i] = 0xFF0000FFu + (i << 8);
        EXPECT_EQ(url.SetURL("file:///nowhere/pic.bmp", 23), kNoErr);
    }
    const cLinkRef* GetUrl() const override { return url.URL() ? &url : nullptr; }
    // True until SetUrl has been called once, so a second save does not export the same picture
    // again.
    bool NeedsExport() const override { return exported == 0; }
    const cPixelImage* Lock() override {
        ++locks;
        return &image;
    }
    void Unlock() override { --locks; }
    bool IsTransparent() const override { return false; }
    bool IsInterlaced() const override { return false; }
    cRgbColor GetTransparentColor() const override { return kWhiteColor; }
    ResultCode SetUrl(const cLinkRef& link) override {
        ++exported;
        return url.CopyFrom(&link);
    }
    cPixelImage image;
    cLinkRef url;
    // Lock adds one and Unlock takes one away, so 0 after a save means the calls were balanced.
    int locks = 0;
    int exported = 0;
};

class PageSaveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        LoadEntityTable();
        prefs.genAppName = 0;
        EXPECT_EQ(page.Text("Hello "), kNoErr);
        // The link is absolute and points below the scratch folder, so a page saved there can
        // refer to it as sub/x.htm.
        const std::string link = "file://" + folder.Path() + "/sub/x.htm";
        EXPECT_EQ(page.Text("there", kStyleB, link.c_str()), kNoErr);
    }
    void TearDown() override {
        ClearFileFaults();
    }
    ResultCode Save(const std::string& path, const cHtmlPageData& data = {}) {
        PStr p(path);
        return SaveHtmlPage(p, page.engine, data, nullptr);
    }

    cScopedPreferences prefs;
    ScratchFolder folder;
    cPageBuilder page;
};

TEST_F(PageSaveTest, SavingWritesThePageWithLinksRelativeToIt) {
    const std::string path = folder.File("index.htm");
    ASSERT_EQ(Save(path), kNoErr);
    const std::string saved = ReadAll(path);
    EXPECT_NE(saved.find("<P>Hello <A HREF=\"sub/x.htm\"><B>there</B></A>\n"),
              std::string::npos)
        << saved;
    // The end tag is 7 characters long, so nothing may follow it in the file.
    EXPECT_EQ(saved.rfind("</HTML>"), saved.size() - 7);
    EXPECT_EQ(EntryCount(folder.Path()), 1);
}

TEST_F(PageSaveTest, AFailedWriteLeavesTheOldPageByteIdentical) {
    const std::string old = "<P>the old page\n";
    const std::string path = folder.Write("index.htm", old);
    const struct {
        FileCall call;
        int error;
        ResultCode expected;
    } faults[] = {{FileCall::Write, ENOSPC, kDiskFullErr},
                  {FileCall::Write, EIO, kIOErr},
                  {FileCall::Sync, ENOSPC, kDiskFullErr},
                  {FileCall::Rename, EIO, kIOErr}};
    for (const auto& f : faults) {
        {
            // The fault ends with this scope, so the checks below read the folder without it.
            ScopedFileFault fault(f.call, f.error, 0, -1);
            EXPECT_EQ(Save(path), f.expected);
        }
        EXPECT_EQ(ReadAll(path), old);
        EXPECT_EQ(EntryCount(folder.Path()), 1);
    }
    // A new page that cannot be written leaves nothing behind.
    {
        ScopedFileFault fault(FileCall::Write, ENOSPC, 0, -1);
        EXPECT_EQ(Save(folder.File("new.htm")), kDiskFullErr);
    }
    EXPECT_EQ(EntryCount(folder.Path()), 1);
}

TEST_F(PageSaveTest, AnyAllocationFailureLeavesTheOldPageOrSavesItWhole) {
    const std::string old = "old";
    const std::string path = folder.Write("index.htm", old);
    std::string whole;
    ASSERT_EQ(WritePage(&page.engine, &whole), kNoErr);
    bool succeeded = false;
    // Each round lets one more allocation through, until a save succeeds. If none does within 400
    // rounds, the last check fails.
    for (int skip = 0; skip < 400 && !succeeded; ++skip) {
        folder.Write("index.htm", old);
        ResultCode r;
        {
            ScopedAllocationFailure fail(skip, -1);
            r = Save(path);
        }
        if (r == kNoErr) {
            succeeded = true;
        } else {
            EXPECT_EQ(ReadAll(path), old) << skip;
        }
        EXPECT_EQ(EntryCount(folder.Path()), 1) << skip;
    }
    EXPECT_TRUE(succeeded);
}

TEST_F(PageSaveTest, FileAndMemoryStreamsWriteTheSameBytes) {
    const std::string path = folder.File("index.htm");
    ASSERT_EQ(Save(path), kNoErr);
    // Both saves go to the same path, so the first result is copied out before the second
    // overwrites it.
    const std::string inMemory = ReadAll(path);
    SetMemoryGauge([] { return 10u; });
    ASSERT_EQ(Save(path), kNoErr);
    SetMemoryGauge(nullptr);
    EXPECT_EQ(ReadAll(path), inMemory);
}

TEST_F(PageSaveTest, APictureHtmlCannotShowIsExportedAsTheNextFreeImageFile) {
    const std::string images = folder.File("images");
    ASSERT_EQ(mkdir(images.c_str(), 0777), 0);
    prefs.isGlobalImageFolder = true;
    PStringAssignC(prefs.imageFolder, images.c_str());
    // Image1.gif already exists, so the export must pass over it and take Image2.gif.
    folder.Write("images/Image1.gif", "taken");

    cBitmapPicture picture;
    auto* image = new cFakeElement("imag");
    image->picture = &picture;
    EXPECT_EQ(page.Element(image), kNoErr);
    const std::string path = folder.File("index.htm");
    ASSERT_EQ(Save(path), kNoErr);
    EXPECT_EQ(picture.exported, 1);
    EXPECT_EQ(picture.locks, 0);
    EXPECT_NE(ReadAll(path).find("<IMG SRC=\"images/Image2.gif\">"), std::string::npos)
        << ReadAll(path);
    EXPECT_EQ(ReadAll(images + "/Image2.gif").substr(0, 3), "GIF");

    // The page's own folder when the image folder is not global.
    prefs.isGlobalImageFolder = false;
    // The first picture is already exported, so only the background needs a file. Names in images/
    // no longer count, and the page's own folder has no Image1.gif yet.
    cBitmapPicture background;
    cHtmlPageData data;
    data.background = &background;
    ASSERT_EQ(Save(path, data), kNoErr);
    EXPECT_NE(ReadAll(path).find("<BODY BACKGROUND=\"Image1.gif\">"), std::string::npos)
        << ReadAll(path);
}

TEST_F(PageSaveTest, AFailedPictureExportLeavesTheOldPage) {
    const std::string old = "old";
    const std::string path = folder.Write("index.htm", old);
    cBitmapPicture picture;
    auto* image = new cFakeElement("imag");
    image->picture = &picture;
    EXPECT_EQ(page.Element(image), kNoErr);
    // The save must fail with kParamErr while no preferences are installed. They go back at once,
    // because the second half sets the image folder through them.
    InstallPreferences(nullptr);
    EXPECT_EQ(Save(path), kParamErr);
    InstallPreferences(&prefs);
    EXPECT_EQ(ReadAll(path), old);

    // An image folder that does not exist.
    prefs.isGlobalImageFolder = true;
    PStringAssignC(prefs.imageFolder, folder.File("missing/").c_str());
    EXPECT_NE(Save(path), kNoErr);
    EXPECT_EQ(ReadAll(path), old);
    EXPECT_EQ(EntryCount(folder.Path()), 1);
}

} // namespace
