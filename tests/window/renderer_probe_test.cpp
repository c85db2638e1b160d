// Which renderers only emulate a graphics card: there the window scales on the CPU itself.
#include <gtest/gtest.h>

#include "platform/sdl/video_start.h"

namespace rvx {
namespace {

TEST(RendererProbe, EmulatedGraphicsCardsTakeTheSoftwarePath) {
    struct Case {
        RendererProbe probe;
        bool software;
    };
    const Case cases[] = {
        {{"opengl", "llvmpipe (LLVM 15.0.6, 256 bits)"}, true},
        {{"opengles2", "softpipe"}, true},
        {{"opengl", "Software Rasterizer"}, true},
        {{"opengl", "Mesa DRI swrast"}, true},
        {{"opengles2", "ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero)), SwiftShader driver)"}, true},
        {{"direct3d", ""}, false},  // names no GL renderer: taken for a card
        {{"software", ""}, true},   // SDL's own software renderer
        {{"", ""}, true},           // no renderer could be made at all
        {{"opengl", "AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)"}, false},
        {{"opengl", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)"}, false},
        {{"opengl", "NVIDIA GeForce GTX 1060/PCIe/SSE2"}, false},
        {{"opengl", "virgl (LLVMPIPE (LLVM 15.0.6, 256 bits))"}, true},  // a VM's card over a host emulating one
    };
    for (const Case& c : cases) {
        EXPECT_EQ(drawsInSoftware(c.probe), c.software) << c.probe.sdlName << " / " << c.probe.glRenderer;
    }
}

}  // namespace
}  // namespace rvx
