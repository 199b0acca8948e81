// Messages the program shows the user in a modal box. The real service shows
// a Qt message box; tests and the probe install a recorder instead
// (tests/support/notice_recorder.h), so that no test ever opens a modal
// window.
#pragma once
#include <string>
#include <vector>

namespace platform {

enum class NoticeIcon { Stop, Caution, Note };

struct Notice {
    NoticeIcon icon = NoticeIcon::Stop;
    std::string text;  // Windows-1252
};

class UserNotice {
public:
    virtual ~UserNotice() = default;
    // Shows a box with a single OK button and waits until it is dismissed.
    virtual void Show(const Notice& notice) = 0;
};

// The service in force: the one installed, else the Qt message box.
UserNotice& CurrentUserNotice();

// Installs a service (not owned); null goes back to the Qt message box.
void InstallUserNotice(UserNotice* notice);
// The service installed, or null when the Qt message box is in force.
UserNotice* InstalledUserNotice();

}  // namespace platform
