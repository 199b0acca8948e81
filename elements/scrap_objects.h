// The elements that outside object flavors become when they are pasted or
// dropped into an engine.
#pragma once

// Installs the maker the engine's scrap streams call; the application and
// the tools call it once at start-up.
void InstallScrapObjectMakers();
