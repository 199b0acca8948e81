/*
 * Gives the default answers to commands and carries an object's answer from GetCommandState over
 * to the menu item or control that shows it.
 */
#include "app/command_handler.h"

#include <string>

#include "toolbox/pstring.h"

std::int32_t cCommandHandler::GetCommandState(std::uint32_t, bool& enabled, bool& usesCheck,
                                              std::uint16_t& mark, unsigned char* itemText) {
    enabled = false;
    usesCheck = false;
    mark = 0;
    itemText[0] = 0;
    return 0;
}

bool cCommandHandler::DoCommand(std::uint32_t, std::int32_t) { return false; }

void cCommandHandler::OnCommand(std::uint32_t id) { DoCommand(id, 0); }

void cCommandHandler::OnUpdateCommand(platform::CommandState& state) {
    bool enabled = false;
    // Starts true, so an override that leaves it alone still gets its mark shown; the default
    // answer turns it off.
    bool usesCheck = true;
    std::uint16_t mark = 0;
    Str255 text;
    text[0] = 0;
    GetCommandState(state.Id(), enabled, usesCheck, mark, text);
    state.Enable(enabled);
    if (text[0] != 0 && state.IsMenuItem()) {
        std::string item(reinterpret_cast<const char*>(text + 1), text[0]);
        // A context menu shows no accelerator labels.
        if (state.MenuHelpId() != 0) item = item.substr(0, item.find('\t'));
        state.SetText(item);
    }
    if (usesCheck) state.SetCheck(mark != 0 ? 1 : 0);
}
