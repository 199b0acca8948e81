// Test fixture: a port drawing into a white memory surface, with the
// graphics globals made for the test and freed after it.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "platform/device_context.h"
#include "platform/surface.h"
#include "toolbox/graphics.h"
#include "toolbox/port.h"

struct MemoryPort {
    MemoryPort(int width, int height)
        : surface(platform::MemorySurface::Create(width, height)), dc(surface.get()) {
        port.AttachDC(&dc, width, height);
        port.Lock();
    }
    ~MemoryPort() { port.Unlock(); }
    std::uint32_t Pixel(int x, int y) const { return surface->PixelRgb(x, y); }

    std::unique_ptr<platform::MemorySurface> surface;
    platform::DeviceContext dc;
    cPort port;
};

class GraphicsTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(InitGraphics()); }
    void TearDown() override {
        TermGraphics();
        FreeTempRegionPool();
    }
};
