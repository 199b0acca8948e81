// quillet-script's frame-set miniature verbs: `thumbnail PATH W H` (the
// miniature of the active frame set, its active frame selected, as a PNG),
// `dump thumbnail` (its entries at the last size given, 240 x 180 before
// any), and the frame picker in a test dialog of its own: `picker W H`,
// `picker click X Y` (the control's coordinates), `picker name NAME|none`,
// `dump picker`; each frame picked prints `picked NAME`.
#pragma once
#include <charconv>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "dialogs/frame_picker.h"
#include "dialogs/win_dlg.h"
#include "platform/device_context.h"
#include "platform/dialog.h"
#include "platform/surface.h"
#include "platform/text_codec.h"
#include "resources/dialogs/dialog_ids.h"
#include "tests/tools/script_frames.h"
#include "toolbox/port.h"
#include "toolbox/pstring.h"
#include "views/frame_thumbnail.h"
#include "views/page_view.h"

namespace script_thumbnail {

// A frame's name as the dumps show it: "-" for none, and "Frame#" for the
// number an unnamed frame gets from the clock.
inline std::string ShownName(const unsigned char* name) {
    std::string text = name ? std::string(reinterpret_cast<const char*>(name + 1), name[0]) : std::string();
    if (text.size() > 5 && text.compare(0, 5, "Frame") == 0 &&
        text.find_first_not_of("0123456789", 5) == std::string::npos)
        text = "Frame#";
    return text.empty() ? std::string("-") : text;
}

inline void Dump(const cFrameSetThumbnail& thumbnail) {
    int n = 0;
    for (const cFrameSetThumbnail::Entry& entry : thumbnail.Entries()) {
        const cShortRect& r = entry.rect;
        std::cout << "entry " << ++n << ' ' << ShownName(entry.view->FrameName()) << ' ' << r.top << ',' << r.left
                  << ',' << r.bottom << ',' << r.right << '\n';
    }
    if (thumbnail.Selected() >= 0)
        std::cout << "selected " << thumbnail.Selected() + 1 << '\n';
    else
        std::cout << "selected none\n";
}

// The test dialog: one picker control filling it.
class PickerDialog final : public cWinDlg {
public:
    PickerDialog(const PFramePane& root, int width, int height)
        : cWinDlg(0), window_(Template(), *this) {
        if (!window_.Create()) return;
        window_.ResizeCustomItem(kFramePickerItem, width, height);
        picker_.Bind(window_, kFramePickerItem, this);
        picker_.Attach(root);
    }
    ~PickerDialog() override { window_.Destroy(); }

    void OnItem(std::uint32_t id, void*) override {
        if (id != static_cast<std::uint32_t>(kFramePickerItem)) return;
        std::cout << "picked " << ShownName(picker_.GetSelectedName()) << '\n';
    }
    CFramePickerPane& Picker() { return picker_; }
    platform::Dialog& Box() { return window_; }

private:
    static const DialogTemplate& Template() {
        static constexpr DialogItemTemplate kItems[] = {
            {DialogItemKind::Custom, kFramePickerItem, "", 0, 0, 100, 100},
        };
        static constexpr DialogTemplate kTemplate{0, "Frame picker", 100, 100, 0, kItems};
        return kTemplate;
    }

    platform::Dialog window_;
    CFramePickerPane picker_;  // after the window: it goes first
};

struct State {
    int width = 240;
    int height = 180;
    std::unique_ptr<PickerDialog> picker;
};

inline State& Current() {
    static State state;
    return state;
}

// The miniature of the active frame set at W x H, its active frame
// selected; null without a frame set.
inline std::unique_ptr<cFrameSetThumbnail> Make(cHtmlApp& app, int width, int height) {
    PFramePane* root = script_frames::ActiveRoot(app);
    if (!root) return nullptr;
    const cShortRect area{0, 0, static_cast<std::int16_t>(height), static_cast<std::int16_t>(width)};
    auto thumbnail = std::make_unique<cFrameSetThumbnail>(*root, area, nullptr, nullptr);
    PCommonView* active = script_frames::ActiveFrame(app)->GetActiveView();
    for (std::size_t i = 0; i < thumbnail->Entries().size(); ++i)
        if (thumbnail->Entries()[i].view == active) thumbnail->SelectFrame(static_cast<std::int32_t>(i), false);
    return thumbnail;
}

inline bool SavePng(cFrameSetThumbnail& thumbnail, int width, int height, const std::string& path) {
    auto surface = platform::MemorySurface::Create(width, height);
    if (!surface) return false;
    platform::DeviceContext context(surface.get());
    cPort port;
    port.AttachDC(&context, width, height);
    {
        cPortSaver saver(&port);
        thumbnail.Draw();
    }
    return surface->SavePng(path);
}

inline bool Size(const std::string& w, const std::string& h, int& width, int& height) {
    return script_frames::Number(w, width) && script_frames::Number(h, height) && width > 8 && height > 8 &&
           width <= 2000 && height <= 2000;
}

// handled: the verb is one of these; the answer false for a bad line.
inline bool Verb(cHtmlApp& app, const std::string& verb, const std::string& rest, bool& handled) {
    handled = true;
    const std::vector<std::string> words = script_frames::Split(rest);
    State& state = Current();
    if (verb == "thumbnail") {
        int width = 0, height = 0;
        if (words.size() != 3 || !Size(words[1], words[2], width, height)) return false;
        std::unique_ptr<cFrameSetThumbnail> thumbnail = Make(app, width, height);
        if (!thumbnail) {
            std::cout << "no frame set\n";
            return true;
        }
        state.width = width;
        state.height = height;
        return SavePng(*thumbnail, width, height, words[0]);
    }
    if (verb == "dump" && (rest == "thumbnail" || rest == "picker")) {
        if (rest == "picker") {
            const cFrameSetThumbnail* thumbnail = state.picker ? state.picker->Picker().Thumbnail() : nullptr;
            if (thumbnail) Dump(*thumbnail);
            else std::cout << "no picker\n";
            return true;
        }
        std::unique_ptr<cFrameSetThumbnail> thumbnail = Make(app, state.width, state.height);
        if (thumbnail) Dump(*thumbnail);
        else std::cout << "no frame set\n";
        return true;
    }
    if (verb != "picker") {
        handled = false;
        return true;
    }
    if (words.size() == 2 && words[0] != "name") {
        int width = 0, height = 0;
        if (!Size(words[0], words[1], width, height)) return false;
        state.picker.reset();
        PFramePane* root = script_frames::ActiveRoot(app);
        if (!root) {
            std::cout << "no frame set\n";
            return true;
        }
        state.picker = std::make_unique<PickerDialog>(*root, width, height);
        return true;
    }
    if (!state.picker) {
        std::cout << "no picker\n";
        return true;
    }
    if (words.size() == 3 && words[0] == "click") {
        int x = 0, y = 0;
        if (!script_frames::Number(words[1], x) || !script_frames::Number(words[2], y)) return false;
        platform::Dialog& window = state.picker->Box();
        return window.UserMouse(kFramePickerItem, platform::Dialog::ItemMouse::Down, x, y) &&
               window.UserMouse(kFramePickerItem, platform::Dialog::ItemMouse::Up, x, y);
    }
    if (words.size() == 2 && words[0] == "name") {
        if (words[1] == "none") {
            state.picker->Picker().SelectFrameByName(nullptr, true);
            return true;
        }
        Str255 name;
        PStringAssignC(name, platform::Cp1252FromUtf8(words[1]).c_str());
        state.picker->Picker().SelectFrameByName(name, true);
        return true;
    }
    return false;
}

// Frames the picker points at go with their window: the script drops the
// picker before any window closes.
inline void DropPicker() { Current().picker.reset(); }

}  // namespace script_thumbnail
