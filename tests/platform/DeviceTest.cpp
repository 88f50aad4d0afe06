// The stand-alone device as an API: its default states, back buffer, locks,
// resets, references and the checks before it draws.
#include "tests/support/DeviceDrawing.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Device, StartsInTheDocumentedDefaultStates)
{
    IDirect3DDevice8 dev(8, 8);
    const struct {
        D3DRENDERSTATETYPE state;
        DWORD value;
    } renderStates[] = {
        {D3DRS_ALPHABLENDENABLE, FALSE}, {D3DRS_SRCBLEND, D3DBLEND_ONE},    {D3DRS_DESTBLEND, D3DBLEND_ZERO},
        {D3DRS_CULLMODE, D3DCULL_CCW},   {D3DRS_FILLMODE, D3DFILL_SOLID},   {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
        {D3DRS_LIGHTING, TRUE},          {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF},
    };
    for (const auto& rs : renderStates) {
        DWORD value = 12345;
        EXPECT_EQ(dev.GetRenderState(rs.state, &value), S_OK);
        EXPECT_EQ(value, rs.value) << "render state " << rs.state;
    }
    const struct {
        DWORD stage;
        D3DTEXTURESTAGESTATETYPE type;
        DWORD value;
    } stageStates[] = {
        {0, D3DTSS_COLOROP, D3DTOP_MODULATE},      {0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
        {0, D3DTSS_COLORARG2, D3DTA_CURRENT},      {0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
        {0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE},      {0, D3DTSS_MAGFILTER, D3DTEXF_POINT},
        {0, D3DTSS_MINFILTER, D3DTEXF_POINT},      {0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP},
        {3, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP},    {1, D3DTSS_COLOROP, D3DTOP_DISABLE},
        {3, D3DTSS_ALPHAOP, D3DTOP_DISABLE},       {2, D3DTSS_TEXCOORDINDEX, 2},
    };
    for (const auto& ts : stageStates) {
        DWORD value = 12345;
        EXPECT_EQ(dev.GetTextureStageState(ts.stage, ts.type, &value), S_OK);
        EXPECT_EQ(value, ts.value) << "stage " << ts.stage << " state " << ts.type;
    }
    IDirect3DTexture8* bound = reinterpret_cast<IDirect3DTexture8*>(1);
    EXPECT_EQ(dev.GetTexture(0, &bound), S_OK);
    EXPECT_EQ(bound, nullptr);

    EXPECT_EQ(dev.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA), S_OK);
    EXPECT_EQ(dev.SetTextureStageState(3, D3DTSS_MAGFILTER, D3DTEXF_LINEAR), S_OK);
    DWORD value = 0;
    dev.GetRenderState(D3DRS_SRCBLEND, &value);
    EXPECT_EQ(value, DWORD{D3DBLEND_SRCALPHA});
    dev.GetTextureStageState(3, D3DTSS_MAGFILTER, &value);
    EXPECT_EQ(value, DWORD{D3DTEXF_LINEAR});
    EXPECT_EQ(dev.SetTextureStageState(4, D3DTSS_COLOROP, 0), D3DERR_INVALIDCALL);
}

TEST(Device, BackBufferDescriptionTransformsAndClear)
{
    IDirect3DDevice8 dev(8, 4);
    IDirect3DSurface8* surface = nullptr;
    ASSERT_EQ(dev.GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface), S_OK);
    D3DSURFACE_DESC desc{};
    surface->GetDesc(&desc);
    surface->Release();
    EXPECT_EQ(desc.Width, 8u);
    EXPECT_EQ(desc.Height, 4u);
    EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(dev.GetBackBuffer(1, D3DBACKBUFFER_TYPE_MONO, &surface), D3DERR_INVALIDCALL);

    D3DMATRIX m{};
    m._11 = 2.0f;
    m._43 = 3.0f;
    dev.SetTransform(D3DTS_VIEW, &m);
    D3DMATRIX back{};
    dev.GetTransform(D3DTS_VIEW, &back);
    EXPECT_EQ(std::memcmp(&m, &back, sizeof m), 0);

    dev.Clear(0, nullptr, D3DCLEAR_TARGET, 0x00123456, 1.0f, 0);
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ(dev.BackBufferPixels()[i], 0x00123456u);
    const D3DRECT rect = {6, 2, 20, 20}; // clipped to the buffer
    dev.Clear(1, &rect, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    EXPECT_EQ(At(dev, 5, 2), 0x00123456u);
    EXPECT_EQ(At(dev, 6, 2), 0xFF000000u);
    EXPECT_EQ(At(dev, 7, 3), 0xFF000000u);
    EXPECT_EQ(At(dev, 7, 1), 0x00123456u);
    dev.Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0xFFFFFFFF, 1.0f, 0); // no target: nothing changes
    EXPECT_EQ(At(dev, 0, 0), 0x00123456u);
}

TEST(Device, DrawingNeedsASceneAVertexStreamOfTheProgramsFormatAndEnoughVertices)
{
    IDirect3DDevice8 dev(4, 4);
    FlatState(dev);
    IDirect3DVertexBuffer8* vb = nullptr;
    ASSERT_EQ(dev.CreateVertexBuffer(4 * sizeof(TexturedVertex), 0, TEXTURED_VERTEX_FORMAT, D3DPOOL_DEFAULT, &vb), S_OK);
    BYTE* bytes = nullptr;
    vb->Lock(0, 0, &bytes, 0);
    const std::vector<TexturedVertex> quad = Quad(0, 0, 4, 4);
    std::memcpy(bytes, quad.data(), 4 * sizeof(TexturedVertex));
    vb->Unlock();

    EXPECT_EQ(dev.DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL) << "no stream";
    dev.SetStreamSource(0, vb, sizeof(TexturedVertex));
    dev.SetVertexShader(TEXTURED_VERTEX_FORMAT);
    EXPECT_EQ(dev.DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL) << "outside a scene";
    ASSERT_EQ(dev.BeginScene(), S_OK);
    EXPECT_EQ(dev.BeginScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev.DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 3), D3DERR_INVALIDCALL) << "past the end";
    EXPECT_EQ(dev.DrawPrimitive(D3DPT_TRIANGLELIST, 2, 1), D3DERR_INVALIDCALL) << "past the end";
    dev.SetVertexShader(D3DFVF_XYZ);
    EXPECT_EQ(dev.DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL) << "other format";
    dev.SetVertexShader(TEXTURED_VERTEX_FORMAT);
    vb->Lock(0, 0, &bytes, 0);
    EXPECT_EQ(dev.DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL) << "locked";
    vb->Unlock();
    EXPECT_EQ(CountNonZero(dev), 0);
    EXPECT_EQ(dev.DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), S_OK);
    EXPECT_EQ(dev.EndScene(), S_OK);
    EXPECT_EQ(dev.EndScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(CountNonZero(dev), 16);
    vb->Release();
}

TEST(Device, TextureLocksRoundTripAndDescribeTheirLevels)
{
    IDirect3DDevice8 dev(4, 4);
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(dev.CreateTexture(5, 3, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture), S_OK);
    EXPECT_EQ(texture->GetLevelCount(), 3u); // 5×3, 2×1, 1×1
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(texture->GetLevelDesc(1, &desc), S_OK);
    EXPECT_EQ(desc.Width, 2u);
    EXPECT_EQ(desc.Height, 1u);
    ASSERT_EQ(texture->GetLevelDesc(0, &desc), S_OK);
    EXPECT_EQ(desc.Size, 5u * 3u * 4u);
    EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    EXPECT_EQ(texture->GetLevelDesc(3, &desc), D3DERR_INVALIDCALL);

    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), S_OK);
    EXPECT_EQ(locked.Pitch, 20);
    for (int i = 0; i < 15; ++i)
        ASSERT_EQ(static_cast<const DWORD*>(locked.pBits)[i], 0u) << "new textures are zero";
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL) << "already locked";
    static_cast<DWORD*>(locked.pBits)[7] = 0x12345678;
    EXPECT_EQ(texture->UnlockRect(0), S_OK);
    EXPECT_EQ(texture->UnlockRect(0), D3DERR_INVALIDCALL);

    for (const DWORD flags : {D3DLOCK_READONLY, D3DLOCK_DISCARD, DWORD{0}}) {
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, flags), S_OK);
        EXPECT_EQ(static_cast<const DWORD*>(locked.pBits)[7], 0x12345678u) << "flags " << flags;
        texture->UnlockRect(0);
    }
    const RECT rect = {2, 1, 4, 3};
    ASSERT_EQ(texture->LockRect(0, &locked, &rect, D3DLOCK_READONLY), S_OK);
    EXPECT_EQ(static_cast<const DWORD*>(locked.pBits)[0], 0x12345678u);
    texture->UnlockRect(0);
    texture->Release();

    EXPECT_EQ(dev.CreateTexture(0, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3DERR_INVALIDCALL);
    EXPECT_EQ(texture, nullptr);
    EXPECT_EQ(dev.CreateTexture(4, 4, 1, 0, D3DFMT_R8G8B8, D3DPOOL_MANAGED, &texture), D3DERR_INVALIDCALL);
}

TEST(Device, VertexBufferLocksRoundTrip)
{
    IDirect3DDevice8 dev(4, 4);
    IDirect3DVertexBuffer8* vb = nullptr;
    ASSERT_EQ(dev.CreateVertexBuffer(96, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, TEXTURED_VERTEX_FORMAT, D3DPOOL_DEFAULT, &vb), S_OK);
    D3DVERTEXBUFFER_DESC desc{};
    vb->GetDesc(&desc);
    EXPECT_EQ(desc.Size, 96u);
    EXPECT_EQ(desc.FVF, TEXTURED_VERTEX_FORMAT);
    EXPECT_EQ(desc.Usage, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY);
    BYTE* bytes = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &bytes, D3DLOCK_DISCARD), S_OK);
    EXPECT_EQ(vb->Lock(0, 0, &bytes, 0), D3DERR_INVALIDCALL);
    bytes[95] = 0xAB;
    vb->Unlock();
    ASSERT_EQ(vb->Lock(48, 48, &bytes, D3DLOCK_DISCARD), S_OK);
    EXPECT_EQ(bytes[47], 0xAB);
    vb->Unlock();
    EXPECT_EQ(vb->Lock(48, 49, &bytes, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(vb->Unlock(), D3DERR_INVALIDCALL);
    vb->Release();
}

// A reset resizes and clears the back buffer; managed textures keep their
// texels, default-pool objects lose their contents.
TEST(Device, ManagedTexturesSurviveReset)
{
    IDirect3DDevice8 dev(4, 4);
    IDirect3DTexture8* managed = MakeTexture(dev, 1, 1, {0xFF112233});
    IDirect3DTexture8* volatileTexture = nullptr;
    dev.CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &volatileTexture);
    D3DLOCKED_RECT locked{};
    volatileTexture->LockRect(0, &locked, nullptr, 0);
    *static_cast<DWORD*>(locked.pBits) = 0xFF445566;
    volatileTexture->UnlockRect(0);
    IDirect3DVertexBuffer8* vb = nullptr;
    dev.CreateVertexBuffer(24, 0, TEXTURED_VERTEX_FORMAT, D3DPOOL_DEFAULT, &vb);
    BYTE* bytes = nullptr;
    vb->Lock(0, 0, &bytes, 0);
    bytes[0] = 7;
    vb->Unlock();
    dev.Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);

    ASSERT_EQ(dev.Reset(6, 2), S_OK);
    EXPECT_EQ(dev.BackBufferWidth(), 6u);
    EXPECT_EQ(dev.BackBufferHeight(), 2u);
    EXPECT_EQ(CountNonZero(dev), 0);
    managed->LockRect(0, &locked, nullptr, D3DLOCK_READONLY);
    EXPECT_EQ(*static_cast<const DWORD*>(locked.pBits), 0xFF112233u);
    managed->UnlockRect(0);
    volatileTexture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY);
    EXPECT_EQ(*static_cast<const DWORD*>(locked.pBits), 0u);
    volatileTexture->UnlockRect(0);
    vb->Lock(0, 0, &bytes, 0);
    EXPECT_EQ(bytes[0], 0);
    vb->Unlock();
    managed->Release();
    volatileTexture->Release();
    vb->Release();
}

// The device holds one reference to each bound texture and stream buffer.
TEST(Device, BindingsHoldReferences)
{
    auto* dev = new IDirect3DDevice8(4, 4);
    IDirect3DTexture8* texture = MakeTexture(*dev, 1, 1, {0});
    EXPECT_EQ(texture->AddRef(), 2u);
    EXPECT_EQ(texture->Release(), 1u);
    dev->SetTexture(0, texture);
    dev->SetTexture(3, texture);
    EXPECT_EQ(texture->AddRef(), 4u);
    texture->Release();
    dev->SetTexture(3, nullptr);
    IDirect3DTexture8* bound = nullptr;
    dev->GetTexture(0, &bound);
    EXPECT_EQ(bound, texture);
    EXPECT_EQ(texture->AddRef(), 3u) << "GetTexture adds no reference";
    texture->Release();

    IDirect3DVertexBuffer8* vb = nullptr;
    dev->CreateVertexBuffer(24, 0, TEXTURED_VERTEX_FORMAT, D3DPOOL_DEFAULT, &vb);
    dev->SetStreamSource(0, vb, sizeof(TexturedVertex));
    EXPECT_EQ(vb->AddRef(), 3u);
    vb->Release();

    EXPECT_EQ(dev->Release(), 0u); // the device lets go of both
    EXPECT_EQ(texture->Release(), 0u);
    EXPECT_EQ(vb->Release(), 0u);
}

// The back buffer is one surface handed out with a reference added, as the
// original API does; a reset to another size gives one of the new size.
TEST(Device, BackBufferIsOneSurfaceUntilItsSizeChanges)
{
    IDirect3DDevice8 dev(8, 4);
    IDirect3DSurface8 *first = nullptr, *second = nullptr;
    ASSERT_EQ(dev.GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &first), S_OK);
    ASSERT_EQ(dev.GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &second), S_OK);
    EXPECT_EQ(first, second);
    first->Release();
    second->Release();
    ASSERT_EQ(dev.Reset(6, 2), S_OK);
    IDirect3DSurface8* resized = nullptr;
    ASSERT_EQ(dev.GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &resized), S_OK);
    D3DSURFACE_DESC desc{};
    resized->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 6u);
    EXPECT_EQ(desc.Height, 2u);
    EXPECT_EQ(desc.Size, 6u * 2u * 4u);
    resized->Release();
}
