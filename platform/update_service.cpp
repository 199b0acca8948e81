/*
 * Starting calls the recorder when one is installed and otherwise prints one line on standard
 * error; a function-local static holds the recorder, built on first use.
 */
#include "platform/update_service.h"

#include <cstdio>

namespace platform {
namespace {

std::function<void()>& Recorder() {
    static std::function<void()> recorder;
    return recorder;
}

}  // namespace

void StartUpdateService() {
    if (Recorder()) {
        Recorder()();
        return;
    }
    std::fputs("quillet: no update service exists here; updates come through the package manager\n", stderr);
}

void SetUpdateServiceRecorder(std::function<void()> recorder) { Recorder() = std::move(recorder); }

}  // namespace platform
