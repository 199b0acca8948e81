// Test equipment: answers every modal dialog run with a callback instead of
// a user, for as long as it lives, and counts the runs.
#pragma once
#include <functional>
#include <utility>

#include "platform/dialog.h"

class ScopedModalHook final : public platform::ModalRunHook {
public:
    explicit ScopedModalHook(std::function<void(platform::Dialog&)> act) : act_(std::move(act)) {
        platform::InstallModalRunHook(this);
    }
    ~ScopedModalHook() override { platform::InstallModalRunHook(nullptr); }
    ScopedModalHook(const ScopedModalHook&) = delete;
    ScopedModalHook& operator=(const ScopedModalHook&) = delete;
    void RunModal(platform::Dialog& dialog) override {
        ++runs;
        act_(dialog);
    }
    int runs = 0;

private:
    std::function<void(platform::Dialog&)> act_;
};
