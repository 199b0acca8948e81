// Entry point of every test program: a widget application on Qt's offscreen
// platform, so that fonts and images behave as in the program. The
// sanitizer settings live here too, so that a test program run by hand
// behaves as it does under CTest.
#include <QApplication>

#include <cstdlib>

#include <gtest/gtest.h>

extern "C" {
const char* __asan_default_options() { return "detect_leaks=1"; }
// Leaks that belong to system libraries (fontconfig and the like), never ours.
const char* __lsan_default_options() { return "suppressions=" QUILLET_LSAN_SUPPRESSIONS ":print_suppressions=0"; }
const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QUILLET_TEST_DATA")) qputenv("QUILLET_TEST_DATA", QUILLET_TEST_DATA_DIR);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
