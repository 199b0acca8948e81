// The toolkit-free probe hands a call it cannot answer without the toolkit
// to the probe that has it (tests/tools/toolkit_handover.cpp).
#pragma once

namespace probe {

// Kept for the hand-over, which repeats the call as it was given.
void RememberCommandLine(char** argv);
// Replaces this process by the probe with the toolkit, same arguments.
[[noreturn]] void RunWithToolkit();

}  // namespace probe
