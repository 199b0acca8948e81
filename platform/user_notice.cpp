#include "platform/user_notice.h"

#include "platform/prompts.h"

namespace platform {
namespace {

// The message box of the prompts, so that their answer hook sees it too.
class BoxUserNotice : public UserNotice {
public:
    void Show(const Notice& notice) override {
        BoxIcon icon = BoxIcon::Stop;
        if (notice.icon == NoticeIcon::Caution) icon = BoxIcon::Caution;
        if (notice.icon == NoticeIcon::Note) icon = BoxIcon::Note;
        ShowBox(icon, BoxButtons::Ok, notice.text);
    }
};

UserNotice* gInstalled = nullptr;

}  // namespace

UserNotice& CurrentUserNotice() {
    static BoxUserNotice boxNotice;
    return gInstalled ? *gInstalled : boxNotice;
}

void InstallUserNotice(UserNotice* notice) { gInstalled = notice; }

UserNotice* InstalledUserNotice() { return gInstalled; }


}  // namespace platform
