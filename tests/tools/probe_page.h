// A page read into an engine that draws into a memory surface of a given
// width, with the test font: what `render` and `preview` draw.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/flow_engine.h"
#include "platform/device_context.h"
#include "platform/font.h"
#include "tests/support/test_fonts.h"
#include "platform/surface.h"
#include "toolbox/font_set.h"
#include "toolbox/port.h"

class cHtmlReader;

namespace probe {

class ProbePage {
  public:
    // Reads the file (its path decides plain text or HTML) and lays it out
    // at the width; Result() is the reader's code.
    ProbePage(const std::string& file, std::int32_t width, std::int32_t height);
    ~ProbePage();
    ProbePage(const ProbePage&) = delete;
    ProbePage& operator=(const ProbePage&) = delete;

    bool Ok() const { return surface_ != nullptr && readable_; }
    ResultCode Result() const { return result_; }
    cFlowEngine& Engine() { return *engine_; }
    platform::MemorySurface& Surface() { return *surface_; }
    // The laid-out height of the content.
    std::int32_t ContentHeight() const;
    // Draws the whole view.
    void Draw();

  private:
    platform::ScopedTestFonts testFonts_;
    cFontSetTable fontSets_;
    std::unique_ptr<platform::MemorySurface> surface_;
    std::unique_ptr<platform::DeviceContext> dc_;
    std::unique_ptr<cPort> port_;
    std::unique_ptr<cFlowEngine> engine_;
    cHtmlReader* reader_ = nullptr;
    ResultCode result_ = kNoErr;
    bool readable_ = false;
    std::int32_t width_;
    std::int32_t height_;
};

} // namespace probe
