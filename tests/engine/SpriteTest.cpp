#include "engine/graphics/BitmapManager.h"
#include "engine/graphics/Device.h"
#include "engine/graphics/Draw2D.h"
#include "engine/graphics/RenderStateCache.h"
#include "engine/graphics/Sprite.h"
#include "platform/d3dx8.h"
#include "tests/support/TargaFixture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// A device of the given size with the application's cache set-up and a
// bitmap manager, in a data folder of the test's own.
class Sprite : public testing::Test {
protected:
    void Start(UINT width, UINT height)
    {
        dir.Enter();
        device = std::make_unique<IDirect3DDevice8>(width, height);
        SetD3DDevice(device.get());
        SetTextureReferenceSize(800, 600);
        manager = std::make_unique<CBitmapResourceAddManager>(BITMAP_MANAGER_CAPACITY);
    }
    void SetUp() override { Start(800, 600); }
    void TearDown() override
    {
        manager.reset();
        SetD3DDevice(nullptr);
        device.reset();
    }

    // Clears to background, draws the sprite once in the 2D mode with the
    // identity world transform.
    void DrawOnce(CSprite& sprite, D3DCOLOR background)
    {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, background, 1.0f, 0);
        device->BeginScene();
        BeginDraw2D();
        SetWorldTransform(IdentityMatrix());
        sprite.Draw();
        EndDraw2D();
        device->EndScene();
    }

    DWORD BackPixel(UINT x, UINT y) const { return device->BackBufferPixels()[y * device->BackBufferWidth() + x]; }

    const TexturedVertex* Vertices(const CSprite& sprite) const
    {
        return reinterpret_cast<const TexturedVertex*>(sprite.vertexBuffer->Data());
    }

    TempFolder dir;
    std::unique_ptr<IDirect3DDevice8> device;
    std::unique_ptr<CBitmapResourceAddManager> manager;
};

struct Coverage {
    int count = 0;
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

Coverage CoverageOf(const IDirect3DDevice8& device, DWORD background)
{
    Coverage c;
    for (UINT y = 0; y < device.BackBufferHeight(); ++y)
        for (UINT x = 0; x < device.BackBufferWidth(); ++x)
            if ((device.BackBufferPixels()[y * device.BackBufferWidth() + x] & 0xFFFFFF) != (background & 0xFFFFFF)) {
                c.count += 1;
                c.left = std::min(c.left, static_cast<int>(x));
                c.right = std::max(c.right, static_cast<int>(x));
                c.top = std::min(c.top, static_cast<int>(y));
                c.bottom = std::max(c.bottom, static_cast<int>(y));
            }
    return c;
}

int Channel(DWORD colour, int shift)
{
    return static_cast<int>((colour >> shift) & 0xFF);
}

} // namespace

TEST_F(Sprite, ConstructionTakesTheImageLessOneTexel)
{
    dir.Write("Cell.TGA", targa::Solid(80, 60, 0xFFFFFFFF));
    CSprite sprite("Cell");
    ASSERT_EQ(sprite.texture, manager->Find("Cell"));
    EXPECT_EQ(sprite.ownedTexture, sprite.texture);
    EXPECT_EQ(sprite.baseWidth, sprite.texture->normWidth - refWidthInv);
    EXPECT_EQ(sprite.baseHeight, sprite.texture->normHeight - refHeightInv);
    const SpriteTexCoord upright[4] = {{1, 0}, {1, 1}, {0, 0}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(sprite.uv[i].u, upright[i].u);
        EXPECT_EQ(sprite.uv[i].v, upright[i].v);
        EXPECT_EQ(sprite.colour[i], 0xFFFFFFFFu);
    }
    EXPECT_EQ(sprite.scaleX, 1.0f);
    EXPECT_EQ(sprite.blendMode, 0);
    ASSERT_NE(sprite.vertexBuffer, nullptr);
    D3DVERTEXBUFFER_DESC desc{};
    sprite.vertexBuffer->GetDesc(&desc);
    EXPECT_EQ(desc.Size, 96u);
    EXPECT_EQ(desc.FVF, 0x142u);
    EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);

    // The cell background tile: SetSize(0.1, 0.1) on an 80 × 60 image is scale 1.
    sprite.SetSize(0.1f, 0.1f);
    EXPECT_FLOAT_EQ(sprite.scaleX, 1.0f);
    EXPECT_FLOAT_EQ(sprite.scaleY, 1.0f);

    CSprite plain;
    EXPECT_EQ(plain.texture, manager->placeholder);
    EXPECT_EQ(plain.ownedTexture, nullptr);
    sprite.AttachTexture(manager->placeholder, false);
    EXPECT_EQ(sprite.baseWidth, sprite.ownedTexture->normWidth - refWidthInv) << "no resize asked";
}

TEST_F(Sprite, SetCornerAlphaReplacesOnlyThatAlphaByte)
{
    CSprite sprite;
    sprite.colour[2] = 0x11223344;
    sprite.SetCornerAlpha(1, 150);
    sprite.SetCornerAlpha(2, 0);
    sprite.SetCornerAlpha(4, 0);
    sprite.SetCornerAlpha(-1, 0);
    EXPECT_EQ(sprite.colour[0], 0xFFFFFFFFu);
    EXPECT_EQ(sprite.colour[1], 0x96FFFFFFu);
    EXPECT_EQ(sprite.colour[2], 0x00223344u);
    EXPECT_EQ(sprite.colour[3], 0xFFFFFFFFu);
}

TEST_F(Sprite, DrawWritesTheRectangleInVertexOrder)
{
    CSprite sprite;
    sprite.baseWidth = 0.1f;
    sprite.baseHeight = 0.05f;
    sprite.posX = 0.3f;
    sprite.posY = -0.1f;
    sprite.pivotX = 0.1f;
    sprite.scaleX = 2.0f;
    sprite.scaleY = 2.0f;
    sprite.colour[3] = 0x80102030;
    DrawOnce(sprite, 0);
    const TexturedVertex* v = Vertices(sprite);
    // The pivot, scaled, puts the centre 0.2 to the left of the position.
    const float centre = 0.3f - 0.1f * 2.0f;
    const float expected[4][2] = {{centre + 0.1f, -0.1f + 0.05f},
                                  {centre + 0.1f, -0.1f - 0.05f},
                                  {centre - 0.1f, -0.1f + 0.05f},
                                  {centre - 0.1f, -0.1f - 0.05f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i].y, expected[i][1]) << i;
        EXPECT_EQ(v[i].z, 0.5f);
        EXPECT_EQ(v[i].diffuse, sprite.colour[i]);
        EXPECT_EQ(v[i].u, sprite.uv[i].u);
        EXPECT_EQ(v[i].v, sprite.uv[i].v);
    }

    // A negative scale mirrors: left and right swap.
    sprite.scaleX = -1.0f;
    sprite.pivotX = 0.0f;
    DrawOnce(sprite, 0);
    EXPECT_FLOAT_EQ(Vertices(sprite)[0].x, 0.3f - 0.05f);
    EXPECT_FLOAT_EQ(Vertices(sprite)[2].x, 0.3f + 0.05f);
}

TEST_F(Sprite, DrawRestoresTheBlendStatesAndBindsThroughTheCache)
{
    dir.Write("Goal.TGA", targa::Solid(4, 4, 0xFFFFFFFF));
    CSprite sprite("Goal");
    SetRenderStateCached(D3DRS_ALPHABLENDENABLE, TRUE);
    SetRenderStateCached(D3DRS_SRCBLEND, D3DBLEND_SRCCOLOR);
    SetRenderStateCached(D3DRS_DESTBLEND, D3DBLEND_INVSRCCOLOR);
    for (int mode : {0, 1, 2, 3, -1}) {
        sprite.blendMode = mode;
        DrawOnce(sprite, 0);
        const struct {
            D3DRENDERSTATETYPE state;
            DWORD value;
        } kept[] = {{D3DRS_ALPHABLENDENABLE, TRUE},
                    {D3DRS_SRCBLEND, D3DBLEND_SRCCOLOR},
                    {D3DRS_DESTBLEND, D3DBLEND_INVSRCCOLOR}};
        for (const auto& k : kept) {
            DWORD onDevice = 0;
            device->GetRenderState(k.state, &onDevice);
            EXPECT_EQ(onDevice, k.value) << "mode " << mode << " state " << k.state;
            EXPECT_EQ(renderStateCache[k.state], k.value) << "mode " << mode << " state " << k.state;
        }
    }

    // Outside the 2D mode the texture stays bound on stage 0.
    device->BeginScene();
    sprite.Draw();
    device->EndScene();
    IDirect3DTexture8* bound = nullptr;
    device->GetTexture(0, &bound);
    EXPECT_EQ(bound, sprite.texture->d3dTexture);
    EXPECT_EQ(boundTextureCache[0], sprite.texture->d3dTexture);

    // A texture without a device texture binds none.
    sprite.texture->ReleaseDeviceTexture();
    device->BeginScene();
    sprite.Draw();
    device->EndScene();
    device->GetTexture(0, &bound);
    EXPECT_EQ(bound, nullptr);
    EXPECT_EQ(boundTextureCache[0], nullptr);
}

TEST_F(Sprite, NothingIsDrawnWithoutATextureOrABuffer)
{
    CSprite sprite;
    sprite.baseWidth = sprite.baseHeight = 1.5f;
    sprite.vertexBuffer->Release();
    sprite.vertexBuffer = nullptr;
    DrawOnce(sprite, 0xFF000000);
    EXPECT_EQ(CoverageOf(*device, 0xFF000000).count, 0);
    EXPECT_EQ(renderStateCache[D3DRS_ALPHABLENDENABLE], static_cast<DWORD>(FALSE));

    CSprite untextured;
    untextured.texture = nullptr;
    untextured.baseWidth = untextured.baseHeight = 1.5f;
    DrawOnce(untextured, 0xFF000000);
    EXPECT_EQ(CoverageOf(*device, 0xFF000000).count, 0);
}

TEST_F(Sprite, AtTheReferenceSizeASpriteCoversItsImageLessOnePixel)
{
    const struct {
        int width, height;
    } images[] = {{16, 16}, {10, 8}, {3, 2}};
    for (const auto& image : images) {
        const std::string name = "Image" + std::to_string(image.width) + "x" + std::to_string(image.height);
        dir.Write(name + ".TGA", targa::Solid(image.width, image.height, 0xFFFFFFFF));
        CSprite sprite(name.c_str());
        ASSERT_EQ(sprite.texture->width, image.width);
        DrawOnce(sprite, 0xFF000000);
        const Coverage c = CoverageOf(*device, 0xFF000000);
        EXPECT_EQ(c.count, (image.width - 1) * (image.height - 1)) << name;
        EXPECT_EQ(c.right - c.left + 1, image.width - 1) << name;
        EXPECT_EQ(c.bottom - c.top + 1, image.height - 1) << name;
        // Centred: as many columns left of the centre as right of it, give or take one.
        EXPECT_LE(std::abs((400 - c.left) - (c.right + 1 - 400)), 1) << name;
        EXPECT_LE(std::abs((300 - c.top) - (c.bottom + 1 - 300)), 1) << name;
    }
}

TEST_F(Sprite, SpritesStillDrawAfterADeviceReset)
{
    dir.Write("Leg.TGA", targa::Solid(10, 8, 0xFFFFFFFF));
    CSprite sprite("Leg");
    DrawOnce(sprite, 0xFF000000);
    const int before = CoverageOf(*device, 0xFF000000).count;
    ASSERT_EQ(before, 9 * 7);
    ASSERT_EQ(device->Reset(800, 600), S_OK);
    DrawOnce(sprite, 0xFF000000);
    EXPECT_EQ(CoverageOf(*device, 0xFF000000).count, before);
}

// On a tiny back buffer a sprite stretched past the edges covers every pixel.
class SpriteBlend : public Sprite {
protected:
    void SetUp() override { Start(4, 4); }
};

TEST_F(SpriteBlend, TheThreeBlendModes)
{
    constexpr D3DCOLOR background = 0xFF204080;
    dir.Write("Half.TGA", targa::Solid(2, 2, 0x80FF4020)); // alpha 128
    CSprite sprite("Half");
    sprite.baseWidth = sprite.baseHeight = 1.5f;

    const struct {
        int mode;
        int cornerAlpha;
        int red, green, blue;
    } cases[] = {
        {0, 255, 0xFF, 0x40, 0x20},
        // 128 / 255 of the image over the background.
        {1, 255, (0xFF * 128 + 0x20 * 127) / 255, (0x40 * 128 + 0x40 * 127) / 255, (0x20 * 128 + 0x80 * 127) / 255},
        // The corner alpha multiplies the texture alpha: 0 shows only the background.
        {1, 0, 0x20, 0x40, 0x80},
        {2, 255, 0xFF, 0x80, 0xA0},
        {2, 0, 0xFF, 0x80, 0xA0},
    };
    for (const auto& c : cases) {
        sprite.blendMode = c.mode;
        for (int corner = 0; corner < 4; ++corner)
            sprite.SetCornerAlpha(corner, c.cornerAlpha);
        DrawOnce(sprite, background);
        for (UINT y = 0; y < 4; ++y)
            for (UINT x = 0; x < 4; ++x) {
                const DWORD pixel = BackPixel(x, y);
                EXPECT_NEAR(Channel(pixel, 16), c.red, 1) << "mode " << c.mode << " at " << x << ", " << y;
                EXPECT_NEAR(Channel(pixel, 8), c.green, 1) << "mode " << c.mode << " at " << x << ", " << y;
                EXPECT_NEAR(Channel(pixel, 0), c.blue, 1) << "mode " << c.mode << " at " << x << ", " << y;
            }
    }
}
