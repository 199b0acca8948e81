// quillet-script's `print PATH`: Print (57607) with the print dialog
// answered: a PDF at PATH, A4 portrait, 300 dpi, no margins.
#pragma once
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/application.h"
#include "platform/print_job.h"

namespace script_print {

class Answers : public platform::PrintHook {
public:
    std::string path;
    bool AnswerPrintDialog(platform::PrintRequest& request) override {
        request.outputFile = path;
        request.dpi = 300;
        request.a4 = true;
        request.portrait = true;
        request.marginMillimetres = 0;
        request.fromPage = request.toPage = 0;
        return true;
    }
    bool AnswerPageSetup(platform::PrintRequest&) override { return false; }
    void Printed(int pages, bool written) override {
        if (written)
            std::cout << "printed " << pages << " pages\n";
        else
            std::cout << "print failed\n";
    }
};

// False for a bad line.
inline bool PrintVerb(platform::Application& app, const std::string& rest) {
    if (rest.empty()) return false;
    static Answers answers;
    answers.path = std::filesystem::absolute(rest).string();
    platform::InstallPrintHook(&answers);
    if (!app.RunCommand(57607)) std::cout << "disabled 57607\n";
    platform::InstallPrintHook(nullptr);
    return true;
}

}  // namespace script_print
