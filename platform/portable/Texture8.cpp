// Reference counting, textures, vertex buffers and surfaces of the software
// device. Memory is plain host memory; a lock hands out a pointer into it.
#include "platform/d3d8.h"

#include <algorithm>
#include <atomic>

ULONG CRefCounted::Release()
{
    const ULONG left = --refCount;
    if (left == 0)
        delete this;
    return left;
}

namespace {

constexpr UINT BYTES_PER_TEXEL = 4;

// Contents names are only compared, never stored beyond the process: one
// counter for all textures keeps two textures from sharing a name.
std::uint64_t NewContents()
{
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

UINT FullChainLength(UINT width, UINT height)
{
    UINT levels = 1;
    for (UINT side = std::max(width, height); side > 1; side >>= 1)
        ++levels;
    return levels;
}

} // namespace

IDirect3DTexture8::IDirect3DTexture8(UINT width, UINT height, UINT levelCount, DWORD usage, D3DFORMAT format,
                                     D3DPOOL pool)
    : format(format), usage(usage), pool(pool)
{
    contents = NewContents();
    width = std::max<UINT>(width, 1);
    height = std::max<UINT>(height, 1);
    const UINT chain = FullChainLength(width, height);
    const UINT count = (levelCount == 0 || levelCount > chain) ? chain : levelCount;
    levels.resize(count);
    for (UINT i = 0; i < count; ++i) {
        Level& level = levels[i];
        level.width = std::max<UINT>(width >> i, 1);
        level.height = std::max<UINT>(height >> i, 1);
        // Zero-filled so that every run draws the same pixels.
        level.pixels.assign(static_cast<std::size_t>(level.width) * level.height, 0u);
    }
}

void IDirect3DTexture8::DropContentsIfReset()
{
    if (!deviceResets || *deviceResets == resetsSeen)
        return;
    resetsSeen = *deviceResets;
    contents = NewContents();
    for (Level& level : levels)
        std::fill(level.pixels.begin(), level.pixels.end(), 0u);
}

HRESULT IDirect3DTexture8::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) const
{
    if (level >= levels.size() || !desc)
        return D3DERR_INVALIDCALL;
    const Level& l = levels[level];
    desc->Format = format;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = usage;
    desc->Pool = pool;
    desc->Size = l.width * l.height * BYTES_PER_TEXEL;
    desc->MultiSampleType = 0;
    desc->Width = l.width;
    desc->Height = l.height;
    return S_OK;
}

// Read-only, keep and discard locks all hand out the level's own memory with
// its contents intact: discarding is allowed to keep them, and keeping them
// makes every run alike.
HRESULT IDirect3DTexture8::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    if (level >= levels.size() || !locked)
        return D3DERR_INVALIDCALL;
    Level& l = levels[level];
    if (l.locked)
        return D3DERR_INVALIDCALL;
    std::size_t offset = 0;
    if (rect) {
        if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
            static_cast<UINT>(rect->right) > l.width || static_cast<UINT>(rect->bottom) > l.height)
            return D3DERR_INVALIDCALL;
        offset = static_cast<std::size_t>(rect->top) * l.width + static_cast<std::size_t>(rect->left);
    }
    if (pendingDraws > 0)
        pendingOn->FinishShading();
    DropContentsIfReset();
    if (!(flags & D3DLOCK_READONLY))
        contents = NewContents();
    l.locked = true;
    locked->Pitch = static_cast<INT>(l.width * BYTES_PER_TEXEL);
    locked->pBits = l.pixels.data() + offset;
    return S_OK;
}

HRESULT IDirect3DTexture8::UnlockRect(UINT level)
{
    if (level >= levels.size() || !levels[level].locked)
        return D3DERR_INVALIDCALL;
    levels[level].locked = false;
    return S_OK;
}

IDirect3DVertexBuffer8::IDirect3DVertexBuffer8(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
    : bytes(length, 0), usage(usage), fvf(fvf), pool(pool)
{
}

void IDirect3DVertexBuffer8::DropContentsIfReset()
{
    if (!deviceResets || *deviceResets == resetsSeen)
        return;
    resetsSeen = *deviceResets;
    std::fill(bytes.begin(), bytes.end(), BYTE{0});
}

// Size 0 locks from the offset to the end. Discard keeps the old bytes (the
// caller rewrites them anyway), so no copy is needed.
HRESULT IDirect3DVertexBuffer8::Lock(UINT offset, UINT size, BYTE** data, DWORD)
{
    if (!data || locked || offset > bytes.size())
        return D3DERR_INVALIDCALL;
    if (size == 0)
        size = static_cast<UINT>(bytes.size()) - offset;
    if (size > bytes.size() - offset)
        return D3DERR_INVALIDCALL;
    DropContentsIfReset();
    locked = true;
    *data = bytes.data() + offset;
    return S_OK;
}

HRESULT IDirect3DVertexBuffer8::Unlock()
{
    if (!locked)
        return D3DERR_INVALIDCALL;
    locked = false;
    return S_OK;
}

HRESULT IDirect3DVertexBuffer8::GetDesc(D3DVERTEXBUFFER_DESC* desc) const
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    desc->Format = D3DFMT_UNKNOWN;
    desc->Type = D3DRTYPE_VERTEXBUFFER;
    desc->Usage = usage;
    desc->Pool = pool;
    desc->Size = static_cast<UINT>(bytes.size());
    desc->FVF = fvf;
    return S_OK;
}

HRESULT IDirect3DSurface8::GetDesc(D3DSURFACE_DESC* out) const
{
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = desc;
    return S_OK;
}
