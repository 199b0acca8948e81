// Test equipment: an application shell that keeps what it is asked instead
// of doing it; installed for its lifetime.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "toolbox/app_services.h"
#include "toolbox/pstring.h"

class cRecordingAppShell : public cAppShell, public cJavaConsole {
public:
    cRecordingAppShell() : previous_(GetAppShell()) { InstallAppShell(this); }
    ~cRecordingAppShell() override { InstallAppShell(previous_); }
    cRecordingAppShell(const cRecordingAppShell&) = delete;
    cRecordingAppShell& operator=(const cRecordingAppShell&) = delete;

    void OpenLink(const cLinkRef& link, std::uint32_t flags, const unsigned char* name) override {
        openedLinks.push_back({link.URL() ? link.URL() : "", flags, name ? PStringText(name) : ""});
    }
    cJavaConsole* GetJavaConsole(bool create) override {
        if (create) hasConsole = true;
        return hasConsole ? this : nullptr;
    }
    void AppendText(const char* text, std::int32_t length, bool, bool lineEnd) override {
        if (text && length > 0) consoleText.append(text, static_cast<std::size_t>(length));
        if (lineEnd) consoleText += '\n';
    }
    void* GetActiveChildFrame() override { return activeFrame; }
    bool AppHasFocus() override { return hasFocus; }
    bool ActivateMainWindow() override {
        ++activations;
        const bool had = hasFocus;
        hasFocus = true;
        return had;
    }

    struct OpenedLink {
        std::string url;
        std::uint32_t flags;
        std::string name;
    };
    std::vector<OpenedLink> openedLinks;
    std::string consoleText;  // "\n" for each line end asked for
    bool hasConsole = false;  // made on the first call with `create`
    void* activeFrame = nullptr;
    bool hasFocus = false;
    int activations = 0;

private:
    cAppShell* previous_;
};
