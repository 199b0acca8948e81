// Tests run as root on CI, and root writes anywhere. For the life of the
// object the thread's file access is that of "nobody", without the file
// system capabilities, so that a folder's permissions hold again.
#pragma once
#include <sys/fsuid.h>
#include <unistd.h>

class AsNobody {
public:
    AsNobody() : root_(::geteuid() == 0) {
        if (root_) {
            ::setfsgid(65534);
            ::setfsuid(65534);
        }
    }
    ~AsNobody() {
        if (root_) {
            ::setfsuid(0);
            ::setfsgid(0);
        }
    }
    AsNobody(const AsNobody&) = delete;
    AsNobody& operator=(const AsNobody&) = delete;

private:
    bool root_;
};
