// Dialog templates built offscreen: the dump of a template's items and its
// rendering, for review.
#include <QApplication>
#include <iostream>

#include "platform/dialog.h"
#include "probe.h"
#include "resources/dialogs/dialog_template.h"
#include "tests/tools/dialog_dump.h"

namespace probe {
namespace {

// Looks up a dialog template by number, builds the dialog with a listener that ignores every
// notice, saves its picture and then prints its items. The picture comes first, so a failed write
// prints no items. A missing template or a failed write gives status 1.
class Silent final : public platform::DialogListener {
    void OnDialogInit(platform::Dialog&) override {}
    void OnDialogNotice(platform::Dialog&, std::int32_t, int) override {}
    void OnDialogHelp(platform::Dialog&) override {}
};

int DialogCommand(const Args& args) {
    long long id = 0;
    if (args.size() != 2 || !ParseInt(args[0], &id)) return Usage("dialog ID OUT.png");
    const DialogTemplate* source = FindDialogTemplate(static_cast<std::uint32_t>(id));
    if (!source) {
        std::fprintf(stderr, "quillet-probe: no dialog template %lld\n", id);
        return 1;
    }
    Silent listener;
    platform::Dialog dialog(*source, listener);
    if (!dialog.RenderPng(args[1])) {
        std::fprintf(stderr, "quillet-probe: cannot write %s\n", args[1].c_str());
        return 1;
    }
    // Item text passes through Escaped, so a line break inside a label cannot split its line in
    // the dump.
    for (const std::string& line :
         dialogdump::Lines(dialog, [](const std::string& t) { return Escaped(t.data(), t.size()); }))
        std::cout << line << '\n';
    return 0;
}

const Registrar kRegistrar{
    {"dialog", "dialog ID OUT.png", "renders a dialog template offscreen and dumps its items", DialogCommand},
};

}  // namespace
}  // namespace probe
