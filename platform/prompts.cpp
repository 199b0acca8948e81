/*
 * Shows modal message boxes and beeps, or hands both to an installed hook. ShowBox and Beep look
 * at the hook pointer first, then check for a widget application, and use Qt's widgets only after
 * that. The box enums are mapped to Qt's values on the way in and Qt's result is mapped back on
 * the way out, with DismissAnswer supplying the answer where no button was chosen.
 */
#include "platform/prompts.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

#include <cstdio>

#include "platform/qt_internal.h"
#include "platform/text_codec.h"

namespace platform {
namespace {

// Not owned: the hook has to stay alive until another pointer or null is installed.
PromptHook* gHook = nullptr;

QMessageBox::StandardButtons QtButtons(BoxButtons buttons) {
    switch (buttons) {
    case BoxButtons::Ok: return QMessageBox::Ok;
    case BoxButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case BoxButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case BoxButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon QtIcon(BoxIcon icon) {
    switch (icon) {
    case BoxIcon::Stop: return QMessageBox::Critical;
    case BoxIcon::Caution: return QMessageBox::Warning;
    case BoxIcon::Note: return QMessageBox::Information;
    case BoxIcon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

// These defaults return 0, meaning cancelled, and leave their reference arguments untouched.
int PromptHook::AnswerFileDialog(FileDialogRequest&) { return 0; }
int PromptHook::ChooseFolder(const std::string&, std::string&) { return 0; }
int PromptHook::AnswerDownloadDialog(const std::string&, std::string&, int&) { return 0; }
int PromptHook::AnswerUploadDialog(std::vector<std::string>&) { return 0; }
int PromptHook::AnswerLineInput(const std::string&, const std::string&, std::string&) { return 0; }

void InstallPromptHook(PromptHook* hook) { gHook = hook; }
PromptHook* CurrentPromptHook() { return gHook; }

BoxAnswer DismissAnswer(BoxButtons buttons) {
    switch (buttons) {
    case BoxButtons::Ok: return BoxAnswer::Ok;
    // A Yes/No box has no Cancel button, so closing it counts as No.
    case BoxButtons::YesNo: return BoxAnswer::No;
    case BoxButtons::OkCancel:
    case BoxButtons::YesNoCancel: return BoxAnswer::Cancel;
    }
    return BoxAnswer::Cancel;
}

BoxAnswer ShowBox(BoxIcon icon, BoxButtons buttons, const std::string& text) {
    if (gHook) return gHook->AnswerBox(icon, buttons, text);
    const std::string utf8 = Utf8FromCp1252(text);
    // The cast gives null both when no application object exists and when it is a plain
    // QCoreApplication; a QMessageBox can be built in neither case.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        std::fprintf(stderr, "Quillet: %s\n", utf8.c_str());
        return DismissAnswer(buttons);
    }
    QMessageBox box(QtIcon(icon), QStringLiteral("Quillet"), QString::fromUtf8(utf8.c_str()),
                    QtButtons(buttons), DialogOwnerWindow());
    switch (box.exec()) {
    case QMessageBox::Ok: return BoxAnswer::Ok;
    case QMessageBox::Yes: return BoxAnswer::Yes;
    case QMessageBox::No: return BoxAnswer::No;
    case QMessageBox::Cancel: return BoxAnswer::Cancel;
    default: return DismissAnswer(buttons);
    }
}

void Beep() {
    if (gHook) {
        gHook->Beep();
        return;
    }
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
}

}  // namespace platform
