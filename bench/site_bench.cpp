// Opening a site folder: from the chosen folder until its top level is
// listed and painted (offscreen), ours with and without the pages' anchors,
// beside a file-system model in a tree view on the same folder until it
// reports the folder loaded and is painted.
#include <QApplication>
#include <QEventLoop>
#include <QFileSystemModel>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/application.h"
#include "app/preferences.h"
#include "platform/secret_store.h"
#include "sites/site_frame.h"


namespace {

// Made on the first call, which both benchmarks place before their timed loop. The folder is
// emptied first, so files left by an earlier run cannot add to the 2000 pages and 200 images.
const std::string& SiteFolder() {
    static const std::string folder = [] {
        const std::string path = (std::filesystem::temp_directory_path() / "quillet-site-bench").string();
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
        std::string body;
        while (body.size() < 10 * 1024) body += "<P>Some words of a page, long enough to fill a line or two.</P>\n";
        for (int i = 0; i < 2000; ++i) {
            std::ofstream out(path + "/page" + std::to_string(i) + ".htm", std::ios::binary);
            out << "<HTML><BODY>";
            // Puts 2000 bytes after each anchor, so a page is about 10 KB and its fifth anchor
            // starts 8112 bytes in; finding them all means reading most of the file.
            for (int a = 0; a < 5; ++a) out << "<A NAME=\"part" << a << "\">Part</A>\n" << body.substr(0, 2000);
            out << "</BODY></HTML>\n";
        }
        for (int i = 0; i < 200; ++i)
            std::ofstream(path + "/image" + std::to_string(i) + ".gif", std::ios::binary) << "GIF89a";
        return path;
    }();
    return folder;
}

void Ours(benchmark::State& state) {
    const std::string& folder = SiteFolder();
    cPreferences* prefs = GetAppPreferences();
    if (!prefs) {
        state.SkipWithError("no preferences");
        return;
    }
    // Set before the loop from the benchmark's argument, 1 or 0.
    prefs->misc.visibleAnchor = static_cast<std::uint8_t>(state.range(0));
    for (auto _ : state) {
        // A new tree each round, so nothing listed earlier is reused; its destruction is timed
        // too.
        cSiteTreeCtrl tree;
        auto* widget = static_cast<QTreeWidget*>(tree.Widget());
        widget->resize(300, 600);
        tree.Initialize(folder);
        tree.ExploreDirectory(tree.Root(), nullptr, 0);
        // Grabbing renders the widget into a pixmap, so painting is counted without a window being
        // shown.
        benchmark::DoNotOptimize(widget->grab());
    }
    // The preferences belong to the application and outlive this run, so the last argument must
    // not stay in them.
    prefs->misc.visibleAnchor = 1;
}
BENCHMARK(Ours)->Name("site_open_2000")->Arg(1)->Arg(0)->ArgName("anchors")->Unit(benchmark::kMillisecond);

void Peer(benchmark::State& state) {
    const std::string& folder = SiteFolder();
    for (auto _ : state) {
        QFileSystemModel model;
        QTreeView view;
        view.resize(300, 600);
        view.setModel(&model);
        QEventLoop loop;
        // The model lists the folder on another thread and reports through the event loop. The
        // connection is made before setRootPath starts that work.
        QObject::connect(&model, &QFileSystemModel::directoryLoaded, &loop, &QEventLoop::quit);
        // Ends the wait after ten seconds if the signal does not come. With the loop as its
        // context, the timer cannot fire into a later round.
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        view.setRootIndex(model.setRootPath(QString::fromStdString(folder)));
        loop.exec();
        benchmark::DoNotOptimize(view.grab());
    }
}
BENCHMARK(Peer)->Name("site_open_2000_peer")->Unit(benchmark::kMillisecond);

}  // namespace

// The program's own application, for its preferences, on a home of its own.
int main(int argc, char** argv) {
    // An existing platform choice is kept here (overwrite 0), whereas the two directories below
    // are always replaced, so the user's own settings stay untouched. All are set before the
    // application is constructed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::string home = (std::filesystem::temp_directory_path() / "quillet-site-bench-home").string();
    std::filesystem::remove_all(home);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    benchmark::Initialize(&argc, argv);
    cHtmlApp::SetSecretStoreMaker(
        []() -> std::unique_ptr<platform::SecretStore> { return std::make_unique<platform::MemorySecretStore>(); });
    // The application gets a command line of its own, without the benchmark flags.
    int appArgc = 1;
    char name[] = "quillet";
    char* appArgv[] = {name, nullptr};
    auto app = std::make_unique<cHtmlApp>(appArgc, appArgv);
    if (!app->Start()) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    static_cast<QWidget*>(app->GetMainWindow()->Widget())->close();
    QApplication::processEvents();
    app->Loop();
    const int code = app->Finish();
    // The application is destroyed before the home it was using is removed.
    app.reset();
    std::filesystem::remove_all(home);
    return code;
}
