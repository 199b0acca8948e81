// quillet-script's view of image windows: `dump image` prints the active
// image view's settings beside the picture's own.
#pragma once
#include <cstdio>
#include <ostream>
#include <string>

#include "elements/picture_cache.h"
#include "views/image_view.h"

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

// `dump hotspots`: the active image view's map over its zoomed picture.
inline void DumpHotspots(std::ostream& out) {
    auto* view = dynamic_cast<ImageView*>(ActiveFrameView());
    if (!view) {
        out << "no image view\n";
        return;
    }
    cShortRect rect;
    view->GetImageRect(&rect, true);
    out << "hotspots view rect " << rect.top << ',' << rect.left << ',' << rect.bottom << ',' << rect.right
        << " zoom " << view->ZoomPercent() << " tool " << view->Tool() << " color " << view->MapColorIndex()
        << '\n';
    if (const cImageMap* map = view->GetImageMap()) {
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

}  // namespace script_image
