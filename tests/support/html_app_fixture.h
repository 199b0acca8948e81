// Test equipment: the program running in-process (a real cHtmlApp on
// offscreen widgets) in a fresh home folder, its boxes and file dialogs
// answered and recorded, with helpers that write pages into the home.
#pragma once
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/common_doc.h"
#include "app/doc_manager.h"
#include "platform/file_chooser.h"
#include "platform/prompts.h"
#include "platform/secret_store.h"
#include "tests/support/running_app.h"
#include "toolbox/pstring.h"

namespace fs = std::filesystem;


struct Prompts : platform::PromptHook {
    std::vector<std::string> boxes;
    std::vector<platform::FileDialogRequest> dialogs;
    int dialogAnswer = 0;
    std::string chosen;
    // Answers for the questions, in order; a box without one is dismissed.
    std::deque<platform::BoxAnswer> answers;
    platform::BoxAnswer AnswerBox(platform::BoxIcon, platform::BoxButtons buttons, const std::string& text) override {
        boxes.push_back(text);
        if (buttons == platform::BoxButtons::Ok || answers.empty()) return platform::DismissAnswer(buttons);
        const platform::BoxAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    bool ChooseFile(const std::string&, std::string&) override { return false; }
    void Beep() override {}
    int AnswerFileDialog(platform::FileDialogRequest& request) override {
        dialogs.push_back(request);
        request.fileName = chosen;
        return dialogAnswer;
    }
};

class HtmlAppFixture : public RunningAppTest {
protected:
    void SetUp() override { StartApp(&prompts_, "quillet-docs"); }
    void TearDown() override { StopApp(); }
    std::string Write(const std::string& name, const std::string& bytes) {
        const fs::path path = home_ / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    static Str255& Spec(const std::string& path, Str255& spec) {
        PStringAssignC(spec, path.c_str());
        return spec;
    }
    std::vector<PCommonDoc*> Open() {
        std::vector<PCommonDoc*> all;
        cDocumentIterator it;
        while (PCommonDoc* doc = it.Next()) all.push_back(doc);
        return all;
    }

    Prompts prompts_;
};

