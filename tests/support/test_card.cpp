/*
 * Draws each shape into the given port at the rectangles the header names, then the seven font
 * sizes below them. The port is made current for the whole run, because the frame helpers and the
 * font table are not handed a port, and the earlier one is put back last. Colour and pen size are
 * state of the port, so a step that depends on them sets them first.
 */
#include "tests/support/test_card.h"

#include <string>

#include "platform/font.h"
#include "toolbox/font_set.h"
#include "toolbox/graphics.h"

namespace testcard {

void Draw(cPort* port) {
    cPort* saved = nullptr;
    SwapCurrentPort(port, &saved);
    port->SetOrigin(0, 0);
    port->SetClip(nullptr);
    port->SetForeColor(kBlackColor);
    port->SetBackColor(kWhiteColor);
    port->EraseRect({0, 0, kHeight, kWidth});

    DrawTwoToneFrame(kTwoTone, 0x020000FF, 0x02FF0000);
    DrawBevelFrame(kBevel, true);
    DrawSunkenFrame(kSunken);
    DrawRaisedFrame(kRaised);

    port->SetForeColor(cRgbColor::From8(0x40, 0xA0, 0x40));
    port->PaintRect(kOutlineBack);
    DrawDragOutline(kOutline, true, 3, true);

    port->SetForeColor(cRgbColor::From8(0, 0, 0x80));
    {
        cTempRgn region(kPattern);
        port->FillRegionPattern(region, GetGrayPattern());
    }
    {
        cTempRgn a(kRegionA), b(kRegionB);
        // The union is written back into a, so one outline follows both squares, without lines
        // through their overlap at 80 to 100 down and 170 to 200 across.
        CombineRegions(a, b, a, platform::RegionOp::Union);
        port->SetForeColor(cRgbColor::From8(0, 0x90, 0));
        port->SetPenSize(2, 2);
        port->FrameRegion(a);
        port->ResetPen();
    }
    // Stripes, then scrolled up: the band left behind is filled orange.
    for (int i = 0; i < 6; ++i) {
        port->SetForeColor(i % 2 ? cRgbColor::From8(0x80, 0, 0x80)
                                 : cRgbColor::From8(0xE0, 0xE0, 0));
        // Six stripes of 10 fill the height of kScroll exactly: the last, i = 5, covers 110 to
        // 120.
        port->PaintRect({static_cast<std::int16_t>(kScroll.top + i * 10), kScroll.left,
                         static_cast<std::int16_t>(kScroll.top + i * 10 + 10), kScroll.right});
    }
    {
        cTempRgn uncovered;
        port->ScrollRect(kScroll, 0, kScrollBy, uncovered);
        port->SetForeColor(cRgbColor::FromColorRef(kUncoveredColor));
        port->PaintRegion(uncovered);
    }

    // The seven HTML sizes in the default font set, on red baselines.
    cFontSetTable table;
    static_cast<void>(table.Add(new cFontSet(kDefaultFaceId)));
    int baseline = kFirstBaseline;
    for (int size = 1; size <= 7; ++size) {
        port->SetForeColor(cRgbColor::From8(0xFF, 0, 0));
        port->MoveTo(5, static_cast<std::int16_t>(baseline));
        port->LineBy(kWidth - 10, 0);
        const std::string label = "Size " + std::to_string(size) + " Wg";
        table.SelectFont(0, kDefaultFaceId, 0, size, &kBlackColor, true);
        port->MoveTo(10, static_cast<std::int16_t>(baseline));
        port->DrawText(label.data(), static_cast<std::int32_t>(label.size()));
        table.SelectFont(kKindPreformatted, kDefaultFaceId, 0, size, &kBlackColor, true);
        port->MoveTo(250, static_cast<std::int16_t>(baseline));
        port->DrawText(label.data(), static_cast<std::int32_t>(label.size()));
        // HTML sizes count from 1 but bodySizes from 0, hence size - 1; the 4 is extra space in
        // pixels.
        baseline += platform::PointsToPixels(table.Find(kDefaultFaceId)->bodySizes[size - 1]) + 4;
    }
    port->SetFontIndex(0);
    port->RealizeFont();
    RestoreCurrentPort(saved);
}

} // namespace testcard
