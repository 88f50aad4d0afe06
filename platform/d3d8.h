// The graphics device interface the engine draws through: the subset of the
// old fixed-function device API the program uses, implemented by our own
// software device (portable/SoftwareDevice.cpp) and rasteriser (raster/).
// Names and numeric values follow the original API, so the engine reads as
// code written against it.
//
// What the device honours when it draws:
//   - the WORLD, VIEW and PROJECTION transforms
//   - triangle lists and strips from stream 0 in TEXTURED_VERTEX_FORMAT
//   - texture stage 0: the bound texture (level 0), COLOROP and ALPHAOP
//     (DISABLE, SELECTARG1, SELECTARG2, MODULATE) over TEXTURE and
//     DIFFUSE / CURRENT arguments, MAGFILTER and MINFILTER (POINT, LINEAR),
//     ADDRESSU and ADDRESSV (CLAMP; anything else wraps)
//   - ALPHABLENDENABLE, SRCBLEND and DESTBLEND (ZERO, ONE, SRCALPHA,
//     INVSRCALPHA; any other factor reads as ONE), CULLMODE
//   - Clear of the render target; Reset dropping default-pool contents
// What it accepts, stores and hands back, but ignores:
//   - every other render state (depth, lighting, fog, stencil, dither, shade
//     and fill modes, points) and stage state, and stages 1 to 3
//   - depth and stencil clears (there are no such buffers), mip levels past
//     0, usage and lock flags
// Beyond the original: SkipPixelWork, for frames nobody sees.
#pragma once

#include "platform/Win32.h"

#include <bit>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

using D3DCOLOR = DWORD;

struct D3DMATRIX {
    union {
        struct {
            float _11, _12, _13, _14;
            float _21, _22, _23, _24;
            float _31, _32, _33, _34;
            float _41, _42, _43, _44;
        };
        float m[4][4];
    };
};

struct D3DVECTOR {
    float x, y, z;
};

struct D3DRECT {
    LONG x1, y1, x2, y2;
};

enum D3DFORMAT : DWORD {
    D3DFMT_UNKNOWN = 0,
    D3DFMT_R8G8B8 = 20,
    D3DFMT_A8R8G8B8 = 21,
    D3DFMT_X8R8G8B8 = 22,
};

enum D3DPOOL : DWORD {
    D3DPOOL_DEFAULT = 0,
    D3DPOOL_MANAGED = 1,
    D3DPOOL_SYSTEMMEM = 2,
};

enum D3DRESOURCETYPE : DWORD {
    D3DRTYPE_SURFACE = 1,
    D3DRTYPE_TEXTURE = 3,
    D3DRTYPE_VERTEXBUFFER = 6,
};

enum D3DTRANSFORMSTATETYPE : DWORD {
    D3DTS_VIEW = 2,
    D3DTS_PROJECTION = 3,
    D3DTS_WORLD = 256,
};

enum D3DPRIMITIVETYPE : DWORD {
    D3DPT_TRIANGLELIST = 4,
    D3DPT_TRIANGLESTRIP = 5,
};

enum D3DBACKBUFFER_TYPE : DWORD {
    D3DBACKBUFFER_TYPE_MONO = 0,
};

enum D3DRENDERSTATETYPE : DWORD {
    D3DRS_ZENABLE = 7,
    D3DRS_FILLMODE = 8,
    D3DRS_SHADEMODE = 9,
    D3DRS_ZWRITEENABLE = 14,
    D3DRS_SRCBLEND = 19,
    D3DRS_DESTBLEND = 20,
    D3DRS_CULLMODE = 22,
    D3DRS_ZFUNC = 23,
    D3DRS_DITHERENABLE = 26,
    D3DRS_ALPHABLENDENABLE = 27,
    D3DRS_FOGENABLE = 28,
    D3DRS_SPECULARENABLE = 29,
    D3DRS_FOGCOLOR = 34,
    D3DRS_FOGTABLEMODE = 35,
    D3DRS_FOGSTART = 36,
    D3DRS_FOGEND = 37,
    D3DRS_FOGDENSITY = 38,
    D3DRS_STENCILENABLE = 52,
    D3DRS_STENCILFAIL = 53,
    D3DRS_STENCILZFAIL = 54,
    D3DRS_STENCILPASS = 55,
    D3DRS_STENCILFUNC = 56,
    D3DRS_STENCILREF = 57,
    D3DRS_STENCILMASK = 58,
    D3DRS_STENCILWRITEMASK = 59,
    D3DRS_TEXTUREFACTOR = 60,
    D3DRS_LIGHTING = 137,
    D3DRS_AMBIENT = 139,
    D3DRS_NORMALIZENORMALS = 143,
    D3DRS_VERTEXBLEND = 151,
    D3DRS_POINTSIZE = 154,
    D3DRS_POINTSIZE_MIN = 155,
    D3DRS_POINTSPRITEENABLE = 156,
    D3DRS_POINTSCALEENABLE = 157,
    D3DRS_POINTSCALE_A = 158,
    D3DRS_POINTSCALE_B = 159,
    D3DRS_POINTSCALE_C = 160,
};
constexpr DWORD D3D_RENDER_STATE_COUNT = 200; // every D3DRENDERSTATETYPE lies below this
// Render states that hold a float hold its bit pattern.
constexpr DWORD FloatBits(float value) { return std::bit_cast<DWORD>(value); }

enum D3DTEXTURESTAGESTATETYPE : DWORD {
    D3DTSS_COLOROP = 1,
    D3DTSS_COLORARG1 = 2,
    D3DTSS_COLORARG2 = 3,
    D3DTSS_ALPHAOP = 4,
    D3DTSS_ALPHAARG1 = 5,
    D3DTSS_ALPHAARG2 = 6,
    D3DTSS_TEXCOORDINDEX = 11,
    D3DTSS_ADDRESSU = 13,
    D3DTSS_ADDRESSV = 14,
    D3DTSS_BORDERCOLOR = 15,
    D3DTSS_MAGFILTER = 16,
    D3DTSS_MINFILTER = 17,
    D3DTSS_MIPFILTER = 18,
    D3DTSS_TEXTURETRANSFORMFLAGS = 24,
};
constexpr DWORD D3D_TEXTURE_STAGE_STATE_COUNT = 26; // stage states 0 … 25
constexpr DWORD D3D_TEXTURE_STAGE_COUNT = 4;
constexpr UINT D3D_MAX_TEXTURE_SIDE = 4096; // largest texture side the device creates

enum D3DTEXTUREOP : DWORD {
    D3DTOP_DISABLE = 1,
    D3DTOP_SELECTARG1 = 2,
    D3DTOP_SELECTARG2 = 3,
    D3DTOP_MODULATE = 4,
};

// Texture-stage arguments.
constexpr DWORD D3DTA_DIFFUSE = 0;
constexpr DWORD D3DTA_CURRENT = 1;
constexpr DWORD D3DTA_TEXTURE = 2;

enum D3DTEXTUREFILTERTYPE : DWORD {
    D3DTEXF_NONE = 0,
    D3DTEXF_POINT = 1,
    D3DTEXF_LINEAR = 2,
};

enum D3DTEXTUREADDRESS : DWORD {
    D3DTADDRESS_WRAP = 1,
    D3DTADDRESS_MIRROR = 2,
    D3DTADDRESS_CLAMP = 3,
};

enum D3DBLEND : DWORD {
    D3DBLEND_ZERO = 1,
    D3DBLEND_ONE = 2,
    D3DBLEND_SRCCOLOR = 3,
    D3DBLEND_INVSRCCOLOR = 4,
    D3DBLEND_SRCALPHA = 5,
    D3DBLEND_INVSRCALPHA = 6,
};

enum D3DCULL : DWORD {
    D3DCULL_NONE = 1,
    D3DCULL_CW = 2,
    D3DCULL_CCW = 3,
};

enum D3DCMPFUNC : DWORD {
    D3DCMP_NEVER = 1,
    D3DCMP_LESS = 2,
    D3DCMP_EQUAL = 3,
    D3DCMP_LESSEQUAL = 4,
    D3DCMP_GREATER = 5,
    D3DCMP_NOTEQUAL = 6,
    D3DCMP_GREATEREQUAL = 7,
    D3DCMP_ALWAYS = 8,
};

enum D3DFILLMODE : DWORD {
    D3DFILL_POINT = 1,
    D3DFILL_WIREFRAME = 2,
    D3DFILL_SOLID = 3,
};

enum D3DSHADEMODE : DWORD {
    D3DSHADE_FLAT = 1,
    D3DSHADE_GOURAUD = 2,
};

enum D3DFOGMODE : DWORD {
    D3DFOG_NONE = 0,
    D3DFOG_LINEAR = 3,
};

constexpr DWORD D3DSTENCILOP_KEEP = 1;
constexpr DWORD D3DVBF_DISABLE = 0;
constexpr DWORD D3DTTFF_DISABLE = 0;
constexpr DWORD D3DZB_FALSE = 0;
constexpr DWORD D3DZB_TRUE = 1;

// Clear flags.
constexpr DWORD D3DCLEAR_TARGET = 0x1;
constexpr DWORD D3DCLEAR_ZBUFFER = 0x2;
constexpr DWORD D3DCLEAR_STENCIL = 0x4;

// Lock flags.
constexpr DWORD D3DLOCK_READONLY = 0x10;
constexpr DWORD D3DLOCK_NOOVERWRITE = 0x1000;
constexpr DWORD D3DLOCK_DISCARD = 0x2000;

// Usage flags.
constexpr DWORD D3DUSAGE_WRITEONLY = 0x8;
constexpr DWORD D3DUSAGE_DYNAMIC = 0x200;

// Flexible vertex format flags.
constexpr DWORD D3DFVF_XYZ = 0x002;
constexpr DWORD D3DFVF_DIFFUSE = 0x040;
constexpr DWORD D3DFVF_TEX1 = 0x100;

// The one vertex format the device draws and the program fills its buffers
// with: position, diffuse colour, one texture coordinate pair (0x142).
constexpr DWORD TEXTURED_VERTEX_FORMAT = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
struct TexturedVertex {
    float x, y, z;
    D3DCOLOR diffuse;
    float u, v;
};
static_assert(sizeof(TexturedVertex) == 24, "vertices of the format 0x142 are 24 bytes");

constexpr HRESULT D3DERR_INVALIDCALL = static_cast<HRESULT>(0x8876086Cu);
constexpr HRESULT D3DERR_DEVICELOST = static_cast<HRESULT>(0x88760868u);
constexpr HRESULT D3DERR_DEVICENOTRESET = static_cast<HRESULT>(0x88760869u);

struct D3DSURFACE_DESC {
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    UINT Size;
    DWORD MultiSampleType;
    UINT Width;
    UINT Height;
};

struct D3DVERTEXBUFFER_DESC {
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    UINT Size;
    DWORD FVF;
};

struct D3DLOCKED_RECT {
    INT Pitch;
    void* pBits;
};

class IDirect3DDevice8;

// Reference counting as the original interfaces: an object starts with one
// reference and deletes itself when Release brings the count to zero.
class CRefCounted {
public:
    ULONG AddRef() { return ++refCount; }
    ULONG Release();

protected:
    CRefCounted() = default;
    virtual ~CRefCounted() = default;
    CRefCounted(const CRefCounted&) = delete;
    CRefCounted& operator=(const CRefCounted&) = delete;

private:
    ULONG refCount = 1;
};

// A 2D texture with a chain of mip levels. Pixels are 32-bit words (A8R8G8B8
// or X8R8G8B8, alpha in the top byte); only level 0 is ever sampled.
class IDirect3DTexture8 : public CRefCounted {
public:
    IDirect3DTexture8(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);

    DWORD GetLevelCount() const { return static_cast<DWORD>(levels.size()); }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) const;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
    HRESULT UnlockRect(UINT level);

    // Level 0 for the rasteriser.
    UINT Width() const { return levels[0].width; }
    UINT Height() const { return levels[0].height; }
    const std::uint32_t* Texels() const { return levels[0].pixels.data(); }
    D3DFORMAT Format() const { return format; }
    // Names what the texels hold: a new value whenever they may have changed
    // (a lock for writing, a reset), never one another texture had.
    std::uint64_t Contents() const { return contents; }

private:
    friend class IDirect3DDevice8;
    // Default-pool contents do not survive a device reset; the device bumps
    // the shared counter and the object zeroes itself when it next sees it.
    void DropContentsIfReset();

    // Draws waiting to be shaded that sample this texture, and the device
    // holding them: a lock lets them shade first, from the texels they saw.
    int pendingDraws = 0;
    const IDirect3DDevice8* pendingOn = nullptr;
    std::uint64_t contents;

    struct Level {
        UINT width, height;
        std::vector<std::uint32_t> pixels;
        bool locked = false;
    };
    std::vector<Level> levels;
    D3DFORMAT format;
    DWORD usage;
    D3DPOOL pool;
    std::shared_ptr<const std::uint32_t> deviceResets;
    std::uint32_t resetsSeen = 0;
};

class IDirect3DVertexBuffer8 : public CRefCounted {
public:
    IDirect3DVertexBuffer8(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);

    HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags);
    HRESULT Unlock();
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) const;

    const BYTE* Data() const { return bytes.data(); }
    UINT Length() const { return static_cast<UINT>(bytes.size()); }

private:
    friend class IDirect3DDevice8;
    void DropContentsIfReset();

    std::vector<BYTE> bytes;
    DWORD usage;
    DWORD fvf;
    D3DPOOL pool;
    bool locked = false;
    std::shared_ptr<const std::uint32_t> deviceResets;
    std::uint32_t resetsSeen = 0;
};

// A surface: here only the back buffer, whose description the engine reads.
class IDirect3DSurface8 : public CRefCounted {
public:
    explicit IDirect3DSurface8(const D3DSURFACE_DESC& desc) : desc(desc) {}
    HRESULT GetDesc(D3DSURFACE_DESC* out) const;

private:
    D3DSURFACE_DESC desc;
};

// The device: one back buffer of 32-bit X8R8G8B8 pixels, fixed-function
// transforms, render and texture-stage states, and a triangle rasteriser.
class IDirect3DDevice8 : public CRefCounted {
public:
    IDirect3DDevice8(UINT backBufferWidth, UINT backBufferHeight);
    ~IDirect3DDevice8() override;

    HRESULT TestCooperativeLevel() const { return S_OK; }
    // Resizes the back buffer and drops default-pool objects' contents as a
    // real reset would; managed textures survive.
    HRESULT Reset(UINT backBufferWidth, UINT backBufferHeight);

    HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface);
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix);
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) const;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil);
    HRESULT BeginScene();
    HRESULT EndScene();
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value);
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) const;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value);
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) const;
    // As the original, the device holds a reference to each bound texture, so
    // a texture stays alive while bound even after its owner has released it.
    // The engine's binding cache keeps plain pointers, which may outlive the
    // texture; it only compares them and never hands a freed one back here.
    HRESULT SetTexture(DWORD stage, IDirect3DTexture8* texture);
    // Unlike the original, hands out the bound texture without adding a reference.
    HRESULT GetTexture(DWORD stage, IDirect3DTexture8** texture) const;
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture8** texture);
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer8** buffer);
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride);
    HRESULT SetVertexShader(DWORD fvf);
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount);

    // The back buffer for presenting and screenshots: Width × Height pixels,
    // row after row from the top, 0xAARRGGBB.
    UINT BackBufferWidth() const { return width; }
    UINT BackBufferHeight() const { return height; }
    // Null only when the back buffer could not be allocated at creation.
    const std::uint32_t* BackBufferPixels() const
    {
        FinishShading();
        return backBuffer.get();
    }
    // Pixels of the back buffer's allocation, the rasteriser's slack included.
    std::size_t BackBufferSize() const { return backBufferSize; }
    // Beyond the original API: exchanges the back buffer for another
    // allocation of BackBufferSize() pixels, so that a presented frame moves
    // to the presenter without a copy. The frames the device shades are
    // numbered from 1; `holds` comes in as the one the other allocation
    // holds, unchanged since this device gave it away (0: not known), and
    // goes out as the one the back buffer held. The next frame's Clear
    // covers the whole buffer, but where it draws as every frame since the
    // one the allocation holds did, the allocation's pixels are kept.
    void SwapBackBuffer(std::unique_ptr<std::uint32_t[]>& pixels, std::uint64_t& holds)
    {
        FinishShading();
        backBuffer.swap(pixels);
        std::swap(holds, backBufferHolds);
    }
    // Beyond the original API: the rows first … end − 1 outside which frames
    // `since` and `frame` (as SwapBackBuffer numbers them) have the same
    // pixels; every row when either is 0.
    void RowsChanged(std::uint64_t since, std::uint64_t frame, UINT& first, UINT& end) const;

    // Beyond the original API: draws are set up as they come and shaded
    // when their pixels are needed (the scene's end, a read of the back
    // buffer, a lock of a texture they sample), in horizontal bands on
    // several threads for large back buffers. FinishShading shades what is
    // pending now; UseShadingBands fixes the number of bands (0: chosen by
    // the back buffer's size and the machine's threads). The pixels are the
    // same for any number of bands.
    void FinishShading() const;
    void UseShadingBands(int bands);
    // Beyond the original API: the pixels of the frame presented last, which
    // the presenter keeps unchanged until the next present. When they are
    // what this device shaded last, the bands of the next frame that clear
    // and draw as that one did are copied from them instead of shaded: a
    // paused scene costs its drawing, not its pixels.
    void UseReferenceFrame(const std::uint32_t* pixels) { referenceFrame = pixels; }

    // Beyond the original API: while set, Clear and DrawPrimitive check their
    // arguments and keep every effect on states and objects but leave the
    // back buffer alone, for frames that nobody will see.
    void SkipPixelWork(bool skip) { skipPixelWork = skip; }
    bool SkipsPixelWork() const { return skipPixelWork; }

private:
    // A zeroed back buffer of newWidth × newHeight; false (and nothing
    // changed) when the machine cannot hold it.
    bool AllocateBackBuffer(UINT newWidth, UINT newHeight);
    int ShadingBands() const;
    // The reference frame, while it holds what this device shaded last and
    // is not the back buffer; else null.
    const std::uint32_t* IntactReference() const;

    struct Impl;
    Impl* impl;
    UINT width, height;
    std::unique_ptr<std::uint32_t[]> backBuffer; // width × height, then the rasteriser's slack
    std::size_t backBufferSize = 0;              // pixels, slack included
    bool skipPixelWork = false;
    const std::uint32_t* referenceFrame = nullptr;
    // The buffer shading went into last, while nothing else has written it.
    mutable const std::uint32_t* shadedInto = nullptr;
    // The frame the back buffer holds, 0 while not one the device shaded.
    mutable std::uint64_t backBufferHolds = 0;
};

// A new device with a width × height back buffer, as the shell creates it:
// E_OUTOFMEMORY and no device when the machine cannot hold the back buffer.
HRESULT CreateSoftwareDevice(UINT width, UINT height, IDirect3DDevice8** device);
