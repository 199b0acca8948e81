// Window-system test: the background preview of Page Properties on a real
// X server. What the screen shows inside the pane equals what the pane
// draws into memory, pixel for pixel.
#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

#include "dialogs/page_props_dlg.h"
#include "elements/picture_cache.h"
#include "platform/dialog.h"
#include "tests/support/dialog_windows.h"
#include "platform/surface.h"
#include "resources/dialogs/dialog_ids.h"
#include "toolbox/graphics.h"
#include "toolbox/link_ref.h"
#include "toolbox/pstring.h"
#include "toolbox/region.h"

// For each of two pictures the test builds a fresh dialog from the template, attaches a pane to
// its preview item and hands it the picture. The dialog is then shown and grabbed from the screen,
// and RenderItem draws the same item again off screen for the comparison. Graphics start once
// before the loop and end after it, when each pane and dialog has gone out of scope.
TEST(PagePreviewWindow, ThePaneOnScreenEqualsItsMemoryDrawing) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    ASSERT_TRUE(InitGraphics());
    const DialogTemplate* source = FindDialogTemplate(kPagePropertiesDialog);
    ASSERT_NE(source, nullptr);
    // One picture smaller than the pane (centred), one larger (fitted).
    for (const char* name : {"transparent.gif", "map_base.gif"}) {
        SCOPED_TRACE(name);
        Str255 path;
        PStringAssignC(path, (std::string(QUILLET_TEST_DATA_DIR "/images/") + name).c_str());
        cLinkRef link;
        ASSERT_EQ(link.SetFromPath(path, nullptr, 0), kNoErr);
        cPictureRef* picture = nullptr;
        ASSERT_EQ(AcquirePicture(&link, &picture), kNoErr);
        SilentDialogListener listener;
        platform::Dialog dialog(*source, listener);
        ASSERT_TRUE(dialog.Create());
        {
            CDocBackPictPane pane;
            pane.Attach(dialog, kPagePreviewItem, nullptr);
            pane.SetPicture(picture);
            // The test is done with the picture here, before the dialog is even shown; the pointer
            // must not be used below this line.
            picture->Release();
            dialog.Show(true);
            QWidget* window = ShownWindowTitled(source->caption);
            ASSERT_NE(window, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
            dialog.FocusItem(kOkItem);
            QTest::qWait(200);
            const QImage shot =
                window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
            const std::unique_ptr<platform::MemorySurface> own = dialog.RenderItem(kPagePreviewItem);
            ASSERT_NE(own, nullptr);
            // The pane's inside sits centred in the item, within its frame.
            const platform::WindowRect item = dialog.ItemRect(kPagePreviewItem);
            // Half of the spare room goes on each side: an item from 10 to 110 with a drawing 96
            // wide starts at 10 + (100 - 96) / 2 = 12.
            const int left = item.left + (item.right - item.left - own->Width()) / 2;
            const int top = item.top + (item.bottom - item.top - own->Height()) / 2;
            int differ = 0;
            for (int y = 0; y < own->Height(); ++y)
                for (int x = 0; x < own->Width(); ++x)
                    differ += (shot.pixel(left + x, top + y) & 0xFFFFFF) != own->PixelRgb(x, y);
            EXPECT_EQ(differ, 0);
            // The window goes while the pane is still in scope; the pane's destructor follows at
            // the brace, before the dialog's own.
            dialog.Destroy();
        }
    }
    TermGraphics();
    FreeTempRegionPool();
}
