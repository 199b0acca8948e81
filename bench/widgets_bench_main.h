// The main of the benchmark programs that draw through the engine in Qt
// widgets: offscreen unless told otherwise, the engine started with its
// default font set around the run.
#pragma once
#include <benchmark/benchmark.h>

#include <QApplication>

#include "engine/engine_globals.h"
#include "toolbox/font_set.h"

inline int RunWidgetBenchmarks(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (IsFailure(InitFlowEngine(nullptr))) return 1;
    static_cast<void>(gFontSetTable->Add(new cFontSet(kDefaultFaceId)));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    TermFlowEngine();
    return 0;
}
