/*
 * Tests the sizing rules shared by embedded elements, then the image element built on them: border
 * and link, client maps, change records, scrap data and drawing. Sizing is checked with a tiny
 * test class of fixed natural size, images with elements made from parsed attribute text or filled
 * by hand. Elements are reference counted, so they live on the heap and end with Release, while
 * change records are deleted by the test that asked for them. In cSizeProps and in the records, -1
 * stands for a property that was not given.
 */
#include "elements/image_element.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../support/memory_port.h"
#include "elements/icon_element.h"
#include "elements/image_map.h"
#include "elements/picture_cache.h"
#include "elements/tag_holders.h"
#include "toolbox/image_codecs.h"
#include "tag_test_support.h"
#include "toolbox/memory.h"

namespace {

std::string Fixture(const std::string& name) {
    return "file://" + std::string(std::getenv("QUILLET_TEST_DATA")) + "/images/" + name;
}

// Returns a picture with one use that belongs to the caller, who has to Release it. EXPECT is used
// because ASSERT cannot leave a function that returns a value; callers check for null themselves.
cPictureRef* Acquire(const std::string& url) {
    cLinkRef link;
    EXPECT_EQ(link.SetURL(url.data(), static_cast<std::int32_t>(url.size())), kNoErr);
    cPictureRef* picture = nullptr;
    EXPECT_EQ(AcquirePicture(&link, &picture), kNoErr);
    return picture;
}

// A failed ASSERT leaves only this helper, and the calling test goes on.
void Link(cLinkRef* link, const char* url) {
    ASSERT_EQ(link->SetURL(url, static_cast<std::int32_t>(std::strlen(url))), kNoErr);
}

// The first byte is the length. Null gets its own text, so it cannot be mistaken for an empty
// string.
std::string PText(const unsigned char* p) {
    return p ? std::string(reinterpret_cast<const char*>(p + 1), p[0]) : std::string("(null)");
}

// A sized element of natural size 75 x 75.
class cTestSized : public cSizedElement {
  public:
    FourCC GetKind() const override { return MakeFourCC("test"); }
    // Enough to make the class usable; no test clones a cTestSized.
    cRunObject* Clone() const override { return nullptr; }
    std::int64_t GetDataSize() const override { return 0; }
};

// Height comes first, in the order of the arguments of GetContentSize.
struct ContentSize {
    std::int32_t height, width;
};
ContentSize Content(const cEmbeddedElement& e) {
    ContentSize s{};
    e.GetContentSize(&s.height, &s.width);
    return s;
}

TEST(SizedElement, PropertiesInAndOut) {
    struct Case {
        const char* name;
        cSizeProps in;
        std::int32_t width, height, hspace; // content size (w, h) and spacing after
        cSizeProps out;
    };
    // The content size includes the spacing on both sides: width 10 with a float's default spacing
    // of 3 gives 10 + 2 * 3 = 16, and height 20 with VSPACE 2 gives 24. A height of 40 alone also
    // sets the width to 40, as the natural size is square. On the way out an HSPACE of 3 on a
    // floating image reads as -1, since it equals the default, while HSPACE 5 inline is returned
    // as given.
    const Case cases[] = {
        {"width 0 is natural", {0, 0, -1, -1, -1}, 75, 75, 0, {-1, -1, -1, -1, 0}},
        {"only a height", {-1, 40, -1, -1, -1}, 40, 40, 0, {40, 40, -1, -1, 0}},
        {"floating gets 3", {10, 20, -1, -1, kAlignFloatLeft}, 16, 20, 3, {10, 20, -1, -1, 3}},
        {"HSPACE=3 floating not given back",
         {10, 20, 3, 2, kAlignFloatRight},
         16,
         24,
         3,
         {10, 20, -1, 2, 4}},
        {"HSPACE inline", {10, 20, 5, -1, kAlignMiddle}, 20, 20, 5, {10, 20, 5, -1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* element = new cTestSized;
        cTestSized& e = *element;
        e.SetProperties(c.in);
        const ContentSize s = Content(e);
        EXPECT_EQ(s.width, c.width);
        EXPECT_EQ(s.height, c.height);
        EXPECT_EQ(e.HSpace(), c.hspace);
        cSizeProps out;
        e.GetProperties(&out);
        EXPECT_EQ(out.width, c.out.width);
        EXPECT_EQ(out.height, c.out.height);
        EXPECT_EQ(out.hspace, c.out.hspace);
        EXPECT_EQ(out.vspace, c.out.vspace);
        EXPECT_EQ(out.alignment, c.out.alignment);
        element->Release();
    }
}

TEST(SizedElement, AlignmentChangesTheFloatSpacingAndResizeStartsFromNatural) {
    auto* element = new cTestSized;
    cTestSized& e = *element;
    // No HSPACE was given, so the spacing follows the alignment: 3 while floating, 0 again once
    // inline.
    cByteChangeRecord left(kChangeAlignment, 0, kAlignFloatLeft);
    EXPECT_EQ(e.ApplyChange(left), kNoErr);
    EXPECT_EQ(e.HSpace(), 3);
    cByteChangeRecord inlineAgain(kChangeAlignment, 0, kAlignTop);
    EXPECT_EQ(e.ApplyChange(inlineAgain), kNoErr);
    EXPECT_EQ(e.HSpace(), 0);
    EXPECT_EQ(e.GetAlignment(), kAlignTop);

    // No width is set yet, so the change counts from the natural 75 and gives 80. The height has
    // no change and stays -1.
    EXPECT_TRUE(e.ResizeBy(5, 0));
    EXPECT_EQ(e.Width(), 80);
    EXPECT_EQ(e.Height(), -1);
    cSizeChangeRecord* resize = static_cast<cSizeChangeRecord*>(e.GetChangeRecord(kChangeResize));
    ASSERT_NE(resize, nullptr);
    EXPECT_EQ(resize->width, 80);
    EXPECT_EQ(resize->hspace, -1);
    // Taking the width back to -1 brings back the natural 75.
    resize->width = -1;
    EXPECT_EQ(e.ApplyChange(*resize), kNoErr);
    EXPECT_EQ(Content(e).width, 75);
    delete resize;

    cShortRect bounds, minimum;
    cSizeChangeRecord spaced(MakeFourCC("plug"));
    spaced.hspace = 2;
    spaced.vspace = 1;
    EXPECT_EQ(e.ApplyChange(spaced), kNoErr);
    e.GetMinimumRect(&bounds, &minimum);
    // Both figures are 4 plus twice the spacing: 4 + 2 * 2 across and 4 + 2 * 1 down.
    EXPECT_EQ(minimum.right - minimum.left, 8);
    EXPECT_EQ(minimum.bottom - minimum.top, 6);
    element->Release();
}

TEST(SizedElement, TheBasesInteractiveResizeReachesTheSizedElement) {
    auto* element = new cTestSized;
    // The calls go through the base type, so that its three-argument ResizeBy is the one found and
    // the test shows that it reaches the sized element's width and height.
    cEmbeddedElement& base = *element;
    EXPECT_TRUE(base.ResizeBy(nullptr, 10, 5));
    EXPECT_EQ(element->Width(), 85);
    EXPECT_EQ(element->Height(), 80);
    cChangeRecord* record = base.MakeResizeRecord(nullptr);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->kind, kChangeResize);
    delete record;
    // Serves only to name the kind of record wanted; its value is not used.
    cByteChangeRecord alignKind(kChangeAlignment, 0);
    cChangeRecord* alignment = base.GetChangeRecord(alignKind);
    ASSERT_NE(alignment, nullptr);
    EXPECT_EQ(alignment->kind, kChangeAlignment);
    delete alignment;
    element->Release();
}

// Runs the attribute text through the real parser and fills a new image from it. The text starts
// after the tag name and ends with ">". A picture passed in brings one use with it, which the
// element takes over, so a caller that wants to keep the picture has to call AddUse first. The
// caller releases the image.
cImageElement* MakeImage(const std::string& attrText, const cLinkRef* link,
                         cPictureRef* picture = nullptr) {
    cExactTagText text(attrText);
    cImgAttrs attrs(&text.cursor, false);
    EXPECT_EQ(attrs.Parse(), kNoErr);
    auto* image = new cImageElement(nullptr, picture);
    EXPECT_EQ(image->SetFromAttrs(attrs, link, false, nullptr, 0), kNoErr);
    return image;
}

TEST(ImageElement, BorderFollowsTheLink) {
    cLinkRef link;
    Link(&link, "next.htm");
    cImageElement* linked = MakeImage(" SRC=a.gif>", &link);
    EXPECT_EQ(linked->Border(), 2);
    EXPECT_TRUE(linked->IsMarked());
    // 32 for the placeholder plus the border of 2 on each side, as there is no picture.
    EXPECT_EQ(Content(*linked).width, 36);
    // A record with a null link removes the link, and the border that came with it goes too.
    cUrlChangeRecord remove(nullptr, false);
    EXPECT_EQ(linked->ApplyChange(remove), kNoErr);
    EXPECT_EQ(linked->Border(), 0);
    EXPECT_EQ(linked->GetLink(), nullptr);
    cUrlChangeRecord add(&link, false);
    add.border = 5;
    EXPECT_EQ(linked->ApplyChange(add), kNoErr);
    EXPECT_EQ(linked->Border(), 5);
    linked->Release();

    // An explicit BORDER=0 wins over the 2 that a link would give. USEMAP=m is stored with the "#"
    // put in front, and a name that already has one, as below, does not get a second.
    cImageElement* zero = MakeImage(" BORDER=0 ALT=\"A b\" USEMAP=m ISMAP>", &link);
    EXPECT_EQ(zero->Border(), 0);
    EXPECT_EQ(PText(zero->Text()), "A b");
    EXPECT_EQ(PText(zero->UsemapName()), "#m");
    EXPECT_TRUE(zero->IsMap());
    zero->Release();

    cImageElement* plain = MakeImage(" USEMAP=#m>", nullptr);
    EXPECT_EQ(plain->Border(), 0) << "USEMAP alone leaves the border";
    EXPECT_EQ(PText(plain->UsemapName()), "#m");
    plain->Release();
}

TEST(ImageElement, ADecodedPictureGivesTheSizeAndTheMapName) {
    cPictureRef* picture = Acquire(Fixture("transparent.gif"));
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(picture->GetImage(), nullptr);
    // The image takes over one use; this extra one keeps the picture valid for the test until its
    // own Release at the end.
    picture->AddUse();
    cImageElement* image = MakeImage(" HSPACE=1>", nullptr, picture);
    ContentSize s = Content(*image);
    // HSPACE=1 counts on both sides, hence the 2.
    EXPECT_EQ(s.width, picture->GetWidth() + 2);
    EXPECT_EQ(s.height, picture->GetHeight());
    EXPECT_STREQ(image->GetPictureUrl()->URL(), Fixture("transparent.gif").c_str());

    cImageMap empty;
    EXPECT_EQ(image->SetClientMap(&empty, true), kNoErr);
    EXPECT_EQ(image->ClientMapObject(), nullptr) << "an empty map is not kept";

    // Has no areas, but its default link is enough for the map to be kept. As no USEMAP was given,
    // the name is made from the picture's file name without the extension.
    cImageMap map;
    cLinkRef def;
    Link(&def, "default.htm");
    EXPECT_EQ(map.SetDefaultUrl(&def), kNoErr);
    EXPECT_EQ(image->SetClientMap(&map, true), kNoErr);
    ASSERT_NE(image->GetClientMap(), nullptr);
    EXPECT_EQ(PText(image->UsemapName()), "#transparent");

    // A copy shares the picture and copies the map.
    auto* copy = static_cast<cImageElement*>(image->Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Picture(), picture);
    // One use each for the test, the image and the copy. Releasing both elements must bring it
    // back to 1.
    EXPECT_EQ(picture->UseCount(), 3);
    EXPECT_NE(copy->GetClientMap(), image->GetClientMap());
    EXPECT_EQ(PText(copy->UsemapName()), "#transparent");
    copy->Release();
    image->Release();
    EXPECT_EQ(picture->UseCount(), 1);
    picture->Release();
}

TEST(ImageElement, FormImagesAndMapsAndLinksAtPoints) {
    cExactTagText text(" NAME=go>");
    cInputAttrs attrs(&text.cursor, false);
    EXPECT_EQ(attrs.Parse(), kNoErr);
    auto* image = new cImageElement(nullptr, nullptr);
    // Filled as a form image: it gets a border of 2 without having a link, and the name "go" is
    // passed with its length.
    ASSERT_EQ(image->SetFromAttrs(attrs, nullptr, true, "go", 2), kNoErr);
    EXPECT_TRUE(image->IsInputImage());
    EXPECT_EQ(image->Border(), 2);
    EXPECT_TRUE(image->GetFlags() & kRunFormField);
    std::int32_t length = 0;
    const char* name = image->GetName(&length);
    EXPECT_EQ(std::string(name, length), "go");

    cLinkRef own;
    Link(&own, "own.htm");
    EXPECT_EQ(image->SetLink(&own), kNoErr);
    cImageMap map;
    cImageMapArea area;
    area.shape = kAreaRect;
    area.bounds = {0, 0, 10, 10};
    cLinkRef areaLink;
    Link(&areaLink, "area.htm");
    EXPECT_EQ(area.SetUrl(&areaLink), kNoErr);
    ASSERT_EQ(map.AppendArea(area), kNoErr);
    ASSERT_EQ(image->SetClientMap(&map, true), kNoErr);
    EXPECT_FALSE(image->IsInputImage()) << "a map with areas makes it no form image";
    const cShortPoint inside{5, 5}, outside{20, 20};
    ASSERT_NE(image->GetLinkAt(&inside), nullptr);
    EXPECT_STREQ(image->GetLinkAt(&inside)->URL(), "area.htm");
    // The image's own link is not used as a fallback for a point outside every area. It is
    // returned only when no point is given.
    EXPECT_EQ(image->GetLinkAt(&outside), nullptr) << "the map's answer is final";
    EXPECT_STREQ(image->GetLinkAt(nullptr)->URL(), "own.htm");

    // The image record carries texts and map to another image.
    cChangeRecord* record = image->GetChangeRecord(kChangeImage);
    ASSERT_NE(record, nullptr);
    auto* other = new cImageElement(nullptr, nullptr);
    EXPECT_EQ(other->ApplyChange(*record), kNoErr);
    EXPECT_NE(other->GetClientMap(), nullptr);
    EXPECT_EQ(other->Border(), 2);
    // The field name is kept in the element's text, so it travels with the record. No expectation
    // touches the record after this, and the second image must manage without it.
    EXPECT_EQ(PText(other->Text()), "go");
    delete record;
    other->Release();
    image->Release();
}

TEST(ImageElement, RunningOutOfMemoryFailsCleanly) {
    cImageMap map;
    cLinkRef def;
    Link(&def, "default.htm");
    EXPECT_EQ(map.SetDefaultUrl(&def), kNoErr);
    auto* image = new cImageElement(nullptr, nullptr);
    ASSERT_EQ(image->SetAltText("alt", 3), kNoErr);
    ASSERT_EQ(image->SetClientMap(&map, true), kNoErr);
    // Moves the simulated failure along with n, so that each round stops the copying at a
    // different allocation. The image and its map are set up before the loop and are not affected.
    for (int n = 0; n < 12; ++n) {
        ScopedAllocationFailure fail(n);
        cRunObject* copy = image->Clone();
        // Either call may come back null here; delete accepts that, but Release needs an object.
        if (copy) copy->Release();
        cChangeRecord* record = image->GetChangeRecord(kChangeImage);
        delete record;
    }
    image->Release();
}

} // namespace

class ImageDrawing : public GraphicsTest {};

// Without a picture: the 32 x 32 placeholder centred in the picture rect
// (not while drawing drag feedback) and a one-pixel frame round the rect.
TEST_F(ImageDrawing, AnImageWithoutPictureDrawsThePlaceholderAndAThinFrame) {
    constexpr std::uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000, kOutline = 0x404040;
    for (const bool draft : {false, true}) {
        SCOPED_TRACE(draft ? "draft" : "full");
        MemoryPort memory(100, 80);
        cPortSaver current(&memory.port);
        cImageElement* image = MakeImage(" WIDTH=60 HEIGHT=50>", nullptr);
        image->PlaceAt(0, 0, 0, 0, nullptr);
        cShortRect rect;
        image->GetPictureRect(&rect, true);
        ASSERT_EQ(rect.right - rect.left, 60);
        ASSERT_EQ(rect.bottom - rect.top, 50);
        // A global switch, so it is turned off again right after the draw, before any check that
        // could leave the test.
        gDraftDrawing = draft;
        image->DrawIfVisible(nullptr, 0);
        gDraftDrawing = false;
        EXPECT_EQ(memory.Pixel(rect.left, rect.top + 20), kBlack);
        EXPECT_EQ(memory.Pixel(rect.right - 1, rect.top + 20), kBlack);
        EXPECT_EQ(memory.Pixel(rect.left + 1, rect.top + 20), kWhite);
        const int left = rect.left + 14, top = rect.top + 9; // (60-32)/2, (50-32)/2
        // In draft mode the placeholder is left out, so the places where its outline would be must
        // stay white.
        const std::uint32_t mark = draft ? kWhite : kOutline;
        EXPECT_EQ(memory.Pixel(left, top + 16), mark);      // its left edge
        EXPECT_EQ(memory.Pixel(left + 31, top + 16), mark); // its right edge
        EXPECT_EQ(memory.Pixel(left + 16, top), mark);      // its top edge
        EXPECT_EQ(memory.Pixel(left + 16, top + 31), mark); // its bottom edge
        EXPECT_EQ(memory.Pixel(left - 1, top + 16), kWhite);
        EXPECT_EQ(memory.Pixel(left + 32, top + 16), kWhite);
        EXPECT_EQ(memory.Pixel(left + 16, top - 1), kWhite);
        image->Release();
    }

    // On a black background the thin frame is white, so that it shows.
    MemoryPort memory(100, 80);
    cPortSaver current(&memory.port);
    memory.port.SetBackColor(kBlackColor);
    cImageElement* image = MakeImage(" WIDTH=60 HEIGHT=50>", nullptr);
    image->PlaceAt(0, 0, 0, 0, nullptr);
    cShortRect rect;
    image->GetPictureRect(&rect, true);
    image->DrawIfVisible(nullptr, 0);
    EXPECT_EQ(memory.Pixel(rect.left, rect.top + 20), kWhite);
    image->Release();
}

// The "PICT" flavor travels as a packed bitmap: what one image writes,
// another reads back pixel for pixel, as a picture without URL that gives
// it its size.
TEST(ImageElement, ThePictFlavorRoundTripsAndFailsCleanly) {
    cPixelImage source;
    ASSERT_TRUE(source.Allocate(3, 2, nullptr));
    // Six different values, so that swapped rows, pixels or color channels would show.
    const std::uint32_t colors[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                                     0xFF102030, 0xFFFFFFFF, 0xFF000000};
    for (int i = 0; i < 6; ++i) source.pixels[i] = colors[i];
    cMemoryStream dib;
    ASSERT_EQ(WriteDibStream(source, dib), kNoErr);
    // Writing leaves the position at the end, so every stream here is rewound before it is read.
    dib.SetPosition(0);

    cImageElement first;
    EXPECT_EQ(first.GetScrapFlavor(), MakeFourCC("PICT"));
    cMemoryStream none;
    EXPECT_EQ(first.WriteScrapFlavor(none), kFlavorNotAvailableErr) << "no picture";
    ASSERT_EQ(first.ReadScrapFlavor(dib, 0), kNoErr);
    ASSERT_NE(first.Picture(), nullptr);
    EXPECT_EQ(first.Picture()->GetUrl(), nullptr);
    EXPECT_EQ(Content(first).width, 3);
    EXPECT_EQ(Content(first).height, 2);

    cMemoryStream copy;
    ASSERT_EQ(first.WriteScrapFlavor(copy), kNoErr);
    // Writing needs the pixels locked; the lock must be given back afterwards.
    EXPECT_EQ(first.Picture()->LockCount(), 0);
    copy.SetPosition(0);
    cImageElement second;
    ASSERT_EQ(second.ReadScrapFlavor(copy, 0), kNoErr);
    ASSERT_NE(second.Picture(), nullptr);
    // The second image is checked by writing it out once more and decoding that, which tests
    // reading and writing together.
    cPixelImage back;
    cMemoryStream again;
    ASSERT_EQ(second.WriteScrapFlavor(again), kNoErr);
    again.SetPosition(0);
    ASSERT_EQ(ReadDibStream(again, &back), kNoErr);
    ASSERT_EQ(back.width, 3);
    ASSERT_EQ(back.height, 2);
    // The top byte is masked off, so only the color is compared.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(back.pixels[i] & 0xFFFFFF, colors[i] & 0xFFFFFF) << "pixel " << i;

    // Damaged data leaves the element empty, its old picture let go.
    cMemoryStream junk;
    ASSERT_EQ(junk.WriteBytes("not a bitmap", 12), kNoErr);
    junk.SetPosition(0);
    EXPECT_TRUE(IsFailure(second.ReadScrapFlavor(junk, 12)));
    EXPECT_EQ(second.Picture(), nullptr);

    // Out of memory for the pixels: -108, nothing kept.
    copy.SetPosition(0);
    {
        // The inner block ends the simulated failure before the check that follows.
        ScopedAllocationFailure fail(0, 1000);
        EXPECT_EQ(second.ReadScrapFlavor(copy, 0), kMemFullErr);
    }
    EXPECT_EQ(second.Picture(), nullptr);
}
