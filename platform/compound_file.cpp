#include "platform/compound_file.h"
#include "platform/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-output.h>
#include <gsf/gsf-utils.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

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
    Unref(const Unref&) = delete;
    Unref& operator=(const Unref&) = delete;
};

// Writes the compound file into the open FILE; false with the reason.
bool WriteCompound(FILE* file, const std::string& name, std::string_view streamName,
                   const void* bytes, std::size_t size, std::string& reason) {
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
    if (ok && size > 0) ok = gsf_output_write(stream.object, size, static_cast<const guint8*>(bytes));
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

}  // namespace

bool CompoundFile::WriteStream(const std::string& path, std::string_view streamName,
                               const void* bytes, std::size_t size, std::string* error) {
    InitOnce();
    return ReplaceFile(
        path, FolderOf(path) + "/.hwsXXXXXX",
        [&](int fd, std::string& reason) {
            // libgsf writes through stdio; the descriptor stays ours to sync.
            const int copy = ::dup(fd);
            FILE* file = copy >= 0 ? ::fdopen(copy, "wb") : nullptr;
            if (!file) {
                reason = std::strerror(errno);
                if (copy >= 0) ::close(copy);
                return false;
            }
            bool ok = WriteCompound(file, path, streamName, bytes, size, reason);
            if (ok && std::fflush(file) != 0) {
                reason = std::strerror(errno);
                ok = false;
            }
            if (std::fclose(file) != 0 && ok) {
                reason = std::strerror(errno);
                ok = false;
            }
            return ok;
        },
        error);
}

CompoundFile::ReadStatus CompoundFile::ReadStream(const std::string& path, std::string_view streamName,
                                                  std::vector<unsigned char>& out, std::size_t maxSize) {
    InitOnce();
    out.clear();
    FILE* file = std::fopen(path.c_str(), "rbe");
    if (!file) return errno == ENOENT ? ReadStatus::kMissing : ReadStatus::kUnreadable;
    struct stat st;
    if (::fstat(::fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fclose(file);
        return ReadStatus::kUnreadable;
    }
    // The input closes the file.
    Unref<GsfInput> input(gsf_input_stdio_new_FILE(path.c_str(), file, FALSE));
    if (!input.object) {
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
    if (!stream.object || (GSF_IS_INFILE(stream.object) && gsf_infile_num_children(GSF_INFILE(stream.object)) >= 0))
        return ReadStatus::kNoStream;
    const gsf_off_t size = gsf_input_size(stream.object);
    if (size < 0) return ReadStatus::kUnreadable;
    if (static_cast<std::size_t>(size) > maxSize) return ReadStatus::kTooLarge;
    out.resize(static_cast<std::size_t>(size));
    if (size > 0 && !gsf_input_read(stream.object, static_cast<std::size_t>(size), out.data())) {
        out.clear();
        return ReadStatus::kUnreadable;
    }
    return ReadStatus::kOk;
}

}  // namespace platform
