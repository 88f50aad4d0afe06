// The software device object: back buffer, transforms, stored states, bound
// objects and the scene bracket. Drawing itself is in Rasteriser.cpp.
#include "platform/d3dx8.h"
#include "platform/raster/BandWorkers.h"
#include "platform/raster/Rasteriser.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr UINT SUPPORTED_STRIDE = sizeof(TexturedVertex);

// Back buffers from this many pixels on are shaded in bands on several
// threads; below it one thread is quicker than waking the others.
constexpr UINT BANDED_PIXELS = 640 * 480;
// Bands per thread: the rows differ in what covers them (the hall, the
// text), and with more bands than threads a heavy band holds up only one.
constexpr int BANDS_PER_THREAD = 4;
constexpr UINT MIN_BAND_ROWS = 16;

bool IsTextureFormat(D3DFORMAT format)
{
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8;
}

} // namespace

struct IDirect3DDevice8::Impl {
    D3DMATRIX world = IdentityMatrix();
    D3DMATRIX view = IdentityMatrix();
    D3DMATRIX projection = IdentityMatrix();
    DWORD renderStates[D3D_RENDER_STATE_COUNT] = {};
    DWORD stageStates[D3D_TEXTURE_STAGE_COUNT][D3D_TEXTURE_STAGE_STATE_COUNT] = {};
    IDirect3DTexture8* textures[D3D_TEXTURE_STAGE_COUNT] = {};
    IDirect3DVertexBuffer8* stream = nullptr;
    UINT streamStride = 0;
    DWORD vertexShader = 0;
    bool inScene = false;
    std::vector<TexturedVertex> vertexScratch; // reused by every draw
    // Shared with default-pool objects, which drop their contents when it moves.
    std::shared_ptr<std::uint32_t> resets = std::make_shared<std::uint32_t>(0);
    // Handed out by GetBackBuffer with a reference added, as the original
    // does; a new one once the back buffer changed size.
    IDirect3DSurface8* backBufferSurface = nullptr;
    PendingShading pending;
    raster::BandWorkers workers;
    std::vector<IDirect3DTexture8*> pinned; // sampled by pending draws, a reference each
    int bands = 0;                          // 0: by size and machine

    Impl();
};

// The original API's documented initial states (no depth buffer here).
IDirect3DDevice8::Impl::Impl()
{
    DWORD* rs = renderStates;
    rs[D3DRS_ZENABLE] = D3DZB_FALSE;
    rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
    rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    rs[D3DRS_ZWRITEENABLE] = TRUE;
    rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs[D3DRS_DITHERENABLE] = FALSE;
    rs[D3DRS_ALPHABLENDENABLE] = FALSE;
    rs[D3DRS_FOGENABLE] = FALSE;
    rs[D3DRS_SPECULARENABLE] = FALSE;
    rs[D3DRS_FOGCOLOR] = 0;
    rs[D3DRS_FOGTABLEMODE] = D3DFOG_NONE;
    rs[D3DRS_FOGSTART] = FloatBits(0.0f);
    rs[D3DRS_FOGEND] = FloatBits(1.0f);
    rs[D3DRS_FOGDENSITY] = FloatBits(1.0f);
    rs[D3DRS_STENCILENABLE] = FALSE;
    rs[D3DRS_STENCILFAIL] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILZFAIL] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_STENCILREF] = 0;
    rs[D3DRS_STENCILMASK] = 0xFFFFFFFFu;
    rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFFu;
    rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    rs[D3DRS_LIGHTING] = TRUE;
    rs[D3DRS_AMBIENT] = 0;
    rs[D3DRS_NORMALIZENORMALS] = FALSE;
    rs[D3DRS_VERTEXBLEND] = D3DVBF_DISABLE;
    rs[D3DRS_POINTSIZE] = FloatBits(1.0f);
    rs[D3DRS_POINTSIZE_MIN] = FloatBits(1.0f);
    rs[D3DRS_POINTSPRITEENABLE] = FALSE;
    rs[D3DRS_POINTSCALEENABLE] = FALSE;
    rs[D3DRS_POINTSCALE_A] = FloatBits(1.0f);
    rs[D3DRS_POINTSCALE_B] = FloatBits(0.0f);
    rs[D3DRS_POINTSCALE_C] = FloatBits(0.0f);

    for (DWORD stage = 0; stage < D3D_TEXTURE_STAGE_COUNT; ++stage) {
        DWORD* ts = stageStates[stage];
        ts[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        ts[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        ts[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        ts[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        ts[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        ts[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        ts[D3DTSS_TEXCOORDINDEX] = stage;
        ts[D3DTSS_ADDRESSU] = D3DTADDRESS_WRAP;
        ts[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
        ts[D3DTSS_BORDERCOLOR] = 0;
        ts[D3DTSS_MAGFILTER] = D3DTEXF_POINT;
        ts[D3DTSS_MINFILTER] = D3DTEXF_POINT;
        ts[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
        ts[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
    }
}

IDirect3DDevice8::IDirect3DDevice8(UINT backBufferWidth, UINT backBufferHeight)
    : impl(new Impl), width(std::max<UINT>(backBufferWidth, 1)), height(std::max<UINT>(backBufferHeight, 1))
{
    AllocateBackBuffer(width, height);
}

IDirect3DDevice8::~IDirect3DDevice8()
{
    FinishShading();
    for (IDirect3DTexture8*& texture : impl->textures)
        if (texture)
            texture->Release();
    if (impl->stream)
        impl->stream->Release();
    if (impl->backBufferSurface)
        impl->backBufferSurface->Release();
    delete impl;
}

bool IDirect3DDevice8::AllocateBackBuffer(UINT newWidth, UINT newHeight)
{
    const std::size_t size = static_cast<std::size_t>(newWidth) * newHeight + TARGET_SLACK;
    std::unique_ptr<std::uint32_t[]> pixels(new (std::nothrow) std::uint32_t[size]());
    if (!pixels)
        return false;
    backBuffer = std::move(pixels);
    backBufferSize = size;
    width = newWidth;
    height = newHeight;
    return true;
}

int IDirect3DDevice8::ShadingBands() const
{
    if (impl->bands > 0)
        return impl->bands;
    if (width * height < BANDED_PIXELS)
        return 1;
    return static_cast<int>(std::min<UINT>(BANDS_PER_THREAD * raster::BandWorkers::HardwareThreads(),
                                           height / MIN_BAND_ROWS));
}

void IDirect3DDevice8::UseShadingBands(int bands)
{
    FinishShading();
    impl->bands = std::max(bands, 0);
}

const std::uint32_t* IDirect3DDevice8::IntactReference() const
{
    const bool intact = referenceFrame && referenceFrame == shadedInto && referenceFrame != backBuffer.get();
    return intact ? referenceFrame : nullptr;
}

void IDirect3DDevice8::RowsChanged(std::uint64_t since, std::uint64_t frame, UINT& first, UINT& end) const
{
    FinishShading();
    first = 0;
    end = height;
    if (since == 0 || frame == 0)
        return;
    const RowRange rows = impl->pending.RowsChanged(since, frame);
    first = static_cast<UINT>(std::min(rows.first, static_cast<int>(height)));
    end = static_cast<UINT>(std::min(rows.end, static_cast<int>(height)));
}

void IDirect3DDevice8::FinishShading() const
{
    Impl& d = *impl;
    if (!d.pending.Empty()) {
        const RenderTarget target{backBuffer.get(), static_cast<int>(width), static_cast<int>(height)};
        d.pending.Shade(target, ShadingBands(), d.workers, IntactReference(), backBufferHolds);
        shadedInto = target.pixels;
        backBufferHolds = d.pending.RoundsShaded();
    }
    for (IDirect3DTexture8* texture : d.pinned) {
        --texture->pendingDraws;
        texture->Release();
    }
    d.pinned.clear();
}

HRESULT CreateSoftwareDevice(UINT width, UINT height, IDirect3DDevice8** device)
{
    IDirect3DDevice8* created = new (std::nothrow) IDirect3DDevice8(width, height);
    if (created && !created->BackBufferPixels()) {
        created->Release();
        created = nullptr;
    }
    *device = created;
    return created ? S_OK : E_OUTOFMEMORY;
}

// States, transforms and bindings are kept; the back buffer is resized and
// cleared; default-pool objects lose their contents, managed ones do not.
HRESULT IDirect3DDevice8::Reset(UINT backBufferWidth, UINT backBufferHeight)
{
    if (backBufferWidth == 0 || backBufferHeight == 0)
        return D3DERR_INVALIDCALL;
    FinishShading(); // into the back buffer the draws were made for
    shadedInto = referenceFrame = nullptr;
    if (!AllocateBackBuffer(backBufferWidth, backBufferHeight))
        return E_OUTOFMEMORY; // the device keeps its old back buffer
    backBufferHolds = 0;
    impl->inScene = false;
    ++*impl->resets;
    return S_OK;
}

HRESULT IDirect3DDevice8::GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE, IDirect3DSurface8** surface)
{
    if (index != 0 || !surface)
        return D3DERR_INVALIDCALL;
    IDirect3DSurface8*& held = impl->backBufferSurface;
    D3DSURFACE_DESC desc{};
    if (held)
        held->GetDesc(&desc);
    if (!held || desc.Width != width || desc.Height != height) {
        if (held)
            held->Release();
        desc = {};
        desc.Format = D3DFMT_X8R8G8B8;
        desc.Type = D3DRTYPE_SURFACE;
        desc.Pool = D3DPOOL_DEFAULT;
        desc.Size = width * height * 4;
        desc.Width = width;
        desc.Height = height;
        held = new IDirect3DSurface8(desc);
    }
    held->AddRef();
    *surface = held;
    return S_OK;
}

HRESULT IDirect3DDevice8::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    if (!matrix)
        return D3DERR_INVALIDCALL;
    switch (state) {
    case D3DTS_WORLD: impl->world = *matrix; return S_OK;
    case D3DTS_VIEW: impl->view = *matrix; return S_OK;
    case D3DTS_PROJECTION: impl->projection = *matrix; return S_OK;
    }
    return D3DERR_INVALIDCALL;
}

HRESULT IDirect3DDevice8::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) const
{
    if (!matrix)
        return D3DERR_INVALIDCALL;
    switch (state) {
    case D3DTS_WORLD: *matrix = impl->world; return S_OK;
    case D3DTS_VIEW: *matrix = impl->view; return S_OK;
    case D3DTS_PROJECTION: *matrix = impl->projection; return S_OK;
    }
    return D3DERR_INVALIDCALL;
}

// Only the render target exists; depth and stencil requests are accepted and
// have nothing to clear. Rectangles are clipped to the back buffer.
HRESULT IDirect3DDevice8::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float, DWORD)
{
    if (!(flags & D3DCLEAR_TARGET) || skipPixelWork)
        return S_OK;
    if (count == 0 || !rects) {
        impl->pending.Clear(colour);
        // The band threads wake and clear while the frame's first draws are
        // still being made.
        const RenderTarget target{backBuffer.get(), static_cast<int>(width), static_cast<int>(height)};
        impl->pending.Begin(target, ShadingBands(), impl->workers, IntactReference());
        return S_OK;
    }
    FinishShading();
    shadedInto = nullptr; // what it holds is no longer what was shaded
    backBufferHolds = 0;
    for (DWORD i = 0; i < count; ++i) {
        const LONG x1 = std::max<LONG>(rects[i].x1, 0);
        const LONG y1 = std::max<LONG>(rects[i].y1, 0);
        const LONG x2 = std::min<LONG>(rects[i].x2, static_cast<LONG>(width));
        const LONG y2 = std::min<LONG>(rects[i].y2, static_cast<LONG>(height));
        for (LONG y = y1; y < y2; ++y)
            std::fill_n(backBuffer.get() + static_cast<std::size_t>(y) * width + x1, std::max<LONG>(x2 - x1, 0),
                        colour);
    }
    return S_OK;
}

HRESULT IDirect3DDevice8::BeginScene()
{
    if (impl->inScene)
        return D3DERR_INVALIDCALL;
    impl->inScene = true;
    return S_OK;
}

HRESULT IDirect3DDevice8::EndScene()
{
    if (!impl->inScene)
        return D3DERR_INVALIDCALL;
    impl->inScene = false;
    FinishShading();
    return S_OK;
}

HRESULT IDirect3DDevice8::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    if (state >= D3D_RENDER_STATE_COUNT)
        return D3DERR_INVALIDCALL;
    impl->renderStates[state] = value;
    return S_OK;
}

HRESULT IDirect3DDevice8::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) const
{
    if (state >= D3D_RENDER_STATE_COUNT || !value)
        return D3DERR_INVALIDCALL;
    *value = impl->renderStates[state];
    return S_OK;
}

HRESULT IDirect3DDevice8::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    if (stage >= D3D_TEXTURE_STAGE_COUNT || type >= D3D_TEXTURE_STAGE_STATE_COUNT)
        return D3DERR_INVALIDCALL;
    impl->stageStates[stage][type] = value;
    return S_OK;
}

HRESULT IDirect3DDevice8::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) const
{
    if (stage >= D3D_TEXTURE_STAGE_COUNT || type >= D3D_TEXTURE_STAGE_STATE_COUNT || !value)
        return D3DERR_INVALIDCALL;
    *value = impl->stageStates[stage][type];
    return S_OK;
}

HRESULT IDirect3DDevice8::SetTexture(DWORD stage, IDirect3DTexture8* texture)
{
    if (stage >= D3D_TEXTURE_STAGE_COUNT)
        return D3DERR_INVALIDCALL;
    if (texture)
        texture->AddRef();
    if (impl->textures[stage])
        impl->textures[stage]->Release();
    impl->textures[stage] = texture;
    return S_OK;
}

HRESULT IDirect3DDevice8::GetTexture(DWORD stage, IDirect3DTexture8** texture) const
{
    if (stage >= D3D_TEXTURE_STAGE_COUNT || !texture)
        return D3DERR_INVALIDCALL;
    *texture = impl->textures[stage];
    return S_OK;
}

HRESULT IDirect3DDevice8::CreateTexture(UINT w, UINT h, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DTexture8** texture)
{
    if (!texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    if (w == 0 || h == 0 || w > D3D_MAX_TEXTURE_SIDE || h > D3D_MAX_TEXTURE_SIDE || !IsTextureFormat(format))
        return D3DERR_INVALIDCALL;
    auto* created = new IDirect3DTexture8(w, h, levels, usage, format, pool);
    if (pool == D3DPOOL_DEFAULT) {
        created->deviceResets = impl->resets;
        created->resetsSeen = *impl->resets;
    }
    *texture = created;
    return S_OK;
}

HRESULT IDirect3DDevice8::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                             IDirect3DVertexBuffer8** buffer)
{
    if (!buffer)
        return D3DERR_INVALIDCALL;
    *buffer = nullptr;
    if (length == 0)
        return D3DERR_INVALIDCALL;
    auto* created = new IDirect3DVertexBuffer8(length, usage, fvf, pool);
    if (pool == D3DPOOL_DEFAULT) {
        created->deviceResets = impl->resets;
        created->resetsSeen = *impl->resets;
    }
    *buffer = created;
    return S_OK;
}

HRESULT IDirect3DDevice8::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride)
{
    if (stream != 0)
        return D3DERR_INVALIDCALL;
    if (buffer)
        buffer->AddRef();
    if (impl->stream)
        impl->stream->Release();
    impl->stream = buffer;
    impl->streamStride = stride;
    return S_OK;
}

HRESULT IDirect3DDevice8::SetVertexShader(DWORD fvf)
{
    impl->vertexShader = fvf;
    return S_OK;
}

// Draws from stream 0, which must hold 24-byte vertices of the format 0x142.
HRESULT IDirect3DDevice8::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    IDirect3DVertexBuffer8* stream = impl->stream;
    if (!impl->inScene || !stream || stream->locked || impl->streamStride != SUPPORTED_STRIDE ||
        impl->vertexShader != TEXTURED_VERTEX_FORMAT)
        return D3DERR_INVALIDCALL;
    std::uint64_t vertexCount;
    if (type == D3DPT_TRIANGLELIST)
        vertexCount = std::uint64_t{primitiveCount} * 3;
    else if (type == D3DPT_TRIANGLESTRIP)
        vertexCount = primitiveCount == 0 ? 0 : std::uint64_t{primitiveCount} + 2;
    else
        return D3DERR_INVALIDCALL;
    const std::uint64_t available = stream->Length() / SUPPORTED_STRIDE;
    if (startVertex > available || vertexCount > available - startVertex)
        return D3DERR_INVALIDCALL;
    if (primitiveCount == 0)
        return S_OK;

    stream->DropContentsIfReset();
    if (skipPixelWork) {
        if (impl->textures[0])
            impl->textures[0]->DropContentsIfReset();
        return S_OK;
    }
    RasterState state;
    state.transform = MultiplyMatrices(MultiplyMatrices(impl->world, impl->view), impl->projection);
    IDirect3DTexture8* texture = impl->textures[0];
    if (texture)
        texture->DropContentsIfReset();
    state.texture = texture;
    const DWORD* ts = impl->stageStates[0];
    state.stage = {ts[D3DTSS_COLOROP], ts[D3DTSS_COLORARG1], ts[D3DTSS_COLORARG2],
                   ts[D3DTSS_ALPHAOP], ts[D3DTSS_ALPHAARG1], ts[D3DTSS_ALPHAARG2],
                   ts[D3DTSS_MAGFILTER], ts[D3DTSS_MINFILTER], ts[D3DTSS_ADDRESSU], ts[D3DTSS_ADDRESSV]};
    const DWORD* rs = impl->renderStates;
    state.blendEnable = rs[D3DRS_ALPHABLENDENABLE] != FALSE;
    state.srcBlend = rs[D3DRS_SRCBLEND];
    state.destBlend = rs[D3DRS_DESTBLEND];
    state.cullMode = rs[D3DRS_CULLMODE];

    // The buffer's bytes are plain floats and words; copy them out rather
    // than alias the byte array as vertex structs.
    std::vector<TexturedVertex>& copied = impl->vertexScratch;
    copied.resize(static_cast<std::size_t>(vertexCount));
    std::memcpy(copied.data(), stream->Data() + std::size_t{startVertex} * SUPPORTED_STRIDE,
                copied.size() * sizeof(TexturedVertex));
    if (texture && (impl->pinned.empty() || impl->pinned.back() != texture)) {
        texture->AddRef();
        ++texture->pendingDraws;
        texture->pendingOn = this;
        impl->pinned.push_back(texture);
    }
    const RenderTarget target{backBuffer.get(), static_cast<int>(width), static_cast<int>(height)};
    impl->pending.Begin(target, ShadingBands(), impl->workers, IntactReference());
    DrawTriangles(target, state, copied.data(), type, primitiveCount, impl->pending);
    return S_OK;
}
