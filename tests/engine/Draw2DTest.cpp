#include "engine/graphics/Device.h"
#include "engine/graphics/Draw2D.h"
#include "engine/graphics/MatrixOps.h"
#include "engine/graphics/RenderStateCache.h"
#include "engine/services/Angle.h"

#include <gtest/gtest.h>

namespace {

// Where a scene point lands in back-buffer pixels, measured from the centre
// with y up, under the device's current world transform.
struct Offset {
    float x, y;
};
Offset WorldToPixels(IDirect3DDevice8& device, float x, float y)
{
    D3DMATRIX world;
    device.GetTransform(D3DTS_WORLD, &world);
    return {x * world._11 + y * world._21 + world._41, x * world._12 + y * world._22 + world._42};
}

class Draw2D : public testing::Test {
protected:
    void Use(UINT width, UINT height)
    {
        device = std::make_unique<IDirect3DDevice8>(width, height);
        SetD3DDevice(device.get());
    }
    void TearDown() override { SetD3DDevice(nullptr); }
    IDirect3DTexture8* NewTexture(UINT side)
    {
        IDirect3DTexture8* texture = nullptr;
        device->CreateTexture(side, side, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture);
        return texture;
    }

    std::unique_ptr<IDirect3DDevice8> device;
};

TEST_F(Draw2D, ScreenUnitsSpanTheBackBuffer)
{
    Use(800, 600);
    BeginDraw2D();
    EXPECT_EQ(screenWidth, 800u);
    EXPECT_EQ(screenHeight, 600u);
    const Offset corner = WorldToPixels(*device, 0.5f, 0.5f);
    EXPECT_FLOAT_EQ(corner.x, 400.0f);
    EXPECT_FLOAT_EQ(corner.y, 300.0f);

    D3DXMATRIX moved;
    D3DXMatrixTranslation(&moved, -0.45f, 0.4f, 0.0f);
    SetWorldTransform(moved);
    const Offset origin = WorldToPixels(*device, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(origin.x, -360.0f);
    EXPECT_FLOAT_EQ(origin.y, 240.0f);
    EndDraw2D();
}

TEST_F(Draw2D, ARotatedQuadKeepsItsShapeInPixels)
{
    Use(1024, 768);
    BeginDraw2D();
    D3DXMATRIX turn;
    D3DXMatrixRotationYawPitchRoll(&turn, 0.0f, 0.0f, 1.5707964f);
    SetWorldTransform(turn);
    // The quad's local x edge (0.1 wide) now points up, its y edge sideways.
    const Offset alongX = WorldToPixels(*device, 0.1f, 0.0f);
    const Offset alongY = WorldToPixels(*device, 0.0f, 0.1f);
    EXPECT_NEAR(alongX.x, 0.0f, 1e-3f);
    EXPECT_NEAR(alongX.y, 102.4f, 1e-3f);
    EXPECT_NEAR(alongY.x, -76.8f, 1e-3f);
    EXPECT_NEAR(alongY.y, 0.0f, 1e-3f);
    EndDraw2D();
}

TEST_F(Draw2D, LeavingTheModePutsBackEveryStateAndTexture)
{
    Use(8, 8);
    IDirect3DTexture8* a = NewTexture(8);
    IDirect3DTexture8* b = NewTexture(8);
    BindTextureCached(0, a);
    BindTextureCached(1, b);
    SetRenderStateCached(D3DRS_CULLMODE, D3DCULL_CW);
    SetRenderStateCached(D3DRS_ZWRITEENABLE, TRUE);
    const DWORD before[] = {renderStateCache[D3DRS_ZWRITEENABLE], renderStateCache[D3DRS_ZFUNC],
                            renderStateCache[D3DRS_CULLMODE], renderStateCache[D3DRS_LIGHTING],
                            renderStateCache[D3DRS_FILLMODE], textureStageCache[0][D3DTSS_ALPHAOP],
                            textureStageCache[0][D3DTSS_ALPHAARG2], textureStageCache[0][D3DTSS_ALPHAARG1]};

    BeginDraw2D();
    EXPECT_EQ(boundTextureCache[0], nullptr);
    EXPECT_EQ(renderStateCache[D3DRS_CULLMODE], static_cast<DWORD>(D3DCULL_NONE));
    EXPECT_EQ(textureStageCache[0][D3DTSS_ALPHAOP], static_cast<DWORD>(D3DTOP_MODULATE));
    EndDraw2D();

    const DWORD after[] = {renderStateCache[D3DRS_ZWRITEENABLE], renderStateCache[D3DRS_ZFUNC],
                           renderStateCache[D3DRS_CULLMODE], renderStateCache[D3DRS_LIGHTING],
                           renderStateCache[D3DRS_FILLMODE], textureStageCache[0][D3DTSS_ALPHAOP],
                           textureStageCache[0][D3DTSS_ALPHAARG2], textureStageCache[0][D3DTSS_ALPHAARG1]};
    for (std::size_t i = 0; i < std::size(before); ++i)
        EXPECT_EQ(after[i], before[i]) << i;
    DWORD deviceCull = 0;
    device->GetRenderState(D3DRS_CULLMODE, &deviceCull);
    EXPECT_EQ(deviceCull, static_cast<DWORD>(D3DCULL_CW));
    IDirect3DTexture8* bound = nullptr;
    device->GetTexture(0, &bound);
    EXPECT_EQ(bound, a);
    device->GetTexture(1, &bound);
    EXPECT_EQ(bound, b);
    BindTextureCached(0, nullptr);
    BindTextureCached(1, nullptr);
    a->Release();
    b->Release();
}

TEST_F(Draw2D, OnlyTheThreeBlendModesChangeBlending)
{
    Use(8, 8);
    struct Case {
        int mode;
        DWORD enable, source, destination;
    };
    const Case cases[] = {
        {BLEND_ALPHA, TRUE, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
        {BLEND_ADDITIVE, TRUE, D3DBLEND_ONE, D3DBLEND_ONE},
        {BLEND_OPAQUE, FALSE, D3DBLEND_ONE, D3DBLEND_ONE}, // opaque leaves the factors
        {3, FALSE, D3DBLEND_ONE, D3DBLEND_ONE}, // unknown modes change nothing
        {-1, FALSE, D3DBLEND_ONE, D3DBLEND_ONE},
    };
    for (const Case& c : cases) {
        ApplyBlendMode(c.mode);
        EXPECT_EQ(renderStateCache[D3DRS_ALPHABLENDENABLE], c.enable) << c.mode;
        EXPECT_EQ(renderStateCache[D3DRS_SRCBLEND], c.source) << c.mode;
        EXPECT_EQ(renderStateCache[D3DRS_DESTBLEND], c.destination) << c.mode;
        DWORD onDevice = 0;
        device->GetRenderState(D3DRS_ALPHABLENDENABLE, &onDevice);
        EXPECT_EQ(onDevice, c.enable) << c.mode;
    }
}

TEST_F(Draw2D, ABlendModeScopePutsTheBlendStatesBackOnTheDevice)
{
    Use(8, 8);
    SetRenderStateCached(D3DRS_ALPHABLENDENABLE, TRUE);
    SetRenderStateCached(D3DRS_SRCBLEND, D3DBLEND_ZERO);
    SetRenderStateCached(D3DRS_DESTBLEND, D3DBLEND_SRCCOLOR);
    {
        const CBlendModeScope scope(BLEND_ADDITIVE);
        EXPECT_EQ(renderStateCache[D3DRS_SRCBLEND], static_cast<DWORD>(D3DBLEND_ONE));
        EXPECT_EQ(renderStateCache[D3DRS_DESTBLEND], static_cast<DWORD>(D3DBLEND_ONE));
    }
    const struct {
        D3DRENDERSTATETYPE state;
        DWORD value;
    } restored[] = {{D3DRS_ALPHABLENDENABLE, TRUE}, {D3DRS_SRCBLEND, D3DBLEND_ZERO}, {D3DRS_DESTBLEND, D3DBLEND_SRCCOLOR}};
    for (const auto& r : restored) {
        DWORD onDevice = 0;
        device->GetRenderState(r.state, &onDevice);
        EXPECT_EQ(onDevice, r.value) << r.state;
        EXPECT_EQ(renderStateCache[r.state], r.value) << r.state;
    }
}

// The device holds a reference to a bound texture; the cache holds a plain
// pointer that may outlive the texture (the frame unbinds stage 0 on the
// device directly). Such a stale entry is only ever compared: rebinding it,
// or binding another texture over it, never touches the freed memory (the
// sanitizer build would stop here if it did).
TEST_F(Draw2D, TheBindingCacheNeverTouchesATextureFreedSince)
{
    Use(8, 8);
    IDirect3DTexture8* released = NewTexture(2);
    IDirect3DTexture8* other = NewTexture(2);
    BindTextureCached(0, released);
    EXPECT_EQ(released->Release(), 1u) << "the device keeps the bound texture alive";
    BindTextureCached(0, released);
    device->SetTexture(0, nullptr); // frees it; the cache still names it
    EXPECT_EQ(boundTextureCache[0], released);
    BindTextureCached(0, released);
    BindTextureCached(0, other);
    IDirect3DTexture8* bound = nullptr;
    device->GetTexture(0, &bound);
    EXPECT_EQ(bound, other);
    BindTextureCached(0, nullptr);
    EXPECT_EQ(other->Release(), 0u);
}

#if defined(SWIMLAB_ASSERTIONS)
TEST_F(Draw2D, AStagePastTheCacheStopsTheCheckedBuild)
{
    Use(8, 8);
    EXPECT_DEATH(BindTextureCached(D3D_TEXTURE_STAGE_COUNT, nullptr), "assertion failed");
    EXPECT_DEATH(SetTextureStageStateCached(0, static_cast<D3DTEXTURESTAGESTATETYPE>(D3D_TEXTURE_STAGE_STATE_COUNT), 0),
                 "assertion failed");
}
#endif

TEST(MatrixOps, ScalingKeepsOrConvertsTheTranslation)
{
    D3DXMATRIX m;
    D3DXMatrixRotationYawPitchRoll(&m, 0.0f, 0.0f, 0.5f);
    m._41 = 0.25f;
    m._42 = -0.5f;
    D3DXMATRIX axes = m;
    ScaleMatrixAxes(&axes, 2.0f, 3.0f, 4.0f);
    EXPECT_EQ(axes._11, m._11 * 2.0f);
    EXPECT_EQ(axes._21, m._21 * 3.0f);
    EXPECT_EQ(axes._41, 0.25f);
    D3DXMATRIX rows = m;
    ScaleMatrixRowsAndTranslation(&rows, 2.0f, 3.0f, 4.0f);
    EXPECT_EQ(rows._12, m._12 * 2.0f);
    EXPECT_EQ(rows._41, 0.5f);
    EXPECT_EQ(rows._42, -1.5f);

    D3DXMATRIX s = m;
    SetUniformScale2D(&s, 0.5f);
    EXPECT_EQ(s._11, 0.5f);
    EXPECT_EQ(s._12, 0.0f);
    EXPECT_EQ(s._21, 0.0f);
    EXPECT_EQ(s._22, 0.5f);
    EXPECT_EQ(s._33, m._33);
    EXPECT_EQ(s._41, 0.25f);
}

TEST(MatrixOps, RotationKeepsThePositionAndComposeScalesBeforeItTranslates)
{
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    m._41 = 0.1f;
    m._42 = 0.2f;
    SetRotationKeepTranslation(&m, 0.0f, 0.0f, PI / 2.0f);
    EXPECT_EQ(m._41, 0.1f);
    EXPECT_EQ(m._42, 0.2f);
    EXPECT_NEAR(m._12, 1.0f, 1e-7f); // x axis turned onto y
    EXPECT_NEAR(m._21, -1.0f, 1e-7f);

    const D3DXQUATERNION none = {0.0f, 0.0f, 0.0f, 1.0f};
    const D3DXVECTOR3 t = {{-80.0f, 30.0f, 0.0f}};
    const D3DXVECTOR3 s = {{2.0f, 2.0f, 1.0f}};
    D3DXMATRIX view;
    ComposeTransform(&view, &none, &t, &s);
    // A point at (10, 10) scales to (20, 20), then moves to (-60, 50).
    EXPECT_EQ(10.0f * view._11 + 10.0f * view._21 + view._41, -60.0f);
    EXPECT_EQ(10.0f * view._12 + 10.0f * view._22 + view._42, 50.0f);
}

} // namespace
