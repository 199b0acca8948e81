// What the platform layer asks of its loadable modules (see
// platform/module_loader.h): one entry point each, answering an object that
// lives as long as the process. Both sides are built together, so the
// objects are plain C++ interfaces.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/compound_file.h"
#include "platform/secret_store.h"

namespace platform {

// The compound-file module.
class CompoundFileBackend {
public:
    // Writes a compound file holding only the stream into `file`, which
    // stays open; false with the reason.
    virtual bool Write(std::FILE* file, const std::string& name, std::string_view streamName,
                       const void* bytes, std::size_t size, std::string& reason) = 0;
    // Reads the stream whole from an open regular file, taking over `file`
    // (closed when the call returns).
    virtual CompoundFile::ReadStatus Read(std::FILE* file, const std::string& name, std::string_view streamName,
                                          std::vector<unsigned char>& out, std::size_t maxSize) = 0;

protected:
    ~CompoundFileBackend() = default;
};

}  // namespace platform

// The keyring module's store speaks UTF-8 in keys and values; the caller
// converts. Its calls answer NoKeyring when no keyring service is on the
// session bus.
extern "C" {
using QuilletCompoundFileEntry = platform::CompoundFileBackend* (*)();
using QuilletKeyringEntry = platform::SecretStore* (*)(int waitMilliseconds);
}
inline constexpr const char* kCompoundFileEntry = "quillet_compound_file_backend";
inline constexpr const char* kKeyringEntry = "quillet_make_keyring_store";
