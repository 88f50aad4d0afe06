// A draw made as the frame before made its draw of the same place is not
// set up again but takes over that one's set-ups: only when everything the
// set-ups follow from is the same.
#include "platform/d3d8.h"
#include "tests/support/DeviceDrawing.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A device with the two textures the frames use, 2 × 2 and 4 × 4 texels.
struct Scene {
    IDirect3DDevice8 dev;
    IDirect3DTexture8* textures[2];

    Scene(UINT width, UINT height) : dev(width, height)
    {
        for (UINT i = 0; i < 2; ++i) {
            const UINT size = 2 << i;
            std::vector<DWORD> texels(size * size);
            for (std::size_t t = 0; t < texels.size(); ++t)
                texels[t] = 0xFF000000u | static_cast<DWORD>(t * 0x1F3D5B);
            textures[i] = MakeTexture(dev, size, size, texels);
        }
    }
    ~Scene()
    {
        for (IDirect3DTexture8* texture : textures)
            texture->Release();
    }
    std::vector<std::uint32_t> Pixels() const
    {
        const std::uint32_t* p = dev.BackBufferPixels();
        return {p, p + dev.BackBufferWidth() * dev.BackBufferHeight()};
    }
};

// Three draws: a flat quad, a textured one and a flat triangle, in the
// pixels of a 16 × 16 back buffer whatever the device's, the world moved by
// `shift` pixels.
struct Frame {
    float shift = 0.0f;
    int texture = 0;
    DWORD filter = D3DTEXF_LINEAR; // linear: the texture's size moves its texels
    DWORD cull = D3DCULL_NONE;
    bool firstQuad = true;

    void Draw(Scene& scene) const
    {
        IDirect3DDevice8& dev = scene.dev;
        auto states = [&](DWORD source) {
            SelectState(dev, source);
            D3DMATRIX m{};
            m._11 = 2.0f / 16.0f;
            m._22 = -2.0f / 16.0f;
            m._33 = m._44 = 1.0f;
            m._41 = -1.0f;
            m._42 = 1.0f;
            dev.SetTransform(D3DTS_PROJECTION, &m);
            m = {};
            m._11 = m._22 = m._33 = m._44 = 1.0f;
            m._41 = shift;
            dev.SetTransform(D3DTS_WORLD, &m);
            dev.SetRenderState(D3DRS_CULLMODE, cull);
            dev.SetTextureStageState(0, D3DTSS_MAGFILTER, filter);
            dev.SetTextureStageState(0, D3DTSS_MINFILTER, filter);
        };
        dev.Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0);
        dev.BeginScene();
        states(D3DTA_DIFFUSE);
        if (firstQuad)
            DrawInScene(dev, Quad(1, 1, 9, 5, 0xFFC04020));
        states(D3DTA_TEXTURE);
        dev.SetTexture(0, scene.textures[texture]);
        DrawInScene(dev, Quad(3.5f, 4.25f, 14.5f, 13.75f));
        dev.SetTexture(0, nullptr);
        states(D3DTA_DIFFUSE);
        DrawInScene(dev, {{12, 2, 0, 0xFF20C040, 0, 0}, {15, 9, 0, 0xFF20C040, 0, 0}, {6, 14, 0, 0xFF20C040, 0, 0}},
                    D3DPT_TRIANGLELIST);
        dev.EndScene();
    }
};

} // namespace

TEST(RepeatedDraw, ADrawIsSetUpAgainWhenAnythingItsSetUpFollowsFromChanged)
{
    const struct {
        const char* change;
        Frame next;
    } cases[] = {
        {"nothing", {}},
        {"the world moved", {.shift = 3.0f}},
        {"a texture of another size", {.texture = 1}},
        {"the filter", {.filter = D3DTEXF_POINT}},
        {"one winding culled", {.cull = D3DCULL_CW}},
        {"the other winding culled", {.cull = D3DCULL_CCW}},
        {"one draw fewer before the others", {.firstQuad = false}},
    };
    for (const auto& c : cases) {
        Scene scene(16, 16);
        Frame{}.Draw(scene);
        c.next.Draw(scene);
        Scene alone(16, 16);
        c.next.Draw(alone);
        EXPECT_EQ(scene.Pixels(), alone.Pixels()) << "changed: " << c.change;
    }
    // The same draws into a back buffer of another size, which the
    // viewport follows.
    Scene scene(16, 16);
    Frame{}.Draw(scene);
    ASSERT_EQ(scene.dev.Reset(24, 12), S_OK);
    Frame{}.Draw(scene);
    Scene alone(24, 12);
    Frame{}.Draw(alone);
    EXPECT_EQ(scene.Pixels(), alone.Pixels()) << "changed: the back buffer's size";
}
