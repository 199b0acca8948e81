// engine-harness [FILE]: one engine in a resizable window, filled with the
// bytes of FILE as plain text (line ends become paragraph marks). Type,
// click, drag, double and triple click, use the arrow keys and the wheel.
#include <QApplication>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/engine_globals.h"
#include "engine/engine_host.h"
#include "engine/flow_view.h"
#include "toolbox/font_set.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (IsFailure(InitFlowEngine(nullptr))) {
        std::fprintf(stderr, "engine-harness: the engine did not start\n");
        return 1;
    }
    static_cast<void>(gFontSetTable->Add(new cFontSet(kDefaultFaceId)));
    int status = 0;
    {
        cEngineHost host(640, 480);
        if (argc > 1) {
            std::ifstream in(argv[1], std::ios::binary);
            if (!in) {
                std::fprintf(stderr, "engine-harness: cannot read %s\n", argv[1]);
                TermFlowEngine();
                return 1;
            }
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::string bytes;
            for (std::size_t i = 0; i < text.size(); ++i) {
                if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
                bytes += (text[i] == '\n' || text[i] == '\r') ? '\x18' : text[i];
            }
            cDataRef ref;
            ref.SetBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
            static_cast<void>(host.Engine().Replace(cTextRange(0, 0), cInsertSpec(ref, nullptr, nullptr)));
            host.Engine().SetSelection(cTextRange(0, 0));
        }
        host.Window().SetResizable(true);
        host.Window().Show();
        status = app.exec();
    }
    TermFlowEngine();
    return status;
}
