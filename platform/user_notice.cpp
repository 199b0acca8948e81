#include "platform/user_notice.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

#include <cstdio>

#include "platform/text_codec.h"

namespace platform {
namespace {

class QtUserNotice : public UserNotice {
public:
    void Show(const Notice& notice) override {
        const std::string utf8 = Utf8FromCp1252(notice.text);
        // Without a widget application there is no screen to show a box on;
        // the message still reaches the user through standard error.
        if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
            std::fprintf(stderr, "Quillet: %s\n", utf8.c_str());
            return;
        }
        QMessageBox::Icon icon = QMessageBox::Critical;
        if (notice.icon == NoticeIcon::Caution) icon = QMessageBox::Warning;
        if (notice.icon == NoticeIcon::Note) icon = QMessageBox::Information;
        QMessageBox box(icon, QStringLiteral("Quillet"), QString::fromUtf8(utf8.c_str()),
                        QMessageBox::Ok);
        box.exec();
    }
};

UserNotice* gInstalled = nullptr;

}  // namespace

UserNotice& CurrentUserNotice() {
    static QtUserNotice qtNotice;
    return gInstalled ? *gInstalled : qtNotice;
}

void InstallUserNotice(UserNotice* notice) { gInstalled = notice; }

ScopedNoticeRecorder::ScopedNoticeRecorder() : previous_(gInstalled) { gInstalled = this; }

ScopedNoticeRecorder::~ScopedNoticeRecorder() { gInstalled = previous_; }

}  // namespace platform
