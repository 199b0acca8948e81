// The program: one application object for the whole run.
#include "app/application.h"

int main(int argc, char** argv) {
    cHtmlApp app(argc, argv);
    return app.Run();
}
