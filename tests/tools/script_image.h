// quillet-script's view of image windows: `dump image` prints the active
// image view's settings beside the picture's own; `dump hotspots` the map
// being edited; `toolbar` and `combo` work the Image Tools bar.
#pragma once
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include <QApplication>
#include <QMouseEvent>
#include <QObject>
#include <QWidget>

#include "engine/flow_engine.h"

#include "app/image_tool_bar.h"
#include "elements/picture_cache.h"
#include "platform/bar_controls.h"
#include "platform/windows.h"
#include "views/image_view.h"
#include "views/page_view.h"

namespace script_image {

inline std::string ColorText(const cRgbColor& color) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", color.red >> 8, color.green >> 8, color.blue >> 8);
    return text;
}

inline std::string KindText(FourCC kind) {
    std::string name;
    for (int shift = 24; shift >= 0; shift -= 8) name += static_cast<char>((kind >> shift) & 0xFF);
    return name;
}

inline void Dump(std::ostream& out) {
    auto* view = dynamic_cast<ImageView*>(ActiveFrameView());
    if (!view) {
        out << "no image view\n";
        return;
    }
    cRgbColor color;
    view->GetTransparency(&color);
    out << "view transparent " << (view->IsTransparent() ? 1 : 0) << " color " << ColorText(color) << " interlaced "
        << (view->IsInterlaced() ? 1 : 0) << " changes " << view->ChangeCount() << '\n';
    if (cPictureRef* picture = view->Picture()) {
        picture->GetTransparentColor(&color);
        out << "picture kind " << KindText(picture->FileKind()) << " size " << picture->GetWidth() << 'x'
            << picture->GetHeight() << " transparent " << (picture->HasTransparency() ? 1 : 0) << " color "
            << ColorText(color) << " interlaced " << (picture->IsInterlaced() ? 1 : 0) << '\n';
    }
}

// `dump hotspots`: the active image view's map over its zoomed picture, or
// that of the selected image's editor in the active page.
inline void DumpHotspots(std::ostream& out) {
    PCommonView* active = ActiveFrameView();
    auto* view = dynamic_cast<ImageView*>(active);
    auto* page = dynamic_cast<PPageView*>(active);
    const cImageMapEditor* editor = view ? view->Editor() : page ? page->GetSelectedImageMap() : nullptr;
    if (!editor) {
        out << (page ? "no hotspot editor\n" : "no image view\n");
        return;
    }
    cShortRect rect;
    editor->GetImageRect(&rect, true);
    out << "hotspots " << (view ? "view" : "element") << " rect " << rect.top << ',' << rect.left << ','
        << rect.bottom << ',' << rect.right << " zoom " << editor->GetZoomPercent() << " tool "
        << editor->CurrentTool() << " color " << editor->ColorIndex() << '\n';
    if (const cImageMap* map = editor->Map()) {
        for (std::int32_t i = 0; i < map->Count(); ++i) {
            const cImageMapArea& area = map->Area(i);
            const cLinkRef* url = area.GetUrl();
            out << "area " << i << ' ' << area.shape << ' ' << area.bounds.left << ' ' << area.bounds.top << ' '
                << area.bounds.right << ' ' << area.bounds.bottom << ' ' << (url ? url->URL() : "-")
                << (area.selected ? " selected" : "") << '\n';
        }
        if (const cLinkRef* url = map->GetDefaultUrl()) out << "default " << url->URL() << '\n';
    }
    out << "clipboard " << (cImageMapEditor::ClipboardHolds() ? "set" : "none") << '\n';
}

// `toolbar ID`: a click on that button of whichever bar holds it; `combo
// ID TEXT`: the zoom list's entry chosen as a user chooses it. False for
// words these verbs do not take.
inline bool BarVerb(platform::MainWindow* main, const std::string& verb, const std::string& rest, std::ostream& out,
                    bool& handled) {
    handled = verb == "toolbar" || verb == "combo";
    if (!handled) return true;
    if (!main) return false;
    const std::size_t space = rest.find(' ');
    const std::string number = rest.substr(0, space);
    std::uint32_t id = 0;
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), id);
    if (ec != std::errc() || end != number.data() + number.size()) return false;
    if (verb == "combo") {
        platform::BarComboBox* combo = GetZoomCombo();
        if (id != kZoomComboId || !combo || space == std::string::npos) return false;
        const int at = combo->Find(rest.substr(space + 1));
        if (at < 0) return false;
        if (!combo->Choose(at)) out << "combo " << id << " disabled\n";
        return true;
    }
    if (space != std::string::npos) return false;
    main->UpdateButtons();
    for (std::uint32_t barId : main->BarsInOrder()) {
        platform::ControlBar* bar = main->FindControlBar(barId);
        const std::vector<std::uint32_t>& items = bar ? bar->Items() : std::vector<std::uint32_t>{};
        if (std::find(items.begin(), items.end(), id) == items.end()) continue;
        if (!bar->ClickButton(id)) out << "button " << id << " disabled\n";
        return true;
    }
    return false;
}

// The engine's clock while `presses` runs: each press the view is about to
// see moves it on by 50 ms, so presses posted together keep their spacing.
inline std::uint32_t g_pressClock = 0;

inline std::uint32_t PressClock() { return g_pressClock; }

class PressStamper : public QObject {
  public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) g_pressClock += 50;
        return false;
    }
};

// `presses X1 Y1 X2 Y2 ...`: a left press and release at each point of the
// active image view, all posted before the first is handled.
inline bool Presses(const std::string& rest, std::ostream& out) {
    std::vector<int> n;
    for (std::size_t at = 0; at < rest.size();) {
        const std::size_t end = std::min(rest.find(' ', at), rest.size());
        if (end > at) {
            int value = 0;
            const char* first = rest.data() + at;
            auto [next, ec] = std::from_chars(first, rest.data() + end, value);
            if (ec != std::errc() || next != rest.data() + end) return false;
            n.push_back(value);
        }
        at = end + 1;
    }
    if (n.empty() || n.size() % 2 != 0) return false;
    auto* view = dynamic_cast<ImageView*>(ActiveFrameView());
    if (!view || !view->Surface()) {
        out << "no image view\n";
        return true;
    }
    auto* canvas = static_cast<QWidget*>(view->Surface()->Widget());
    g_pressClock = NowMilliseconds();
    SetMillisecondClock(PressClock);
    PressStamper stamper;
    canvas->installEventFilter(&stamper);
    for (std::size_t i = 0; i < n.size(); i += 2) {
        const QPointF at(n[i], n[i + 1]);
        const QPointF global(canvas->mapToGlobal(QPoint(n[i], n[i + 1])));
        QApplication::postEvent(canvas, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                         Qt::LeftButton, Qt::NoModifier));
        QApplication::postEvent(canvas, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                         Qt::NoButton, Qt::NoModifier));
    }
    QApplication::sendPostedEvents(canvas);
    canvas->removeEventFilter(&stamper);
    SetMillisecondClock(nullptr);
    return true;
}

}  // namespace script_image
