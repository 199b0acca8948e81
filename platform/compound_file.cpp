/*
 * Reads or writes one named stream of a compound file and leaves the format itself to a backend
 * from a module loaded on demand. The code here does the plain file work, then hands the backend
 * an open stdio stream. A write runs inside the callback given to ReplaceFile, which fills the
 * descriptor it gets and answers whether that worked. Without the module a write fails and a read
 * gives kUnreadable.
 */
#include "platform/compound_file.h"
#include "platform/module_loader.h"
#include "platform/modules/module_entries.h"
#include "platform/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {
namespace {

// libgsf and what it needs are loaded at the first compound file the
// program really opens or writes, not at start-up.
CompoundFileBackend* Backend(std::string* error) {
    void* entry = ModuleSymbol(QUILLET_COMPOUND_FILE_MODULE, kCompoundFileEntry, error);
    return entry ? reinterpret_cast<QuilletCompoundFileEntry>(entry)() : nullptr;
}

}  // namespace

bool CompoundFile::Exists(const std::string& path) {
    struct stat st;
    // lstat looks at a link itself, so a link to nothing counts as present. So does a name that
    // cannot be examined, say with EACCES: only ENOENT means no.
    return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

bool CompoundFile::WriteStream(const std::string& path, std::string_view streamName,
                               const void* bytes, std::size_t size, std::string* error) {
    std::string loadError;
    CompoundFileBackend* backend = Backend(&loadError);
    if (!backend) {
        if (error) *error = "the compound-file module cannot be loaded: " + loadError;
        return false;
    }
    return ReplaceFile(
        path, FolderOf(path) + "/.hwsXXXXXX",
        [&](int fd, std::string& reason) {
            // libgsf writes through stdio; the descriptor stays ours to sync.
            const int copy = ::dup(fd);
            FILE* file = copy >= 0 ? ::fdopen(copy, "wb") : nullptr;
            if (!file) {
                // errno is read before close, which may change it. The copy is closed by hand
                // because a failed fdopen does not take it over.
                reason = std::strerror(errno);
                if (copy >= 0) ::close(copy);
                return false;
            }
            bool ok = backend->Write(file, path, streamName, bytes, size, reason);
            if (ok && std::fflush(file) != 0) {
                reason = std::strerror(errno);
                ok = false;
            }
            // Runs after a failed write too, to release the copy; testing ok keeps the first
            // reason.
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
    out.clear();
    // A first run has no file: that answer needs no module.
    FILE* file = std::fopen(path.c_str(), "rbe");
    if (!file) return errno == ENOENT ? ReadStatus::kMissing : ReadStatus::kUnreadable;
    struct stat st;
    // Asked of the open descriptor, so the answer is about the very file that is read. A folder
    // can pass fopen and is turned away here.
    if (::fstat(::fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fclose(file);
        return ReadStatus::kUnreadable;
    }
    std::string loadError;
    CompoundFileBackend* backend = Backend(&loadError);
    if (!backend) {
        std::fprintf(stderr, "quillet: the compound-file module cannot be loaded: %s\n", loadError.c_str());
        std::fclose(file);
        return ReadStatus::kUnreadable;
    }
    return backend->Read(file, path, streamName, out, maxSize);
}

}  // namespace platform
