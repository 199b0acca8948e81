/*
 * Turns exceptions into queued result codes and shows them once no guarded call is running.
 * Guarded catches, HandleCurrentException sorts the exception by type, and ShowQueuedReports
 * drains the queue in order of arrival. The state is plain globals without a lock, so these calls
 * belong on one thread.
 */
#include "platform/guard.h"

#include <cstdio>
#include <deque>
#include <exception>
#include <new>

#include "platform/prompts.h"
#include "toolbox/result.h"

namespace platform {
namespace {

ResultReporter gReporter = nullptr;
std::deque<std::int32_t> gQueue;
int gDepth = 0;
bool gShowing = false;
int gShown = 0;

// Must be called from inside a catch block: the bare throw rethrows the exception in flight, and
// with none it would end the program.
void HandleCurrentException() {
    try {
        throw;
    } catch (cThrownResult& thrown) {
        if (!thrown.shown) {
            thrown.shown = true;
            QueueReport(thrown.code);
        }
    } catch (const std::bad_alloc&) {
        QueueReport(kMemFullErr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Quillet: unexpected failure: %s\n", e.what());
        Beep();
    } catch (...) {
        std::fprintf(stderr, "Quillet: unexpected failure\n");
        Beep();
    }
}

}  // namespace

void InstallResultReporter(ResultReporter reporter) { gReporter = reporter; }

void QueueReport(std::int32_t code) { gQueue.push_back(code); }

int ReportsShown() { return gShown; }

void ShowQueuedReports() {
    if (gShowing) return;
    gShowing = true;
    while (!gQueue.empty()) {
        const std::int32_t code = gQueue.front();
        // Popped before the reporter runs, so codes queued meanwhile go to the back and this loop
        // reaches them too.
        gQueue.pop_front();
        ++gShown;
        // The box runs its own loop, and what happens in it is guarded too;
        // a failure thrown from there joins the queue.
        ++gDepth;
        try {
            if (gReporter) gReporter(code);
            else std::fprintf(stderr, "Quillet: error %d\n", static_cast<int>(code));
        } catch (...) {
            HandleCurrentException();
        }
        --gDepth;
    }
    gShowing = false;
}

bool Guarded(const std::function<void()>& call) {
    bool ok = true;
    ++gDepth;
    try {
        call();
    } catch (...) {
        ok = false;
        HandleCurrentException();
    }
    --gDepth;
    if (gDepth == 0) ShowQueuedReports();
    return ok;
}

}  // namespace platform
