// The image dialog on a real page view: the held picture and its own size,
// the function switch, a file that cannot be read, and the one Undo step.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "dialogs/image_props_dlg.h"
#include "dialogs/properties_manager.h"
#include "elements/image_element.h"
#include "elements/picture_cache.h"
#include "platform/dialog.h"
#include "platform/file_chooser.h"
#include "resources/dialogs/dialog_ids.h"
#include "tests/support/modal_hook.h"
#include "tests/support/notice_recorder.h"
#include "tests/views/page_fixture.h"

namespace {

// Drives the image dialog on a page with one picture between two letters. LoadImage builds and
// selects it, Run opens the dialog, performs a test's acts and presses OK, and Image fetches the
// result from the selection. The notice recorder is shared by a test's steps, so refused files are
// counted across browsing and OK. The test data variable must be set in the environment, since a
// string cannot be built from a null pointer.
std::string ImagePath(const std::string& name) {
    return std::string(std::getenv("QUILLET_TEST_DATA")) + "/images/" + name;
}

struct ImageDialog : PageFixture {
    // The attributes are pasted right behind SRC, so they must be empty or start with a space. The
    // letter a takes position 0, which puts the image at 1 to 2. A failed lookup is only recorded
    // here and null is returned, so callers assert on the result.
    cImageElement* LoadImage(const std::string& attrs) {
        Load("<HTML><BODY><P>a<IMG SRC=\"file://" + ImagePath("interlaced.gif") + "\"" + attrs +
             ">b</P></BODY></HTML>");
        Select(1, 2);
        auto* image = dynamic_cast<cImageElement*>(Engine().SelectedObject());
        EXPECT_NE(image, nullptr);
        return image;
    }
    int Run(const std::function<void(platform::Dialog&)>& act) {
        ScopedModalHook hook([&](platform::Dialog& d) {
            act(d);
            EXPECT_TRUE(d.UserClick(kOkItem));
        });
        manager.ShowSelectionProperties(&view);
        return hook.runs;
    }
    // Asks the engine each time, because a pointer from before OK or Undo may no longer be the
    // page's image. Gives null if the selection is not an image.
    cImageElement* Image() { return dynamic_cast<cImageElement*>(Engine().SelectedObject()); }
    std::string Written() { return WrittenBody(*view.Engine()); }

    cPropertiesManager manager;
    platform::ScopedNoticeRecorder notices;
};

}  // namespace

TEST_F(ImageDialog, AnUntouchedOkKeepsTheImage) {
    cImageElement* image = LoadImage(" ALT=\"x\"");
    ASSERT_NE(image, nullptr);
    ASSERT_NE(image->Picture(), nullptr);
    const std::string before = Written();
    EXPECT_EQ(Run([&](platform::Dialog& d) {
                  // The expected sizes come from the picture the element already holds, so the
                  // dialog must show them without a file being chosen.
                  EXPECT_EQ(d.ItemText(kImageOriginalWidthItem), std::to_string(image->Picture()->GetWidth()));
                  EXPECT_EQ(d.ItemText(kImageOriginalHeightItem), std::to_string(image->Picture()->GetHeight()));
                  EXPECT_EQ(d.ItemText(kImageAltItem), "x");
                  EXPECT_TRUE(d.ItemChecked(kImagePlainItem));
              }),
              1);
    EXPECT_EQ(Written(), before);
    EXPECT_TRUE(notices.notices.empty());
}

// Changing the function reloads the text edit from the stored text, while clicking a check that
// keeps the function leaves typed text alone. So both "typed" and "go" are dropped by the clicks
// on the submit function, and "stored" is what OK applies.
TEST_F(ImageDialog, TheFunctionSwitchesTheServerMapAndTheLabel) {
    ASSERT_NE(LoadImage(" ALT=\"stored\" ISMAP"), nullptr);
    EXPECT_EQ(Run([](platform::Dialog& d) {
                  EXPECT_TRUE(d.ItemChecked(kImageServerMapItem));
                  // A typed text survives a click that keeps the function.
                  EXPECT_TRUE(d.UserType(kImageAltItem, "typed"));
                  EXPECT_TRUE(d.UserClick(kImageServerMapItem));
                  EXPECT_EQ(d.ItemText(kImageAltItem), "typed");
                  EXPECT_TRUE(d.UserClick(kImageSubmitItem));
                  EXPECT_FALSE(d.ItemChecked(kImageServerMapItem));
                  EXPECT_FALSE(d.ItemEnabled(kImageServerMapItem));
                  EXPECT_EQ(d.ItemText(kImageAltLabel), "Button name:");
                  EXPECT_EQ(d.ItemText(kImageAltItem), "stored");
                  EXPECT_TRUE(d.UserClick(kImagePlainItem));
                  EXPECT_TRUE(d.ItemEnabled(kImageServerMapItem));
                  EXPECT_EQ(d.ItemText(kImageAltLabel), "Alternate text:");
                  EXPECT_TRUE(d.UserType(kImageAltItem, "go"));
                  EXPECT_TRUE(d.UserClick(kImageSubmitItem));
              }),
              1);
    cImageElement* image = Image();
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->IsInputImage());
    // A form image's name is its NAME; the dialog's text went there.
    std::int32_t length = 0;
    const char* name = image->GetName(&length);
    // The name comes with a separate length and may be null, so both are guarded before the string
    // is built.
    EXPECT_EQ(std::string(name ? name : "", name ? length : 0), "stored");
}

TEST_F(ImageDialog, ChosenFilesShowTheirSizeAtOnceAndUnreadableOnesAreRefused) {
    cImageElement* image = LoadImage("");
    ASSERT_NE(image, nullptr);
    // Kept to tell by identity whether the element holds a new picture after OK and the first one
    // again after Undo.
    cPictureRef* old = image->Picture();
    platform::ScopedFileChooserAnswers answers;
    // Answers are used in order: the first browse gets a readable file, the second one that cannot
    // be read.
    answers.Answer(ImagePath("small_frame.gif"));
    answers.Answer(ImagePath("garbage.jpg"));
    std::string chosenWidth;
    EXPECT_EQ(Run([&](platform::Dialog& d) {
                  EXPECT_TRUE(d.UserClick(kImageBrowseItem));
                  chosenWidth = d.ItemText(kImageOriginalWidthItem);
                  EXPECT_TRUE(notices.notices.empty());
                  EXPECT_TRUE(d.UserClick(kImageBrowseItem));
                  EXPECT_EQ(notices.notices.size(), 1u);
                  // A refused file leaves the size of the last good choice on display.
                  EXPECT_EQ(d.ItemText(kImageOriginalWidthItem), chosenWidth);
                  // At OK a typed missing file is refused; the picture
                  // chosen first stays, and the border applies.
                  EXPECT_TRUE(d.UserType(kImageUrlItem, "missing.gif"));
                  EXPECT_TRUE(d.UserType(kImageBorderItem, "5"));
              }),
              1);
    // One notice came from the second browse and one from the missing file typed before OK.
    EXPECT_EQ(notices.notices.size(), 2u);
    image = Image();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Border(), 5);
    ASSERT_NE(image->Picture(), nullptr);
    EXPECT_NE(image->Picture(), old);
    EXPECT_EQ(std::to_string(image->Picture()->GetWidth()), chosenWidth);
    // The new picture and the border of 5 form a single change, so one Undo brings back both the
    // old picture and a border of 0.
    EXPECT_EQ(view.ChangeCount(), 1);
    UndoCommand();
    image = Image();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Picture(), old);
    EXPECT_EQ(image->Border(), 0);
}
