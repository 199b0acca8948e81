// Cold start of the whole program, to its main window shown and closed
// again: quillet-script on a script that only quits (a fresh home each
// time), beside a plain Qt program with the same first window
// (start_peer). Both run offscreen, as separate processes.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

bool RunProcess(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 0, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 0, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string QuitScript() {
    static const std::string path = [] {
        std::string p = "/tmp/quillet-bench-quit.script";
        std::ofstream(p) << "quit\n";
        return p;
    }();
    return path;
}

void BM_ColdStart_Quillet(benchmark::State& state) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string script = QuitScript();
    for (auto _ : state)
        if (!RunProcess({QUILLET_SCRIPT, script})) state.SkipWithError("quillet-script failed");
}
BENCHMARK(BM_ColdStart_Quillet)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_ColdStart_Peer(benchmark::State& state) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    for (auto _ : state)
        if (!RunProcess({START_PEER})) state.SkipWithError("start_peer failed");
}
BENCHMARK(BM_ColdStart_Peer)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
