// Stand-in until the profile saving lands: flushes the current profile.
#pragma once

bool SaveProfileIfChanged();
