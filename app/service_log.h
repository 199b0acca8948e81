// The start-up and shut-down log of the global services: each service step
// records "create NAME", "delete NAME", or "skip NAME" for a step that has
// nothing to make or free (its service is not built, or needs no start).
// Kept in memory; the test tool prints it.
#pragma once
#include <string>
#include <vector>

void LogServiceStep(const char* verb, const char* name);
inline void LogCreate(const char* name) { LogServiceStep("create", name); }
inline void LogDelete(const char* name) { LogServiceStep("delete", name); }
inline void LogSkip(const char* name) { LogServiceStep("skip", name); }

const std::vector<std::string>& ServiceLog();
void ClearServiceLog();
