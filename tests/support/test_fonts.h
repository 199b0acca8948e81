// Test equipment: while a ScopedTestFonts lives, every face resolves to the
// test font, whose metrics are the same on every machine.
#pragma once
#include "platform/font.h"

namespace platform {

class ScopedTestFonts {
  public:
    ScopedTestFonts() : previous_(EveryFaceIsTestFont()) { SetEveryFaceTestFont(true); }
    ~ScopedTestFonts() { SetEveryFaceTestFont(previous_); }
    ScopedTestFonts(const ScopedTestFonts&) = delete;
    ScopedTestFonts& operator=(const ScopedTestFonts&) = delete;

  private:
    bool previous_;
};

} // namespace platform
