// PJavaConsole: the one window per run that shows what applets write. It
// is a document window without a document holding one read-only console
// view; it keeps only the most recent output and is never closed by the
// user: Close minimises it. GetJavaConsole hands it out (the application
// shell's console), made hidden at its first use.
#pragma once
#include <cstdint>
#include <string>

#include "app/common_window.h"
#include "toolbox/app_services.h"

class cTextView;

inline constexpr std::uint32_t kShowJavaConsoleCommand = 25887;
// The text trimmed once the console holds this many characters, and how
// much of its beginning goes.
inline constexpr std::uint32_t kConsoleTrimAt = 10240;
inline constexpr std::uint32_t kConsoleTrimBy = 5120;

// Applet output as the engine takes it: CR LF, a lone CR and a lone LF each
// become one 13; other bytes below 32 but TAB are dropped.
std::string ConsoleText(const char* text, std::int32_t length);

class PJavaConsole final : public PCommonWindow, public cJavaConsole {
public:
    explicit PJavaConsole(platform::MainWindow& main);
    ~PJavaConsole() override;

    void AppendText(const char* text, std::int32_t length, bool red, bool lineEnd) override;
    // Close (57602) minimises; everything else is the document window's.
    bool DoCommand(std::uint32_t id, std::int32_t parameter) override;
    void ShowTitle(const std::string& title) override { SetTitle(title); }
    platform::CommandTarget* ActiveViewTarget() override;
    const platform::CommandMap* GetCommandMap() const override;
    cTextView* View() const { return view_; }

protected:
    void OnClose() override;
    void OnDestroy() override;

private:
    friend cJavaConsole* GetJavaConsole(bool create);
    cTextView* view_ = nullptr;
};

// The console; with `create` it is made when there is none. Null when it
// does not exist or cannot be made.
cJavaConsole* GetJavaConsole(bool create);
PJavaConsole* CurrentJavaConsole();
// 25887: shows a hidden console, restores a minimised one, minimises a
// shown one (making it first when needed).
void ToggleJavaConsole();
