// Command ids and how a command reaches the object that answers it.
//
// A CommandTarget (the application, the main window, a child window, a
// document, a view) carries a CommandMap: ids and id ranges, with do entries
// and state entries kept apart, each bound to a handler, and chained to the
// map of the base class. The CommandRouter asks, in order, the active
// child's view, its document, the child, the main window and the
// application: the first whose map names the id, by a do or a state
// entry, takes the request, even when its handler then does nothing. A
// state request it has no state entry for finds the id enabled; an id that
// no map names is disabled.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// One menu item or button being asked for its state.
class CommandState {
public:
    enum class Kind { MenuItem, Button, Query };
    CommandState(std::uint32_t id, Kind kind, std::uint32_t menuHelpId = 0)
        : id_(id), kind_(kind), menuHelpId_(menuHelpId) {}
    virtual ~CommandState() = default;

    std::uint32_t Id() const { return id_; }
    Kind GetKind() const { return kind_; }
    bool IsMenuItem() const { return kind_ == Kind::MenuItem; }
    // The context-help id of the menu the item belongs to; 0 for none.
    std::uint32_t MenuHelpId() const { return menuHelpId_; }

    virtual void Enable(bool enabled) { enabled_ = enabled; }
    // 0 clears the check mark, 1 sets it.
    virtual void SetCheck(int check) { check_ = check; }
    // Windows-1252; ignored for a button.
    virtual void SetText(const std::string& text) { text_ = text; }

    bool Enabled() const { return enabled_; }
    int Check() const { return check_; }  // -1 when never set
    const std::string& Text() const { return text_; }

private:
    std::uint32_t id_;
    Kind kind_;
    std::uint32_t menuHelpId_;
    bool enabled_ = false;
    int check_ = -1;
    std::string text_;
};

class CommandTarget;
using DoHandler = void (*)(CommandTarget& target, std::uint32_t id);
using StateHandler = void (*)(CommandTarget& target, CommandState& state);

class CommandMap {
public:
    explicit CommandMap(const CommandMap* base = nullptr) : base_(base) {}

    CommandMap& OnDo(std::uint32_t id, DoHandler handler) { return OnDo(id, id, handler); }
    CommandMap& OnDo(std::uint32_t first, std::uint32_t last, DoHandler handler);
    CommandMap& OnState(std::uint32_t id, StateHandler handler) {
        return OnState(id, id, handler);
    }
    CommandMap& OnState(std::uint32_t first, std::uint32_t last, StateHandler handler);

    // This map's entry, else its bases'; null when none names the id.
    DoHandler FindDo(std::uint32_t id) const;
    StateHandler FindState(std::uint32_t id) const;

private:
    template <class H> struct Entry {
        std::uint32_t first, last;
        H handler;
    };
    const CommandMap* base_;
    std::vector<Entry<DoHandler>> dos_;
    std::vector<Entry<StateHandler>> states_;
};

class CommandTarget {
public:
    virtual ~CommandTarget() = default;
    // Null: the object answers no command.
    virtual const CommandMap* GetCommandMap() const { return nullptr; }
};

class CommandRouter {
public:
    // The targets to ask, first first; nulls are skipped.
    explicit CommandRouter(std::vector<CommandTarget*> chain);
    // The chain of the running application's active window; filtered, the
    // main window's command filter (its bars' controls) comes first.
    static CommandRouter ForActiveWindow(bool filtered = true);

    void UpdateState(CommandState& state) const;
    bool IsEnabled(std::uint32_t id) const;
    // Runs the do handler that takes the id; false when no map names it.
    // Not guarded: the caller's catch surrounds it.
    bool Do(std::uint32_t id) const;
    // What accelerators and posted commands do: the command runs only while
    // it is enabled. True when it ran.
    bool DoIfEnabled(std::uint32_t id) const;

private:
    std::vector<CommandTarget*> chain_;
};

}  // namespace platform
