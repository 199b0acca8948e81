// Test equipment: an application with a main window (the program's menu bar
// 128) and a bare managed child frame, for page views on real widgets; and
// the engine globals a page needs (engine start-up, entities, the default
// font set).
#pragma once
#include <QApplication>
#include <QMdiSubWindow>
#include <QSize>
#include <QWidget>

#include <cstdint>
#include <string>

#include "app/vector_frame.h"
#include "engine/engine_globals.h"
#include "html/entities.h"
#include "platform/application.h"
#include "platform/windows.h"
#include "toolbox/font_set.h"
#include "views/text_view.h"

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

// A page view in a page frame of the application whose client area is
// width x height, shown; Open reads HTML bytes into it and paints.
struct SizedPageWindow {
    SizedPageWindow(PageWindowApp& app, int width, int height) : app_(app) {
        frame = new PageFrame(*app.main);
        frame->Create("", 0, "page");
        view = cTextView::CreateInFrame(*frame);
        frame->Show(platform::kShowNormal);
        auto* sub = static_cast<QMdiSubWindow*>(frame->Widget());
        auto* client = static_cast<QWidget*>(view->Surface()->FrameWidget());
        sub->resize(sub->size() - client->size() + QSize(width, height));
        QApplication::processEvents();
    }
    ~SizedPageWindow() {
        frame->Destroy();
        app_.Reap();
    }
    SizedPageWindow(const SizedPageWindow&) = delete;
    SizedPageWindow& operator=(const SizedPageWindow&) = delete;
    void Open(const std::string& bytes) {
        const unsigned char path[] = "\x0a/tmp/b.htm";
        static_cast<void>(view->ParseSourceIntoView(bytes.data(), static_cast<std::uint32_t>(bytes.size()), path));  // the benchmarks check the page they read
        view->Surface()->UpdateNow();
    }
    PageFrame* frame = nullptr;
    cTextView* view = nullptr;

private:
    PageWindowApp& app_;
};
