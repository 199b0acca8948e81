// A test that runs the whole program: a fresh home folder (configuration
// and data inside it, removed afterwards), a keyring in memory, no new page
// at start, and the prompt hook given.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/application.h"
#include "platform/prompts.h"
#include "platform/secret_store.h"

class RunningAppTest : public ::testing::Test {
protected:
    void StartApp(platform::PromptHook* hook, const char* folderPrefix) {
        std::string pattern = (std::filesystem::temp_directory_path() / (std::string(folderPrefix) + "-XXXXXX")).string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        home_ = pattern;
        setenv("XDG_CONFIG_HOME", (home_ / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
        cHtmlApp::SetProfilePath((home_ / "quillet.ini").string());
        cHtmlApp::SetSecretStoreMaker(
            []() -> std::unique_ptr<platform::SecretStore> { return std::make_unique<platform::MemorySecretStore>(); });
        cHtmlApp::SetNewPageAtStart(false);
        platform::InstallPromptHook(hook);
        app_ = std::make_unique<cHtmlApp>(argc_, argv_);
        ASSERT_TRUE(app_->Start());
    }
    void StopApp() {
        if (app_) app_->Finish();
        app_.reset();
        platform::InstallPromptHook(nullptr);
        cHtmlApp::SetNewPageAtStart(true);
        cHtmlApp::SetProfilePath("");
        cHtmlApp::SetSecretStoreMaker(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(home_, ec);
    }

    std::filesystem::path home_;
    // No splash window: it would take the tests' first press.
    int argc_ = 2;
    char name_[5] = "test";
    char noSplash_[12] = "--no-splash";
    char* argv_[3] = {name_, noSplash_, nullptr};
    std::unique_ptr<cHtmlApp> app_;
};
