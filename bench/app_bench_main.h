// The main of the benchmark programs that run the program itself: offscreen,
// its settings and data in a folder of their own under /tmp (removed at the
// end), secrets kept in memory, no new page at the start.
#pragma once
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/application.h"
#include "platform/secret_store.h"

namespace bench_app {

// The run's folder, made at the first call with the prefix given then.
inline const std::filesystem::path& Folder(const char* prefix = "quillet-bench") {
    static const std::filesystem::path folder = [prefix] {
        std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        if (!mkdtemp(pattern.data())) std::abort();
        return std::filesystem::path(pattern);
    }();
    return folder;
}

// The running program for the benchmarks (null outside the run).
inline cHtmlApp*& App() {
    static cHtmlApp* app = nullptr;
    return app;
}

inline int Run(int argc, char** argv, const char* prefix) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    setenv("XDG_CONFIG_HOME", (Folder(prefix) / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (Folder(prefix) / "data").c_str(), 1);
    cHtmlApp::SetSecretStoreMaker(
        []() -> std::unique_ptr<platform::SecretStore> { return std::make_unique<platform::MemorySecretStore>(); });
    cHtmlApp::SetNewPageAtStart(false);
    int appArgc = 1;
    char name[] = "quillet-bench";
    char* appArgv[] = {name, nullptr};
    auto app = std::make_unique<cHtmlApp>(appArgc, appArgv);
    if (!app->Start()) return 1;
    App() = app.get();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    App() = nullptr;
    app->Finish();
    app.reset();
    std::error_code ec;
    std::filesystem::remove_all(Folder(), ec);
    return 0;
}

}  // namespace bench_app
