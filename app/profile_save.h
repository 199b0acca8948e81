// Writing the application profile when it changed: after start-up, after a
// command or tick that changed it, and at exit. A write that fails keeps the
// old file; the first failure of a run tells the user (string 30002), later
// ones stay silent so that every tick does not raise a box.
#pragma once

// True when the file on the disk is current (nothing to write, or written).
bool SaveProfileIfChanged();

// Forgets that a failure was reported, as at the start of a run (tests).
void ResetProfileSaveReport();
