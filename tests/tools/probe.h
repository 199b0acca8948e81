// The probe's subcommand registry and the helpers its subcommands share.
// Each probe_*.cpp file registers the subcommands of one topic.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

namespace probe {

using Args = std::vector<std::string>;

struct Command {
    const char* name;
    const char* usage;
    const char* summary;
    int (*run)(const Args& args);
};

// Registers a topic's commands at start-up.
struct Registrar {
    explicit Registrar(std::initializer_list<Command> commands);
};

const std::vector<Command>& Commands();

// Decimal (with an optional sign) or 0x hexadecimal.
bool ParseInt(const std::string& text, long long* value);
// Prints Windows-1252 text as UTF-8, then a line end.
void PrintCp1252Line(const std::string& text);
// Program text made printable on one line: backslash and control bytes
// escaped, then Windows-1252 shown as UTF-8.
std::string Escaped(const char* bytes, std::size_t count);
// A usage error: the message on standard error, exit status 2.
int Usage(const char* usage);
bool ReadWholeFile(const std::string& path, std::string* bytes);

}  // namespace probe

class cFlowEngine;

namespace probe {

// The `engine` subcommand's dump of an engine's content and nested tables.
void DumpEngine(cFlowEngine& engine);

}  // namespace probe
