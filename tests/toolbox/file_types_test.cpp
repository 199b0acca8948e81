/*
 * Pins how file names are mapped to extension indexes and type codes, and how extensions are
 * taken, removed, swapped or added. Names mostly travel as length-prefixed strings, so byte 0 of a
 * result is its length, and 255 characters is the ceiling that the refusal cases run into. An
 * index of -1 means that no table entry applies, both as a result and as an argument. Two tests
 * change the default extension in the preferences, which the type lookup and the HTML naming both
 * follow.
 */
#include "toolbox/file_types.h"

#include <string>

#include <gtest/gtest.h>

#include "scratch_folder.h"
#include "toolbox/preferences.h"

namespace {

TEST(FileTypes, FindExtensionIndex) {
    struct Case {
        const char* name;
        std::int32_t index;
    } cases[] = {{"a.SHTML", 2}, {"a.htm", 1}, {"a.html", 0}, {"htm", -1}, {"a.xhtm", -1},
                 {"x.JPG", 6},   {"m.moov", 8}, {"C:\\x.dib", 14}, {"", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(FindExtensionIndex(PStr(c.name), -1, nullptr, 0), c.index) << c.name;
    // Plain characters carry no length byte, so the count 8 is given; the names above pass -1
    // instead.
    EXPECT_EQ(FindExtensionIndex("page.gif", 8, nullptr, 0), 4);
}

TEST(FileTypes, FileTypeFromName) {
    cScopedPreferences preferences;
    std::int32_t index = 99;
    EXPECT_EQ(FileTypeFromName(0, PStr("a.GIF"), &index), kGifFileType);
    EXPECT_EQ(index, 4);
    EXPECT_EQ(FileTypeFromName(kUnknownFileType, PStr("a.asp"), &index), kUnknownFileType);
    EXPECT_EQ(index, -1);
    // The default extension counts as an HTML one whatever its case: "a.ASP" now maps to text at
    // index 0, where "a.asp" gave -1 before.
    PStringAssignC(preferences.defaultExtension, "asp");
    EXPECT_EQ(FileTypeFromName(kUnknownFileType, PStr("a.ASP"), &index), kTextFileType);
    EXPECT_EQ(index, 0);
    // The folder's "." is no extension.
    EXPECT_EQ(FileTypeFromName(kUnknownFileType, PStr("/home/u/site.asp/readme"), &index),
              kUnknownFileType);
}

TEST(FileTypes, ExtensionsAreTakenFromTheLastComponentOnly) {
    unsigned char ext[32];
    EXPECT_TRUE(GetExtension(ext, PStr("/a/b.c/page.htm"), -1));
    EXPECT_EQ(PStringText(ext), "htm");
    EXPECT_FALSE(GetExtension(ext, PStr("/a/b.c/page"), -1));
    EXPECT_FALSE(GetExtension(ext, PStr("C:\\x.y\\z"), -1));
    // One byte of ext holds the length, so the 40 letters are cut to 31 and the call still
    // succeeds.
    EXPECT_TRUE(GetExtension(ext, PStr(std::string("a.") + std::string(40, 'e')), -1));
    EXPECT_EQ(ext[0], 31);

    struct Case {
        const char* name;
        const char* removed;
        const char* map;
        const char* added;  // AddStandardExtension with .gif
    } cases[] = {
        {"/a/b.c/pic.gif", "/a/b.c/pic", "/a/b.c/pic.map", "/a/b.c/pic.gif"},
        {"/a/b.c/pic", "/a/b.c/pic", "/a/b.c/pic.map", "/a/b.c/pic.gif"},
        {"C:\\x.y\\pic", "C:\\x.y\\pic", "C:\\x.y\\pic.map", "C:\\x.y\\pic.gif"},
    };
    for (const Case& c : cases) {
        PStr removed(c.name), map(c.name), added(c.name);
        RemoveExtension(removed);
        EXPECT_EQ(PStringText(removed), c.removed);
        EXPECT_EQ(MakeMapFileName(map), kNoErr);
        EXPECT_EQ(PStringText(map), c.map);
        AddStandardExtension(added, 4);
        EXPECT_EQ(PStringText(added), c.added);
    }
    // Adding ".map" would make 257 characters, so the name is refused and left at its old length.
    PStr full(std::string(253, 'n'));
    EXPECT_EQ(MakeMapFileName(full), kParamErr);
    EXPECT_EQ(full.bytes[0], 253);
    PStr noDot("name");
    AddExtensionIfNone(noDot, PStr("txt"));
    EXPECT_EQ(PStringText(noDot), "name.txt");
}

TEST(FileTypes, EnsureHtmlExtension) {
    cScopedPreferences preferences;
    Str255 used;
    PStr name("index");
    EnsureHtmlExtension(name, false, used);
    EXPECT_EQ(PStringText(name), "index.htm");
    EXPECT_EQ(PStringText(used), "htm");
    PStr kept("notes.txt");
    EnsureHtmlExtension(kept, true, used);
    EXPECT_EQ(PStringText(kept), "notes.txt");
    EXPECT_EQ(PStringText(used), "txt");
    // A blank preference falls back to "html", and the last argument may be null when the
    // extension used is not wanted.
    preferences.defaultExtension[0] = 0;
    PStr other("index");
    EnsureHtmlExtension(other, false, nullptr);
    EXPECT_EQ(PStringText(other), "index.html");
    PStr dotted("/a/site.v2/index");
    EnsureHtmlExtension(dotted, true, nullptr);
    EXPECT_EQ(PStringText(dotted), "/a/site.v2/index.html");
}

TEST(FileTypes, MakeUniqueFileNameCountsUpAndStopsWhenNothingFits) {
    ScratchFolder folder;
    folder.Write("Image1.gif", "");
    folder.Write("Image2.gif", "");
    PStr name(folder.File("Image"));
    EXPECT_EQ(MakeUniqueFileName(name, 4), kNoErr);
    EXPECT_EQ(PStringText(name), folder.File("Image3.gif"));
    // With -1 no extension is added, so only the bare name Image1 has to be free; Image1.gif does
    // not block it.
    PStr plain(folder.File("Image"));
    EXPECT_EQ(MakeUniqueFileName(plain, -1), kNoErr);
    EXPECT_EQ(PStringText(plain), folder.File("Image1"));
    // A digit and ".gif" would bring 252 characters to 257.
    PStr full(std::string(252, 'n'));
    EXPECT_EQ(MakeUniqueFileName(full, 4), kParamErr);
    EXPECT_EQ(full.bytes[0], 252);
}

TEST(FileTypes, PictureAndHtmlKinds) {
    for (FourCC t : {kGifFileType, kJpegFileType, kPictFileType, kDibFileType})
        EXPECT_TRUE(IsPictureFileType(t));
    EXPECT_FALSE(IsPictureFileType(kTextFileType));
    EXPECT_TRUE(IsHtmlTypeIndex(2));
    EXPECT_FALSE(IsHtmlTypeIndex(3));
    EXPECT_FALSE(IsHtmlTypeIndex(-1));
}

}  // namespace
