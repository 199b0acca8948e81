// The application's benchmarks, one section each.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/profile.h"

extern char** environ;

namespace {

// --- Profile load and save, beside QSettings' INI format --------------------
//
// A realistic profile: every preference key, a few dozen site mappings, the
// recent file list and the running flag, in /dev/shm so that the disk does
// not count. Loading parses the file and reads every key; saving writes
// every key with a new value and replaces the file. Both sides read and
// write the same keys of the same file.

struct ProfileKey {
    std::string section;
    std::string key;
    bool isInt;
    std::string value;
    QString qtKey;  // "Section/Key"
};

std::vector<ProfileKey> MakeKeys() {
    std::vector<ProfileKey> keys;
    auto add = [&keys](const char* section, const std::string& key, bool isInt, const std::string& value) {
        keys.push_back({section, key, isInt, value,
                        QString::fromUtf8((std::string(section) + "/" + key).c_str())});
    };
    add("Images", "Image folder", false, "/home/jo/.local/share/quillet/Images");
    for (const char* k : {"Version", "Is global", "Is CERN"}) add("Images", k, true, k[0] == 'V' ? "3" : "0");
    for (const char* k : {"Version", "Gen app name", "Gen author", "Gen time", "Line sep", "CR"})
        add("Output", k, true, "1");
    add("Output", "Ext", false, "htm");
    add("Output", "Author", false, "Jo Smith");
    for (const char* k : {"Version", "Visible anchor", "Pad cells", "Preview java", "Full site window"})
        add("Miscellaneous", k, true, "1");
    add("Syntax color", "Version", true, "3");
    for (int i = 0; i < 5; ++i) add("Syntax color", "Color" + std::to_string(i), true, std::to_string(33554432 + i * 255));
    add("Network", "Version", true, "3");
    add("Network", "Host", false, "ftp.example.org");
    add("Network", "User", false, "jsmith");
    add("Network", "Folder", false, "/public_html/site");
    add("Mappings", "Count", true, "32");
    for (int i = 0; i < 32; ++i)
        add("Mappings", std::to_string(i), false,
            "http://www.example.org/site" + std::to_string(i) + "/|/home/jo/sites/site" + std::to_string(i));
    for (int i = 1; i <= 8; ++i)
        add("Recent File List", "File" + std::to_string(i), false,
            "/home/jo/sites/site" + std::to_string(i) + "/pages/index" + std::to_string(i) + ".htm");
    add("Environment", "Running", true, "1");
    return keys;
}

const std::vector<ProfileKey>& Keys() {
    static const std::vector<ProfileKey> keys = MakeKeys();
    return keys;
}

std::string ProfileText() {
    std::string text, section;
    for (const ProfileKey& k : Keys()) {
        if (k.section != section) {
            if (!section.empty()) text += "\n";
            section = k.section;
            text += "[" + section + "]\n";
        }
        text += k.key + "=" + k.value + "\n";
    }
    return text;
}

std::string BenchFile(const char* name) {
    const std::string path = "/dev/shm/quillet-bench-" + std::to_string(::getpid()) + "-" + name;
    std::ofstream(path, std::ios::binary) << ProfileText();
    return path;
}

// QSettings keeps parsed files and reads one again only when its time stamp
// changes: both sides get a new one before each load.
void Touch(const std::string& path, long& tick) {
    const timespec times[2] = {{++tick, 0}, {tick, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

void BM_ProfileLoad(benchmark::State& state) {
    const std::string path = BenchFile("load-ours.ini");
    long tick = 1000;
    for (auto _ : state) {
        Touch(path, tick);
        platform::Profile profile(path);
        long sum = 0;
        for (const ProfileKey& k : Keys()) {
            if (k.isInt)
                sum += profile.GetInt(k.section, k.key, 0);
            else
                sum += static_cast<long>(profile.GetString(k.section, k.key, "").size());
        }
        benchmark::DoNotOptimize(sum);
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_ProfileLoad)->Name("profile_load_quillet")->Unit(benchmark::kMicrosecond);

void BM_ProfileLoadQSettings(benchmark::State& state) {
    const std::string path = BenchFile("load-qsettings.ini");
    const QString qpath = QString::fromUtf8(path.c_str());
    long tick = 1000;
    for (auto _ : state) {
        Touch(path, tick);
        QSettings settings(qpath, QSettings::IniFormat);
        long sum = 0;
        for (const ProfileKey& k : Keys()) {
            if (k.isInt)
                sum += settings.value(k.qtKey, 0).toInt();
            else
                sum += settings.value(k.qtKey, QString()).toString().size();
        }
        benchmark::DoNotOptimize(sum);
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_ProfileLoadQSettings)->Name("profile_load_qsettings")->Unit(benchmark::kMicrosecond);

// Every key gets a value that differs from the one before, so that each
// round really writes the file.
void BM_ProfileSave(benchmark::State& state) {
    const std::string path = BenchFile("save-ours.ini");
    platform::Profile profile(path);
    int round = 0;
    for (auto _ : state) {
        ++round;
        const std::string suffix = (round & 1) ? "a" : "b";
        for (const ProfileKey& k : Keys()) {
            if (k.isInt)
                profile.WriteInt(k.section, k.key, round & 1);
            else
                profile.WriteString(k.section, k.key, k.value + suffix);
        }
        if (!profile.Flush()) state.SkipWithError("the profile was not written");
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_ProfileSave)->Name("profile_save_quillet")->Unit(benchmark::kMicrosecond);

void BM_ProfileSaveQSettings(benchmark::State& state) {
    const std::string path = BenchFile("save-qsettings.ini");
    QSettings settings(QString::fromUtf8(path.c_str()), QSettings::IniFormat);
    std::vector<QString> values;
    for (const ProfileKey& k : Keys()) values.push_back(QString::fromUtf8(k.value.c_str()));
    int round = 0;
    for (auto _ : state) {
        ++round;
        const QString suffix = (round & 1) ? QStringLiteral("a") : QStringLiteral("b");
        for (std::size_t i = 0; i < Keys().size(); ++i) {
            const ProfileKey& k = Keys()[i];
            if (k.isInt)
                settings.setValue(k.qtKey, round & 1);
            else
                settings.setValue(k.qtKey, values[i] + suffix);
        }
        settings.sync();
        if (settings.status() != QSettings::NoError) state.SkipWithError("QSettings did not write");
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_ProfileSaveQSettings)->Name("profile_save_qsettings")->Unit(benchmark::kMicrosecond);

// --- Cold start, beside a plain Qt program --------------------------------
//
// The whole program, to its main window shown and closed again:
// quillet-script on a script that only quits (a fresh home each time),
// beside start_peer, a plain Qt program with the same first window. Both run
// offscreen, as separate processes. The homes lie in /dev/shm, as the
// profile benchmarks' files do, so that the disk's sync latency (the profile
// is written with fsync at start-up and at exit) does not count; run with
// QUILLET_BENCH_HOME_DISK=1 to keep them in TMPDIR.

#if defined(QUILLET_SCRIPT) && defined(START_PEER)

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

void BM_ColdStartQuillet(benchmark::State& state) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!std::getenv("QUILLET_BENCH_HOME_DISK") && access("/dev/shm", W_OK) == 0)
        setenv("TMPDIR", "/dev/shm", 1);
    const std::string script = QuitScript();
    for (auto _ : state)
        if (!RunProcess({QUILLET_SCRIPT, script})) state.SkipWithError("quillet-script failed");
}
BENCHMARK(BM_ColdStartQuillet)->Name("cold_start_quillet")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The same with the splash window shown over the main window (the script
// tool turns it off unless asked).
void BM_ColdStartQuilletSplash(benchmark::State& state) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!std::getenv("QUILLET_BENCH_HOME_DISK") && access("/dev/shm", W_OK) == 0)
        setenv("TMPDIR", "/dev/shm", 1);
    const std::string script = QuitScript();
    for (auto _ : state)
        if (!RunProcess({QUILLET_SCRIPT, "--splash", script})) state.SkipWithError("quillet-script failed");
}
BENCHMARK(BM_ColdStartQuilletSplash)
    ->Name("cold_start_quillet_splash")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

void BM_ColdStartPeer(benchmark::State& state) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    for (auto _ : state)
        if (!RunProcess({START_PEER})) state.SkipWithError("start_peer failed");
}
BENCHMARK(BM_ColdStartPeer)->Name("cold_start_peer")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

#endif

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
