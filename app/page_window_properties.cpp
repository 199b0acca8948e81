// The page window's property commands, answered by its view.
#include "app/html_doc.h"
#include "views/text_view.h"

namespace {

constexpr std::uint32_t kPropertiesCommands[] = {25798, 25802, 25803, 25817, 25874};

}  // namespace

void AddPagePropertiesCommands(platform::CommandMap& map) {
    for (std::uint32_t id : kPropertiesCommands) {
        map.OnDo(id, [](platform::CommandTarget& target, std::uint32_t command) {
            if (cTextView* view = static_cast<cPageWindow&>(target).View())
                static_cast<void>(view->DoPropertiesCommand(command));  // every id here is its own
        });
        map.OnState(id, [](platform::CommandTarget& target, platform::CommandState& state) {
            cTextView* view = static_cast<cPageWindow&>(target).View();
            state.Enable(view && view->PropertiesCommandEnabled(state.Id()));
        });
    }
}
