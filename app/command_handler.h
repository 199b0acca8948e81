// cCommandHandler: how the application, documents, frames and views answer
// commands. Each answers the ids it knows in its overrides and passes the
// others to its base class; the defaults disable and do nothing.
// OnCommand and OnUpdateCommand are the bridges the command maps bind to.
#pragma once
#include <cstdint>

#include "platform/commands.h"

class cCommandHandler {
public:
    virtual ~cCommandHandler() = default;

    // `itemText` (length-prefixed, 256 bytes) stays empty to keep the menu's
    // own text. Returns 0.
    virtual std::int32_t GetCommandState(std::uint32_t id, bool& enabled, bool& usesCheck,
                                         std::uint16_t& mark, unsigned char* itemText);
    // True when the object handled the id.
    virtual bool DoCommand(std::uint32_t id, std::int32_t parameter);

    void OnCommand(std::uint32_t id);
    void OnUpdateCommand(platform::CommandState& state);

    // Binds an id range of a map to the bridges of class T (a command
    // target carrying cCommandHandler).
    template <class T>
    static void Bridge(platform::CommandMap& map, std::uint32_t first, std::uint32_t last) {
        map.OnDo(first, last, [](platform::CommandTarget& target, std::uint32_t id) {
            static_cast<cCommandHandler&>(static_cast<T&>(target)).OnCommand(id);
        });
        map.OnState(first, last, [](platform::CommandTarget& target, platform::CommandState& state) {
            static_cast<cCommandHandler&>(static_cast<T&>(target)).OnUpdateCommand(state);
        });
    }
};
