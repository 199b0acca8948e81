// The one catch around every call from the platform layer into the program
// (commands, timers, window events, queued calls). A result code thrown and
// not yet shown is reported through the installed reporter; running out of
// memory reports -108; anything else goes to standard error with a beep.
// Reports wait in a queue and are shown when the outermost guarded call
// ends, one after the other, never one inside another.
#pragma once
#include <cstdint>
#include <functional>

namespace platform {

// Runs `call`, catching whatever it throws; true when nothing was thrown.
bool Guarded(const std::function<void()>& call);

// Shows a result code to the user (the program installs ReportError).
using ResultReporter = void (*)(std::int32_t code);
void InstallResultReporter(ResultReporter reporter);

// Queues a report as the catch does (for a net outside Guarded).
void QueueReport(std::int32_t code);
// Shows the queued reports unless a report is being shown already.
void ShowQueuedReports();
// How many reports were shown since start (tests read it).
int ReportsShown();

}  // namespace platform
