// The application object of the platform layer: owns the QApplication (or
// takes the one a test made), runs the start-up, the loop and the exit of
// the program, and turns the platform's events into the program's calls:
// key and mouse presses go to PreTranslateMessage first, activation changes
// to the main window, and an idle pass after each command and tick asks
// the bars' buttons for their states.
//
// Run is Start (InitInstance), the loop, Finish (ExitInstance); tools call
// the three one by one. The program's subclass destroys the windows
// (DestroyWindows) before its services, and this base deletes the
// QApplication last.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/commands.h"

namespace platform {

class ChildWindow;
class MainWindow;

// A key or mouse press offered to the program before its window sees it.
struct InputMessage {
    enum class Kind { KeyPress, MousePress };
    Kind kind = Kind::KeyPress;
    int key = 0;        // Qt's key code for a key press
    int button = 0;     // 1 left, 2 right, 4 middle for a mouse press
    void* widget = nullptr;
};

class Application : public CommandTarget {
public:
    // Makes the QApplication unless one exists already.
    Application(int& argc, char** argv);
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    static Application* Instance();

    int Run();
    // False when InitInstance refused or threw.
    bool Start();
    // Until the main window goes.
    void Loop();
    // ExitInstance's code.
    int Finish();

    // The command line after the program's name, Windows-1252.
    const std::vector<std::string>& Arguments() const { return arguments_; }
    // The same as the system gave them (UTF-8 names), for callers that must
    // refuse what Windows-1252 cannot spell rather than take its "?".
    const std::vector<std::string>& NativeArguments() const { return nativeArguments_; }
    MainWindow* GetMainWindow() const { return main_; }
    void SetMainWindow(MainWindow* window) { main_ = window; }
    bool IsActive() const;
    // Test equipment: the application turns active or inactive as if the
    // user had switched to it or away (the window system is not asked).
    void SimulateActivation(bool active) { ActivationChanged(active); }

    // Runs a command the way an accelerator or a posted command does: only
    // while enabled, guarded, followed by the idle pass. True when it ran.
    // Unfiltered, the main window's command filter is passed by.
    bool RunCommand(std::uint32_t id, bool filtered = true);
    // Runs later, past the main window's command filter.
    void PostCommand(std::uint32_t id);
    void IdlePass();
    // Deletes the windows whose destruction is done.
    void Reap();
    // Destroys every window now (main window and children).
    void DestroyWindows();

    // Timers do not run by the clock; the main window's FireTimer runs them.
    static void SetManualClock(bool manual);
    static bool ManualClock();

protected:
    virtual bool InitInstance() = 0;
    virtual int ExitInstance() { return 0; }
    // True consumes the press.
    virtual bool PreTranslateMessage(const InputMessage& /*message*/) { return false; }
    virtual void OnIdle();

private:
    friend class MainWindow;
    friend class ChildWindow;
    friend struct ApplicationAccess;
    void Retire(MainWindow* window);
    void Retire(ChildWindow* window);
    void ActivationChanged(bool active);
    bool Offer(const InputMessage& message);

    struct Impl;
    Impl* impl_;
    std::vector<std::string> arguments_;
    std::vector<std::string> nativeArguments_;
    MainWindow* main_ = nullptr;
    bool active_ = false;
};

}  // namespace platform
