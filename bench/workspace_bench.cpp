// Saving and loading the workspace file, beside bare libgsf writing and
// reading the same stream bytes as a one-stream compound file.
//
// A workspace of 20 page windows, some minimised or maximised, in /dev/shm
// so that the disk does not count. Ours: the stream built from the entries,
// written through a flushed temporary file renamed over the target, and
// read back and checked whole into entries. Bare libgsf: the finished bytes
// written with its stdio output and read with its stdio input.
#include <benchmark/benchmark.h>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-output.h>
#include <gsf/gsf-utils.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/window_state.h"
#include "app/workspace_stream.h"
#include "toolbox/stream.h"

namespace {

// Builds the same 20 entries on each call: numbers 4, 9, 14 and 19 are of the local site class
// with state kind 0, the other 16 are page windows with kind 1. Number 0 is maximised and numbers
// 3, 10 and 17 are minimised.
std::vector<cWorkspaceEntry> MakeEntries() {
    std::vector<cWorkspaceEntry> entries;
    for (int i = 0; i < 20; ++i) {
        cWorkspaceEntry e;
        e.classGuid = i % 5 == 4 ? kLocalSiteWindowClass : kPageWindowClass;
        cWindowState state;
        state.kind = i % 5 == 4 ? 0 : 1;
        state.text = "/home/writer/sites/shop/catalogue/section-" + std::to_string(i) + "/index.htm";
        e.state = state.Pack();
        cPlacementRecord where;
        where.normal = {.top = 20 * i, .left = 24 * i, .bottom = 20 * i + 480, .right = 24 * i + 640};
        where.showCommand = i % 7 == 3 ? kShowMinimized : i == 0 ? kShowMaximized : kShowNormal;
        where.current = {.top = 0, .left = 0, .bottom = 900, .right = 1400};
        // An entry keeps its placement as bytes, so the record is first written to a memory stream
        // and the vector is sized from what that stream holds. A failed write aborts, as timings
        // over incomplete entries would mean nothing.
        cMemoryStream stream;
        if (WritePlacementRecord(stream, where) != kNoErr) std::abort();
        e.placement.resize(static_cast<std::size_t>(stream.Bytes().Count()));
        stream.Bytes().Read(0, stream.Bytes().Count(), e.placement.data());
        entries.push_back(std::move(e));
    }
    return entries;
}

// A private directory for one benchmark run. The destructor deletes the two file names the
// benchmarks use before removing the directory, because rmdir fails on one that still has files; a
// benchmark writing under a new name must add it there.
class Folder {
public:
    Folder() {
        char name[] = "/dev/shm/quillet-workspace-bench-XXXXXX";
        // mkdtemp writes the chosen name into the array in place, so it needs a writable local
        // copy, not a literal.
        if (mkdtemp(name)) path_ = name;
    }
    ~Folder() {
        std::remove((path_ + "/QuilletSettings.hws").c_str());
        std::remove((path_ + "/bare.hws").c_str());
        ::rmdir(path_.c_str());
    }
    std::string File(const char* name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

bool BareWrite(const std::string& path, const std::vector<unsigned char>& bytes) {
    GsfOutput* sink = gsf_output_stdio_new(path.c_str(), nullptr);
    if (!sink) return false;
    GsfOutfile* storage = gsf_outfile_msole_new(sink);
    // The compound file holds its own reference to the sink, so this one can go at once.
    g_object_unref(sink);
    GsfOutput* stream = gsf_outfile_new_child(storage, kWorkspaceStreamName, FALSE);
    bool ok = gsf_output_write(stream, bytes.size(), bytes.data());
    // The close comes first in the expression so that it runs even after a failed write; the error
    // is still kept in ok.
    ok = gsf_output_close(stream) && ok;
    g_object_unref(stream);
    // The storage closes after its child stream, since closing it is what completes the compound
    // file on disk.
    ok = gsf_output_close(GSF_OUTPUT(storage)) && ok;
    g_object_unref(storage);
    return ok;
}

bool BareRead(const std::string& path, std::vector<unsigned char>& bytes) {
    GsfInput* input = gsf_input_stdio_new(path.c_str(), nullptr);
    if (!input) return false;
    GsfInfile* storage = gsf_infile_msole_new(input, nullptr);
    g_object_unref(input);
    if (!storage) return false;
    GsfInput* stream = gsf_infile_child_by_name(storage, kWorkspaceStreamName);
    bool ok = stream != nullptr;
    if (ok) {
        // The vector belongs to the caller and keeps its capacity, so repeated reads of the same
        // file allocate for it only once.
        bytes.resize(static_cast<std::size_t>(gsf_input_size(stream)));
        ok = gsf_input_read(stream, bytes.size(), bytes.data()) != nullptr;
        g_object_unref(stream);
    }
    g_object_unref(storage);
    return ok;
}

void BM_WorkspaceSave_Ours(benchmark::State& state) {
    Folder folder;
    const cWorkspaceStorage storage(folder.File("QuilletSettings.hws"));
    // Built before the loop, so only Save is timed.
    const std::vector<cWorkspaceEntry> entries = MakeEntries();
    for (auto _ : state) {
        if (!storage.Save(entries)) state.SkipWithError("save failed");
    }
}

void BM_WorkspaceSave_BareLibgsf(benchmark::State& state) {
    gsf_init();
    Folder folder;
    const std::string path = folder.File("bare.hws");
    // Encoding happens outside the loop: the timed part is the container and the file, not the
    // making of the stream bytes.
    const std::vector<unsigned char> bytes = EncodeWorkspaceStream(MakeEntries());
    for (auto _ : state) {
        if (!BareWrite(path, bytes)) state.SkipWithError("write failed");
    }
}

void BM_WorkspaceLoad_Ours(benchmark::State& state) {
    Folder folder;
    const cWorkspaceStorage storage(folder.File("QuilletSettings.hws"));
    storage.Save(MakeEntries());
    std::vector<cWorkspaceEntry> entries;
    for (auto _ : state) {
        // The count of 20 is tied to the loop in MakeEntries; change both together.
        if (storage.Load(entries) != cWorkspaceStorage::LoadStatus::kLoaded || entries.size() != 20)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(entries.data());
    }
}

void BM_WorkspaceLoad_BareLibgsf(benchmark::State& state) {
    gsf_init();
    Folder folder;
    const std::string path = folder.File("bare.hws");
    // Writes the encoded entries once; the loop then reads the raw bytes back without decoding
    // them.
    BareWrite(path, EncodeWorkspaceStream(MakeEntries()));
    std::vector<unsigned char> bytes;
    for (auto _ : state) {
        if (!BareRead(path, bytes)) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(bytes.data());
    }
}

BENCHMARK(BM_WorkspaceSave_Ours);
BENCHMARK(BM_WorkspaceSave_BareLibgsf);
BENCHMARK(BM_WorkspaceLoad_Ours);
BENCHMARK(BM_WorkspaceLoad_BareLibgsf);

}  // namespace

// Stands outside the unnamed namespace because it defines main, which must be the global one.
BENCHMARK_MAIN();
