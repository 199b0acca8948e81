// The program's online update service. None exists on this platform (the
// system's package manager updates the program), so starting it starts
// nothing: it says so on standard error, or tells the recorder a test
// installed.
#pragma once
#include <functional>

namespace platform {

void StartUpdateService();
// Null goes back to the line on standard error.
void SetUpdateServiceRecorder(std::function<void()> recorder);

}  // namespace platform
