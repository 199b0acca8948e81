// Messages the program shows the user in a modal box. The real service shows
// a Qt message box; tests and the probe install a recorder instead, so that no
// test ever opens a modal window.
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

// Keeps every notice instead of showing it.
class RecordingUserNotice : public UserNotice {
public:
    void Show(const Notice& notice) override { notices.push_back(notice); }
    std::vector<Notice> notices;
};

// Installs a recorder for the life of the object and restores the previous
// service afterwards.
class ScopedNoticeRecorder : public RecordingUserNotice {
public:
    ScopedNoticeRecorder();
    ~ScopedNoticeRecorder() override;
    ScopedNoticeRecorder(const ScopedNoticeRecorder&) = delete;
    ScopedNoticeRecorder& operator=(const ScopedNoticeRecorder&) = delete;

private:
    UserNotice* previous_;
};

}  // namespace platform
