// platform::ModuleSymbol: a few vendor libraries (the compound-file reader
// and writer, the keyring client) pull in dozens of shared libraries that
// most runs never call. They sit in modules of our own that are loaded at
// their first use, so that starting the program does not pay for binding
// them. A module is looked up only at the absolute path it was built to,
// never through the environment.
#pragma once
#include <string>

namespace platform {

// The named entry point of the module at `path`, loading the module once
// (it stays loaded until the process ends). Null when the module or the
// symbol is missing, with the loader's reason in `error` when given.
void* ModuleSymbol(const char* path, const char* symbol, std::string* error = nullptr);

}  // namespace platform
