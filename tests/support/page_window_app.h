// Test equipment: an application with a main window (the program's menu bar
// 128) and a bare managed child frame, for page views on real widgets; and
// the engine globals a page needs (engine start-up, entities, the default
// font set).
#pragma once
#include "app/vector_frame.h"
#include "engine/engine_globals.h"
#include "html/entities.h"
#include "platform/application.h"
#include "platform/windows.h"
#include "toolbox/font_set.h"

struct PageWindowApp : platform::Application {
    using Application::Application;
    bool InitInstance() override {
        main = new platform::MainWindow;
        if (!main->Create(128, "Pages")) return false;
        SetMainWindow(main);
        main->Show(platform::kShowNormal);
        return true;
    }
    platform::MainWindow* main = nullptr;
};

struct PageFrame : CVectorFrame {
    using CVectorFrame::CVectorFrame;
};

inline bool StartPageGlobals() {
    if (IsFailure(InitFlowEngine(nullptr))) return false;
    LoadEntityTable();
    return !gFontSetTable || gFontSetTable->Find(0) || gFontSetTable->Add(new cFontSet(0)) == kNoErr;
}
