/*
 * Resolves symbols from shared modules opened on first request, holding one lock across both the
 * load and the lookup.
 */
#include "platform/module_loader.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

namespace platform {

void* ModuleSymbol(const char* path, const char* symbol, std::string* error) {
    static std::mutex lock;
    static std::map<std::string, void*> loaded;
    const std::lock_guard<std::mutex> guard(lock);
    // A first request inserts null here and a failed dlopen leaves it null, so the next call for
    // that path tries the load again.
    void*& handle = loaded[path];
    // Lazy binding: a module's functions are bound when first called, as the
    // program's own are.
    if (!handle) handle = ::dlopen(path, RTLD_LAZY | RTLD_LOCAL);
    if (!handle) {
        if (error) {
            const char* reason = ::dlerror();
            *error = reason ? reason : "the module cannot be loaded";
        }
        return nullptr;
    }
    ::dlerror();
    void* entry = ::dlsym(handle, symbol);
    if (!entry && error) {
        const char* reason = ::dlerror();
        *error = reason ? reason : "the module lacks its entry point";
    }
    return entry;
}

}  // namespace platform
