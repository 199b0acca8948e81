// Image documents in a running program: what a save writes beside the
// picture, what it leaves alone, and that a failing save leaves both files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/image_doc.h"
#include "elements/image_map.h"
#include "elements/picture_cache.h"
#include "platform/prompts.h"
#include "platform/secret_store.h"
#include "toolbox/file_io.h"
#include "toolbox/link_ref.h"
#include "toolbox/offscreen_port.h"
#include "toolbox/pstring.h"
#include "views/image_view.h"
#include "tests/support/running_app.h"

namespace {

namespace fs = std::filesystem;

struct Boxes : platform::PromptHook {
    std::vector<std::string> shown;
    platform::BoxAnswer AnswerBox(platform::BoxIcon, platform::BoxButtons buttons, const std::string& text) override {
        shown.push_back(text);
        return platform::DismissAnswer(buttons);
    }
    bool ChooseFile(const std::string&, std::string&) override { return false; }
    void Beep() override {}
};

std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class ImageDocuments : public RunningAppTest {
protected:
    void SetUp() override {
        StartApp(&boxes_, "quillet-images");
        fs::create_directory(home_ / "pictures");
    }
    void TearDown() override {
        ClearFileFaults();
        StopApp();
    }
    fs::path Folder() const { return home_ / "pictures"; }
    // A fixture picture copied into the folder, with a map file beside it
    // when one is given.
    PImageDoc* Open(const std::string& name, const char* map) {
        fs::copy_file(fs::path(std::getenv("QUILLET_TEST_DATA")) / "images" / name, Folder() / name);
        if (map) std::ofstream(MapPath(name), std::ios::binary) << map;
        Str255 spec;
        PStringAssignC(spec, (Folder() / name).c_str());
        return dynamic_cast<PImageDoc*>(app_->OpenImage(spec, nullptr, true));
    }
    fs::path MapPath(const std::string& name) const { return Folder() / fs::path(name).replace_extension(".map"); }

    static ResultCode AddArea(ImageView& view) {
        cImageMap map;
        if (const cImageMap* now = view.GetImageMap())
            for (std::int32_t i = 0; i < now->Count(); ++i) {
                cImageMapArea copy;
                if (now->Area(i).CopyTo(copy) != kNoErr || map.AppendArea(copy) != kNoErr) return kMemFullErr;
            }
        cImageMapArea area;
        area.Init(kAreaRect);
        area.bounds = {0, 0, 2, 3};
        cLinkRef link;
        if (const ResultCode code = link.SetURL("http://example.test/a.htm", 25); code != kNoErr) return code;
        if (const ResultCode code = area.SetUrl(&link); code != kNoErr) return code;
        if (const ResultCode code = map.AppendArea(area); code != kNoErr) return code;
        const ResultCode code = view.SetImageMap(&map, true);
        // The hotspot editor's undo record counts its changes; here the
        // map is only set.
        view.NoteChange();
        return code;
    }

    Boxes boxes_;
};

enum class Change { Interlace, AddArea, ClearMap };
enum class MapAfter { Same, Written, Gone, None };

struct SaveCase {
    const char* title;
    const char* file;
    const char* map;  // the map file before, or none
    Change change;
    bool pictureRewritten;
    MapAfter mapAfter;
};

// Each change writes what it changed and leaves the other file as it was:
// a hand-written map keeps its comments when only the GIF changed, and a
// JPEG is never rewritten.
TEST_F(ImageDocuments, SaveWritesOnlyWhatChanged) {
    const char* kHandMap = "# drawn by hand\nrect (0,0) (2,2) http://example.test/b.htm\n";
    const SaveCase cases[] = {
        {"interlace", "transparent.gif", kHandMap, Change::Interlace, true, MapAfter::Same},
        {"interlace without map", "interlaced.gif", nullptr, Change::Interlace, true, MapAfter::None},
        {"a new hotspot", "transparent.gif", nullptr, Change::AddArea, false, MapAfter::Written},
        {"a hotspot more", "transparent.gif", kHandMap, Change::AddArea, false, MapAfter::Written},
        {"no hotspots left", "transparent.gif", kHandMap, Change::ClearMap, false, MapAfter::Gone},
        {"a JPEG's hotspot", "photo.jpg", nullptr, Change::AddArea, false, MapAfter::Written},
    };
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.title);
        std::error_code ec;
        fs::remove_all(Folder(), ec);
        fs::create_directory(Folder());
        PImageDoc* doc = Open(c.file, c.map);
        ASSERT_NE(doc, nullptr);
        ImageView* view = doc->View();
        ASSERT_NE(view, nullptr);
        const std::string picture = Bytes(Folder() / c.file);
        switch (c.change) {
        case Change::Interlace: ASSERT_TRUE(view->DoCommand(kImageInterlace, 0)); break;
        case Change::AddArea: ASSERT_EQ(AddArea(*view), kNoErr); break;
        case Change::ClearMap:
            ASSERT_EQ(view->SetImageMap(nullptr, true), kNoErr);
            view->NoteChange();
            break;
        }
        EXPECT_TRUE(doc->IsModified());
        ASSERT_NO_THROW(doc->Save(nullptr));
        EXPECT_FALSE(doc->IsModified());
        EXPECT_EQ(Bytes(Folder() / c.file) != picture, c.pictureRewritten);
        const fs::path mapPath = MapPath(c.file);
        switch (c.mapAfter) {
        case MapAfter::Same: EXPECT_EQ(Bytes(mapPath), c.map); break;
        case MapAfter::None:
        case MapAfter::Gone: EXPECT_FALSE(fs::exists(mapPath)); break;
        case MapAfter::Written: {
            cImageMap* read = nullptr;
            Str255 spec;
            PStringAssignC(spec, mapPath.c_str());
            ASSERT_EQ(ReadServerMapFor(spec, &read), kNoErr);
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(read->Count(), c.map ? 2 : 1);
            delete read;
            break;
        }
        }
        // The picture now says what was saved: saving again writes nothing.
        const std::string saved = Bytes(Folder() / c.file);
        ASSERT_NO_THROW(doc->Save(nullptr));
        EXPECT_EQ(Bytes(Folder() / c.file), saved);
        EXPECT_TRUE(boxes_.shown.empty());
        doc->GetFrame()->Destroy();
    }
}

// A save that fails at any of its renames leaves the GIF and the map file
// byte for byte as they were, no temporary file behind, and says so once.
TEST_F(ImageDocuments, AFailingSaveLeavesBothFiles) {
    const char* kMap = "rect (0,0) (2,2) http://example.test/b.htm\n";
    PImageDoc* doc = Open("transparent.gif", kMap);
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->View()->DoCommand(kImageInterlace, 0));
    ASSERT_EQ(AddArea(*doc->View()), kNoErr);
    const std::string picture = Bytes(Folder() / "transparent.gif");
    for (int skip : {0, 1}) {
        SCOPED_TRACE(skip);
        boxes_.shown.clear();
        SetFileFault(FileCall::Rename, EIO, skip);
        EXPECT_THROW(doc->Save(nullptr), cThrownResult);
        ClearFileFaults();
        EXPECT_EQ(boxes_.shown.size(), 1u);
        EXPECT_EQ(Bytes(Folder() / "transparent.gif"), picture);
        EXPECT_EQ(Bytes(MapPath("transparent.gif")), kMap);
        EXPECT_EQ(std::distance(fs::directory_iterator(Folder()), fs::directory_iterator()), 2);
        EXPECT_TRUE(doc->IsModified());
    }
    ASSERT_NO_THROW(doc->Save(nullptr));
    EXPECT_NE(Bytes(Folder() / "transparent.gif"), picture);
    EXPECT_NE(Bytes(MapPath("transparent.gif")), kMap);
}

// A picture that does not decode opens no window and says so once; the
// others keep theirs.
TEST_F(ImageDocuments, APictureThatDoesNotDecodeOpensNothing) {
    ASSERT_NE(Open("interlaced.gif", nullptr), nullptr);
    const auto children = app_->GetMainWindow()->Children().size();
    for (const char* name : {"truncated.gif", "garbage.jpg"}) {
        SCOPED_TRACE(name);
        boxes_.shown.clear();
        EXPECT_EQ(Open(name, nullptr), nullptr);
        EXPECT_EQ(boxes_.shown.size(), 1u);
        EXPECT_EQ(app_->GetMainWindow()->Children().size(), children);
    }
}

}  // namespace

namespace {

// A picture without a file opens untitled, counted as changed; its zoom
// stops at the last step whose picture fits 16-bit coordinates.
TEST_F(ImageDocuments, APastedPictureIsUntitledAndZoomStopsAt16Bits) {
    constexpr int kWidth = 4100;  // 8 x 4100 + 20 passes 32767
    std::vector<std::uint32_t> bits(kWidth * 2, 0x00FF0000u);
    bool made = false;
    auto* image = new cOffscreenPort(bits.data(), kWidth, 2, 32, nullptr, 0, true, &made);
    ASSERT_TRUE(made);
    auto* picture = new cPictureRef(nullptr, image);
    auto* doc = dynamic_cast<PImageDoc*>(app_->OpenImage(nullptr, picture, true));
    picture->Release();  // the view holds its own use
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->IsUntitled());
    EXPECT_EQ(doc->GetTitle().rfind("untitled", 0), 0u);
    EXPECT_TRUE(doc->IsModified());
    ImageView* view = doc->View();
    struct Row {
        std::uint32_t id;
        bool enabled;
    };
    const auto check = [&](std::initializer_list<Row> rows) {
        for (const Row& row : rows) {
            bool enabled = !row.enabled, usesCheck = false;
            std::uint16_t mark = 0;
            Str255 text = {0};
            static_cast<void>(view->GetCommandState(row.id, enabled, usesCheck, mark, text));
            EXPECT_EQ(enabled, row.enabled) << row.id;
        }
    };
    check({{kImageZoomFirst + 5, true}, {kImageZoomLast, false}, {kImageZoomIn, true}, {kImageZoomOut, true}});
    ASSERT_TRUE(view->DoCommand(kImageZoomFirst + 5, 0));
    EXPECT_EQ(view->ZoomPercent(), 400);
    check({{kImageZoomIn, false}, {kImageZoomLast, false}});
    // Sent anyway, the step that does not fit changes nothing.
    ASSERT_TRUE(view->DoCommand(kImageZoomLast, 0));
    EXPECT_EQ(view->ZoomPercent(), 400);
    cShortRect rect;
    view->GetImageRect(&rect, true);
    EXPECT_EQ(rect.right, 10 + 4 * kWidth);
}

}  // namespace
