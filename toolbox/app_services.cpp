#include "toolbox/app_services.h"

namespace {

cAppShell* gAppShell = nullptr;

}  // namespace

cAppShell* GetAppShell() { return gAppShell; }

void InstallAppShell(cAppShell* shell) { gAppShell = shell; }
