/*
 * Finds which object answers a command id and runs its handler. A router holds an ordered chain of
 * targets; asking for state and doing both stop at the first target whose map names the id, so
 * they agree on who answers. DoIfEnabled asks for the state first, then runs the command.
 */
#include "platform/commands.h"

#include <utility>

#include "platform/application.h"
#include "platform/windows.h"

namespace platform {

CommandMap& CommandMap::OnDo(std::uint32_t first, std::uint32_t last, DoHandler handler) {
    dos_.push_back({first, last, handler});
    return *this;
}

CommandMap& CommandMap::OnState(std::uint32_t first, std::uint32_t last, StateHandler handler) {
    states_.push_back({first, last, handler});
    return *this;
}

DoHandler CommandMap::FindDo(std::uint32_t id) const {
    // The map's own entries come before its base's, and within a map the earliest added wins:
    // after OnDo(1, 9, a), a later OnDo(5, b) is not reached for 5.
    for (const CommandMap* map = this; map; map = map->base_)
        for (const auto& e : map->dos_)
            if (id >= e.first && id <= e.last) return e.handler;
    return nullptr;
}

StateHandler CommandMap::FindState(std::uint32_t id) const {
    for (const CommandMap* map = this; map; map = map->base_)
        for (const auto& e : map->states_)
            if (id >= e.first && id <= e.last) return e.handler;
    return nullptr;
}

CommandRouter::CommandRouter(std::vector<CommandTarget*> chain) : chain_(std::move(chain)) {}

CommandRouter CommandRouter::ForActiveWindow(bool filtered) {
    // The chain is a snapshot of plain pointers, so its targets must outlive the router; nulls
    // stay in it and are passed over by Names.
    std::vector<CommandTarget*> chain;
    Application* app = Application::Instance();
    MainWindow* main = app ? app->GetMainWindow() : nullptr;
    if (main) {
        if (filtered) chain.push_back(main->CommandFilter());
        if (ChildWindow* child = main->ActiveChild()) {
            chain.push_back(child->ActiveViewTarget());
            chain.push_back(child->DocumentTarget());
            chain.push_back(child);
        }
        chain.push_back(main);
    }
    chain.push_back(app);
    return CommandRouter(std::move(chain));
}

namespace {

bool Names(const CommandTarget* target, std::uint32_t id) {
    const CommandMap* map = target ? target->GetCommandMap() : nullptr;
    return map && (map->FindDo(id) || map->FindState(id));
}

}  // namespace

void CommandRouter::UpdateState(CommandState& state) const {
    const std::uint32_t id = state.Id();
    for (CommandTarget* target : chain_) {
        if (!Names(target, id)) continue;
        // Do and state entries are looked up separately through the base maps, so this handler may
        // come from another map than the do entry.
        if (StateHandler handler = target->GetCommandMap()->FindState(id)) handler(*target, state);
        else state.Enable(true);
        return;
    }
    state.Enable(false);
}

bool CommandRouter::IsEnabled(std::uint32_t id) const {
    // A query starts disabled, so a state handler that does not call Enable leaves the id
    // disabled.
    CommandState query(id, CommandState::Kind::Query);
    UpdateState(query);
    return query.Enabled();
}

bool CommandRouter::Do(std::uint32_t id) const {
    for (CommandTarget* target : chain_) {
        if (!Names(target, id)) continue;
        // A state-only entry takes the request too: its object decides.
        if (DoHandler handler = target->GetCommandMap()->FindDo(id)) handler(*target, id);
        return true;
    }
    return false;
}

bool CommandRouter::DoIfEnabled(std::uint32_t id) const {
    if (!IsEnabled(id)) return false;
    return Do(id);
}

}  // namespace platform
