// The test window class of quillet-script: a managed frame that shows one
// text (its title) and keeps it in the workspace, so that the registry and
// the workspace file can be driven before the program's own windows exist.
// The program never registers it.
#pragma once
#include <iostream>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/class_guid.h"
#include "app/placement_record.h"
#include "app/vector_frame.h"
#include "app/window_state.h"
#include "app/workspace_stream.h"
#include "platform/text_codec.h"

inline constexpr cClassGuid kScriptWindowClass = MakeClassGuid(0x6d1b7c2e, 0x3f4a, 0x4b5c, 0x8d6e7f8091a2b3c4ull);

class cScriptWindow : public CVectorFrame {
public:
    cScriptWindow(platform::MainWindow& main, std::string text) : CVectorFrame(main), text_(std::move(text)) {}

    StateRecord GetState() override {
        cWindowState state;
        state.text = text_;
        return state.Pack();
    }
    bool Match(const StateRecord* record, std::uint32_t) override {
        cWindowState state;
        if (record) state.Unpack(record->data(), record->size());
        return state.text == text_;
    }
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

// Made like the local site window: the record's text, none when empty.
inline IRegisteredWindow* CreateScriptWindow(const StateRecord* record, std::uint32_t) {
    cWindowState state;
    if (record) state.Unpack(record->data(), record->size());
    cHtmlApp* app = GetApp();
    platform::MainWindow* main = app ? app->GetMainWindow() : nullptr;
    if (state.text.empty() || !main) return nullptr;
    auto* frame = new cScriptWindow(*main, state.text);
    if (!frame->Create(FormatClassGuid(kScriptWindowClass), 0, state.text)) {
        delete frame;
        return nullptr;
    }
    void* out = nullptr;
    frame->Registered()->QueryInterface(kIID_IRegisteredWindow, &out);
    return static_cast<IRegisteredWindow*>(out);
}

inline void RegisterScriptWindowClass(IWindowRegistry& registry) {
    registry.RegisterFactory(kScriptWindowClass, CreateScriptWindow);
}

inline std::string LongRectText(const cLongRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// The workspace file as it is on disk.
inline void DumpWorkspaceFile(const std::string& path) {
    std::vector<cWorkspaceEntry> entries;
    switch (cWorkspaceStorage(path).Load(entries)) {
        case cWorkspaceStorage::LoadStatus::kNone:
            std::cout << "none\n";
            return;
        case cWorkspaceStorage::LoadStatus::kRefused:
            std::cout << "refused\n";
            return;
        case cWorkspaceStorage::LoadStatus::kLoaded:
            break;
    }
    int index = 0;
    for (const cWorkspaceEntry& e : entries) {
        cWindowState state;
        state.Unpack(e.state.data(), e.state.size());
        std::cout << "entry " << index++ << ' ' << FormatClassGuid(e.classGuid) << ' ' << state.kind << ' '
                  << platform::Utf8FromCp1252(state.text) << '\n';
        const cPlacementRecord& p = e.where;
        std::cout << "placement " << (p.versioned ? std::to_string(p.version) : std::string("legacy")) << ' '
                  << LongRectText(p.normal) << ' ' << p.showCommand << ' ';
        if (p.HasCurrentRect()) std::cout << LongRectText(p.current) << ' ';
        std::cout << (p.versioned ? std::to_string(p.dockingFlag) : std::string("-")) << '\n';
    }
    std::cout << "end\n";
}
