/*
 * Turns a Windows-1252 path into a file URL and gives it to the installed hook or, without one, to
 * the desktop.
 */
#include "platform/browser.h"

#include <QDesktopServices>
#include <QUrl>

#include "platform/prompts.h"
#include "platform/text_codec.h"

namespace platform {

bool OpenFileInBrowser(const std::string& path) {
    const QUrl url = QUrl::fromLocalFile(QString::fromUtf8(Utf8FromCp1252(path).c_str()));
    if (PromptHook* hook = CurrentPromptHook()) {
        // Fully encoded, so a space reaches the hook as %20.
        hook->OpenUrl(url.toString(QUrl::FullyEncoded).toStdString());
        return true;
    }
    return QDesktopServices::openUrl(url);
}

}  // namespace platform
