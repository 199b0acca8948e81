// Test equipment: a user-notice service that keeps every notice instead of
// showing it, so that no test opens a modal box.
#pragma once
#include <vector>

#include "platform/user_notice.h"

namespace platform {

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
    ScopedNoticeRecorder() : previous_(InstalledUserNotice()) { InstallUserNotice(this); }
    ~ScopedNoticeRecorder() override { InstallUserNotice(previous_); }
    ScopedNoticeRecorder(const ScopedNoticeRecorder&) = delete;
    ScopedNoticeRecorder& operator=(const ScopedNoticeRecorder&) = delete;

private:
    UserNotice* previous_;
};

}  // namespace platform
