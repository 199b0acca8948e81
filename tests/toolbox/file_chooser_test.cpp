/*
 * Checks the file choosers against scripted answers instead of a real dialog, and the translation
 * of filter strings for Qt. Each chooser call records the filter it showed and uses up one queued
 * answer; with none queued it behaves as if cancelled.
 */
#include "toolbox/file_chooser.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/file_chooser.h"

namespace {

TEST(FileChooser, TypedChoosersShowTheirFilterAndFillTheReply) {
    platform::ScopedFileChooserAnswers answers;
    answers.Answer("/home/u/pic.gif");
    cChooserReply reply;
    EXPECT_TRUE(ChooseImageFile(&reply));
    EXPECT_EQ(PStringText(reply.path), "/home/u/pic.gif");
    ASSERT_EQ(answers.filtersShown.size(), 1u);
    EXPECT_EQ(answers.filtersShown[0],
              "Image Files (*.gif, *.jpg, *.jpeg, *.bmp, *.dib)|*.gif; *.jpg; *.jpeg; *.bmp; "
              "*.dib|AllFiles (*.*)|*.*||");

    // Cancelled: flag false and an empty path.
    EXPECT_FALSE(ChooseHtmlFile(&reply));
    EXPECT_FALSE(reply.chosen);
    EXPECT_EQ(reply.path[0], 0);

    // A path that would not fit is refused, never cut.
    answers.Answer("/" + std::string(300, 'x'));
    std::string path;
    EXPECT_EQ(ChooseFileToString(path, kAnyFileFilter), kParamErr);
    EXPECT_TRUE(path.empty());
    EXPECT_EQ(answers.filtersShown.back(), "All Files (*.*)|*.*||");
    for (bool (*choose)(cChooserReply*) :
         {ChooseScriptFile, ChooseAppletFile, ChooseMovieFile, ChooseAnyFile}) {
        answers.Answer("/x");
        EXPECT_TRUE(choose(&reply));
    }
    // One image, one HTML and one string call, plus the four in the loop.
    EXPECT_EQ(answers.filtersShown.size(), 7u);
}

// Patterns are also added in upper case so that PIC.GIF matches where case counts. *.* becomes *
// because the former, as a glob, needs a dot in the name.
TEST(FileChooser, FiltersBecomeQtNameFilters) {
    EXPECT_EQ(platform::QtNameFilters("Image Files (*.gif, *.jpg, *.jpeg, *.bmp, *.dib)|*.gif; "
                                      "*.jpg; *.jpeg; *.bmp; *.dib|AllFiles (*.*)|*.*||"),
              "Image Files (*.gif *.jpg *.jpeg *.bmp *.dib *.GIF *.JPG *.JPEG *.BMP *.DIB);;"
              "AllFiles (*)");
    EXPECT_EQ(platform::QtNameFilters("All Files (*.*)|*.*||"), "All Files (*)");
    EXPECT_EQ(platform::QtNameFilters("Java Applet Files (*.class)|*.class|AllFiles (*.*)|*.*||"),
              "Java Applet Files (*.class *.CLASS);;AllFiles (*)");
}

}  // namespace
