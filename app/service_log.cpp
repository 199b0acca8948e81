/*
 * Collects the log lines in one function-local vector, made on first use, so logging works even
 * during static initialisation.
 */
#include "app/service_log.h"

namespace {

std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
}

}  // namespace

void LogServiceStep(const char* verb, const char* name) {
    Lines().push_back(std::string(verb) + " " + name);
}

const std::vector<std::string>& ServiceLog() { return Lines(); }

void ClearServiceLog() { Lines().clear(); }
