#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace ZvTest
{
// A fixture for tests that need an OpenGL context: one hidden 4.5 compatibility
// window per process, made current before each test. Each test starts with
// framebuffer 0 bound, a clean error queue and the tests, masks and blending of a
// fresh context, and fails if it leaves GL errors.
class GLTest : public ::testing::Test
{
public:
    static constexpr int kWindowSize = 128;

protected:
    void SetUp() override;
    void TearDown() override;
    // The states a fresh context starts with, for those the engine's passes switch.
    static void ResetDrawState();

    // RGBA bytes of the bound read framebuffer's rectangle, bottom row first.
    static std::vector<uint8_t> ReadPixels(int x, int y, int width, int height);
    static uint32_t ReadPixel(int x, int y);
};

// 0xAABBGGRR of the colour, as ReadPixel returns it.
constexpr uint32_t Rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
{
    return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16) | (uint32_t(a) << 24);
}
} // namespace ZvTest
