// The compound-file module: reads and writes compound files with libgsf.
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-output.h>
#include <gsf/gsf-utils.h>

#include <mutex>

#include "platform/modules/module_entries.h"

namespace platform {
namespace {

void InitOnce() {
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
}

// Drops a GObject reference when the scope ends.
template <typename T>
struct Unref {
    T* object = nullptr;
    explicit Unref(T* o) : object(o) {}
    ~Unref() {
        if (object) g_object_unref(object);
    }
    // A copy would drop the same reference twice.
    Unref(const Unref&) = delete;
    Unref& operator=(const Unref&) = delete;
};

// Holds no state of its own: each call builds a chain from file to storage to child stream, with
// every link in an Unref. The guards are declared in that order, so on any return the stream is
// released before its storage and the storage before the object over the file.
class GsfBackend final : public CompoundFileBackend {
public:
    bool Write(std::FILE* file, const std::string& name, std::string_view streamName, const void* bytes,
               std::size_t size, std::string& reason) override {
        InitOnce();
        // The file stays open: the caller flushes and closes it.
        Unref<GsfOutput> sink(gsf_output_stdio_new_FILE(name.c_str(), file, TRUE));
        if (!sink.object) {
            reason = "cannot open the output";
            return false;
        }
        Unref<GsfOutfile> storage(gsf_outfile_msole_new(sink.object));
        if (!storage.object) {
            reason = "cannot make the storage";
            return false;
        }
        const std::string child(streamName);
        Unref<GsfOutput> stream(gsf_outfile_new_child(storage.object, child.c_str(), FALSE));
        bool ok = stream.object != nullptr;
        // With size 0 the write is skipped, but the stream has already been created, so the file
        // then holds an empty stream.
        if (ok && size > 0) ok = gsf_output_write(stream.object, size, static_cast<const guint8*>(bytes));
        // The child must be closed before the storage, which completes the container when it is
        // closed itself. The closes are attempted even after a failed write, and ok can only turn
        // false from here on.
        if (stream.object && !gsf_output_close(stream.object)) ok = false;
        if (!gsf_output_close(GSF_OUTPUT(storage.object))) ok = false;
        // Closing the storage closes its sink too.
        if (!gsf_output_is_closed(sink.object) && !gsf_output_close(sink.object)) ok = false;
        if (!ok) {
            const GError* err = gsf_output_error(sink.object);
            reason = err && err->message ? err->message : "cannot write the stream";
        }
        return ok;
    }

    CompoundFile::ReadStatus Read(std::FILE* file, const std::string& name, std::string_view streamName,
                                  std::vector<unsigned char>& out, std::size_t maxSize) override {
        using ReadStatus = CompoundFile::ReadStatus;
        InitOnce();
        // The input closes the file.
        Unref<GsfInput> input(gsf_input_stdio_new_FILE(name.c_str(), file, FALSE));
        if (!input.object) {
            // No input object came into being to own the file, so it is closed by hand; the caller
            // has given it up either way.
            std::fclose(file);
            return ReadStatus::kUnreadable;
        }
        GError* err = nullptr;
        Unref<GsfInfile> storage(gsf_infile_msole_new(input.object, &err));
        if (!storage.object) {
            g_clear_error(&err);
            return ReadStatus::kNotCompound;
        }
        const std::string child(streamName);
        Unref<GsfInput> stream(gsf_infile_child_by_name(storage.object, child.c_str()));
        // A storage of that name is no stream.
        if (!stream.object ||
            (GSF_IS_INFILE(stream.object) && gsf_infile_num_children(GSF_INFILE(stream.object)) >= 0))
            return ReadStatus::kNoStream;
        const gsf_off_t size = gsf_input_size(stream.object);
        if (size < 0) return ReadStatus::kUnreadable;
        // Checked before the resize, so an oversized stream costs no allocation and leaves out
        // untouched. With maxSize 1000, a stream of 1000 bytes is read and one of 1001 is refused.
        if (static_cast<std::size_t>(size) > maxSize) return ReadStatus::kTooLarge;
        out.resize(static_cast<std::size_t>(size));
        if (size > 0 && !gsf_input_read(stream.object, static_cast<std::size_t>(size), out.data())) {
            // The resize has already filled out with zeros; clearing it keeps a failed read from
            // looking like data.
            out.clear();
            return ReadStatus::kUnreadable;
        }
        return ReadStatus::kOk;
    }
};

}  // namespace
}  // namespace platform

// The C linkage keeps the name unmangled, to match the string in kCompoundFileEntry. The object is
// a function-local static, so callers must not delete it.
extern "C" __attribute__((visibility("default"))) platform::CompoundFileBackend* quillet_compound_file_backend() {
    static platform::GsfBackend backend;
    return &backend;
}
