// Window-system test: dialog templates as real windows on their own X
// server. The screen grab must equal the dialog's own rendering and the
// checked-in picture of it, pixel for pixel.
#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "platform/dialog.h"
#include "tests/support/dialog_windows.h"
#include "resources/dialogs/dialog_ids.h"
#include "tests/support/window_wait.h"


TEST(DialogWindow, ScreenGrabsMatchTheirRenderingAndTheCheckedInPictures) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    const struct {
        std::uint32_t id;
        const char* picture;
    } cases[] = {
        {kLinePropertiesDialog, "line_properties.png"},
        {kTextFieldPropertiesDialog, "text_field_properties.png"},
    };
    for (const auto& c : cases) {
        const DialogTemplate* source = FindDialogTemplate(c.id);
        ASSERT_NE(source, nullptr);
        SCOPED_TRACE(source->caption);
        SilentDialogListener listener;
        platform::Dialog dialog(*source, listener);
        ASSERT_TRUE(dialog.Create());
        dialog.Show(true);
        QWidget* window = ShownWindowTitled(source->caption);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // The default button holds the focus: no caret blinks in the pictures.
        dialog.FocusItem(kOkItem);
        QTest::qWait(200);
        const QImage shot =
            window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const std::string rendered = testing::TempDir() + "dialog_" + std::to_string(c.id) + ".png";
        ASSERT_TRUE(dialog.RenderPng(rendered));
        const QImage own(QString::fromStdString(rendered));
        EXPECT_EQ(DifferingPixels(shot, own.convertToFormat(QImage::Format_RGB32)), 0);
        const QImage golden(QString(QUILLET_TEST_DATA_DIR "/dialogs/") + c.picture);
        const int differ = golden.isNull() ? -1 : DifferingPixels(shot, golden.convertToFormat(QImage::Format_RGB32));
        if (differ != 0) shot.save(QString::fromStdString(testing::TempDir()) + c.picture);
        EXPECT_EQ(differ, 0) << "the grab is in " << testing::TempDir() << c.picture;
    }
}
