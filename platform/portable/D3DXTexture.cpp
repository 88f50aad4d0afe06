// Texture creation of the utility library: empty textures, and textures
// decoded from Targa files. Every file passes our own check (TgaCheck.h)
// before the decoder sees it, and the decoder's own size limit is ours too.
#include "platform/portable/TgaCheck.h"
#include "platform/d3dx8.h"

#include <cstdio>
#include <cstring>
#include <vector>

// Targa for textures; PNG for the tests that read screenshots back. No PNG
// file passes CheckTarga, so only Targa data reaches the decoder from here.
#define STBI_ONLY_TGA
#define STBI_ONLY_PNG
#define STBI_MAX_DIMENSIONS D3DX_MAX_IMAGE_SIDE
#define STB_IMAGE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace {

// The largest well-formed Targa file of the largest image: header, identifier,
// colour map and run-length data that never compresses. Later bytes (the
// optional extension area) are never read.
constexpr std::size_t MAX_SIDE = D3DX_MAX_IMAGE_SIDE;
constexpr std::size_t MAX_FILE_BYTES = 18 + 255 + 65535 * 4 + MAX_SIDE * MAX_SIDE * 4 + MAX_SIDE * MAX_SIDE / 128 + 1;

constexpr int CHANNELS = 4; // the decoder hands out R, G, B, A bytes

bool ReadFileStart(const char* fileName, std::vector<std::uint8_t>& bytes)
{
    // Names may use backslash separators, as every other file access allows.
    char hostPath[MAX_PATH];
    MapPathSeparators(fileName, hostPath, sizeof hostPath);
    std::FILE* file = std::fopen(hostPath, "rb");
    if (!file)
        return false;
    bytes.clear();
    std::uint8_t chunk[1 << 16];
    std::size_t got;
    while (bytes.size() < MAX_FILE_BYTES && (got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + std::min(got, MAX_FILE_BYTES - bytes.size()));
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

D3DFORMAT ChooseFormat(D3DFORMAT requested, bool hasAlpha)
{
    switch (requested) {
    case D3DFMT_UNKNOWN: return hasAlpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    case D3DFMT_R8G8B8: return D3DFMT_X8R8G8B8;
    default: return requested;
    }
}

UINT ChooseSide(UINT requested, int imageSide)
{
    return (requested == D3DX_DEFAULT || requested == 0) ? static_cast<UINT>(imageSide) : requested;
}

} // namespace

HRESULT D3DXCreateTexture(IDirect3DDevice8* device, UINT width, UINT height, UINT mipLevels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture8** texture)
{
    if (!texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    if (!device)
        return D3DERR_INVALIDCALL;
    if (format == D3DFMT_R8G8B8)
        format = D3DFMT_X8R8G8B8;
    if (mipLevels == D3DX_DEFAULT)
        mipLevels = 0;
    return device->CreateTexture(width, height, mipLevels, usage, format, pool, texture);
}

// The image keeps its own size: a requested size other than the image's
// fails, as no scaling is done (the filter arguments are therefore unused).
// Only level 0 receives the image; further levels stay zero. No colour key,
// image information or palette is supported.
HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice8* device, const char* fileName, UINT width, UINT height,
                                     UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD, DWORD,
                                     D3DCOLOR, D3DXIMAGE_INFO*, PALETTEENTRY*, IDirect3DTexture8** texture)
{
    if (!texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    if (!device || !fileName)
        return D3DERR_INVALIDCALL;

    std::vector<std::uint8_t> file;
    if (!ReadFileStart(fileName, file))
        return E_FAIL;
    TgaImageInfo info;
    if (!CheckTarga(file.data(), file.size(), static_cast<int>(D3DX_MAX_IMAGE_SIDE), &info))
        return E_FAIL;
    if (info.mapFirst != 0)
        file = RebaseColourMap(file.data(), file.size());
    if (ChooseSide(width, info.width) != static_cast<UINT>(info.width) ||
        ChooseSide(height, info.height) != static_cast<UINT>(info.height))
        return D3DERR_INVALIDCALL;

    int w = 0, h = 0, channels = 0;
    stbi_uc* rgba = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &w, &h, &channels, CHANNELS);
    if (!rgba)
        return E_FAIL;
    if (w != info.width || h != info.height) {
        stbi_image_free(rgba);
        return E_FAIL;
    }

    IDirect3DTexture8* created = nullptr;
    HRESULT hr = D3DXCreateTexture(device, static_cast<UINT>(w), static_cast<UINT>(h),
                                   mipLevels == D3DX_DEFAULT ? 0 : mipLevels, usage,
                                   ChooseFormat(format, info.hasAlpha), pool, &created);
    D3DLOCKED_RECT locked{};
    if (SUCCEEDED(hr))
        hr = created->LockRect(0, &locked, nullptr, 0);
    if (FAILED(hr)) {
        if (created)
            created->Release();
        stbi_image_free(rgba);
        return hr;
    }
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch);
        const stbi_uc* source = rgba + static_cast<std::size_t>(y) * w * CHANNELS;
        for (int x = 0; x < w; ++x) {
            const stbi_uc* p = source + CHANNELS * (info.rightToLeft ? w - 1 - x : x);
            row[x] = (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
        }
    }
    created->UnlockRect(0);
    stbi_image_free(rgba);
    *texture = created;
    return S_OK;
}
