#include "engine/graphics/Texture.h"

#include "engine/graphics/Device.h"
#include "engine/services/Assert.h"
#include "engine/services/FileFunctions.h"
#include "platform/d3dx8.h"

#include <algorithm>
#include <cstring>

float refWidthInv = 1.0f;
float refHeightInv = 1.0f;

void SetTextureReferenceSize(UINT width, UINT height)
{
    refWidthInv = 1.0f / static_cast<float>(width);
    refHeightInv = 1.0f / static_cast<float>(height);
}

CTexture::CTexture(const char* name, D3DFORMAT format, int width, int height) : CResource(name)
{
    if (width > 0 && height > 0 && format != D3DFMT_UNKNOWN)
        CreateBlank(static_cast<UINT>(width), static_cast<UINT>(height), format);
    else
        LoadFromFile();
}

CTexture::~CTexture()
{
    ReleaseDeviceTexture();
}

void CTexture::BuildPath(const char* fileName, char* path) const
{
    JoinFileName(path, FILE_PATH_BUFFER, nullptr, fileName, TEXTURE_FILE_EXTENSION);
}

void CTexture::LoadFromFile(const char* fileName)
{
    if (fileName == nullptr)
        fileName = name.get();
    if (fileName == nullptr)
        return;
    char path[FILE_PATH_BUFFER];
    BuildPath(fileName, path);
    if (FileExists(path)) {
        ReleaseDeviceTexture();
        fileTime = FileModificationTime(path);
        D3DXCreateTextureFromFileExA(GetD3DDevice(), path, D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN,
                                     D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0, nullptr, nullptr,
                                     &d3dTexture);
        UpdateMetrics();
    } else if (d3dTexture == nullptr) {
        CreateBlank(TEXTURE_MISSING_FILE_SIDE, TEXTURE_MISSING_FILE_SIDE, TEXTURE_MISSING_FILE_FORMAT);
    }
}

void CTexture::CreateBlank(UINT blankWidth, UINT blankHeight, D3DFORMAT format)
{
    ReleaseDeviceTexture();
    blankWidth = std::max(blankWidth, TEXTURE_MIN_BLANK_SIDE);
    blankHeight = std::max(blankHeight, TEXTURE_MIN_BLANK_SIDE);
    D3DXCreateTexture(GetD3DDevice(), blankWidth, blankHeight, 0, 0, format, D3DPOOL_MANAGED, &d3dTexture);
    UpdateMetrics();
}

void CTexture::UpdateMetrics()
{
    D3DSURFACE_DESC desc;
    if (d3dTexture != nullptr && SUCCEEDED(d3dTexture->GetLevelDesc(0, &desc))) {
        width = static_cast<WORD>(desc.Width);
        height = static_cast<WORD>(desc.Height);
    }
    normWidth = static_cast<float>(width) * refWidthInv;
    normHeight = static_cast<float>(height) * refHeightInv;
}

void CTexture::ReleaseDeviceTexture()
{
    // Every nested lock goes with the device texture, so no pointer into
    // released pixels survives.
    if (lockedBits != nullptr) {
        lockCount = 1;
        Unlock();
    }
    if (d3dTexture != nullptr) {
        d3dTexture->Release();
        d3dTexture = nullptr;
    }
}

bool CTexture::Lock(bool write, bool keep)
{
    if (lockedBits != nullptr) {
        lockCount += 1;
        return true;
    }
    if (d3dTexture == nullptr)
        return false;
    DWORD flags = 0;
    if (!write)
        flags = D3DLOCK_READONLY;
    else if (!keep)
        flags = D3DLOCK_DISCARD;
    D3DLOCKED_RECT locked;
    if (FAILED(d3dTexture->LockRect(0, &locked, nullptr, flags)) || locked.pBits == nullptr)
        return false;
    lockedPitch = locked.Pitch;
    lockedBits = static_cast<BYTE*>(locked.pBits);
    lockCount = 1;
    lockedReadOnly = !write;
    return SUCCEEDED(d3dTexture->GetLevelDesc(0, &levelDesc));
}

void CTexture::Unlock()
{
    if (lockedBits == nullptr)
        return;
    SWIMLAB_ASSERT(lockCount > 0);
    lockCount -= 1;
    if (lockCount == 0) {
        d3dTexture->UnlockRect(0);
        lockedBits = nullptr;
    }
}

void CTexture::ReadPixels(void* buffer, std::size_t byteCount) const
{
    if (lockedBits == nullptr)
        return;
    const std::size_t rowBytes = static_cast<std::size_t>(levelDesc.Width) * TEXTURE_BYTES_PER_PIXEL;
    BYTE* out = static_cast<BYTE*>(buffer);
    const BYTE* row = lockedBits;
    for (UINT y = 0; y < levelDesc.Height && byteCount > 0; ++y) {
        const std::size_t bytes = std::min(rowBytes, byteCount);
        std::memcpy(out, row, bytes);
        out += bytes;
        byteCount -= bytes;
        row += lockedPitch;
    }
}

void CTexture::WritePixels(const void* buffer, std::size_t byteCount)
{
    if (lockedBits == nullptr)
        return;
    const std::size_t rowBytes = static_cast<std::size_t>(levelDesc.Width) * TEXTURE_BYTES_PER_PIXEL;
    const BYTE* in = static_cast<const BYTE*>(buffer);
    BYTE* row = lockedBits;
    for (UINT y = 0; y < levelDesc.Height && byteCount > 0; ++y) {
        const std::size_t bytes = std::min(rowBytes, byteCount);
        std::memcpy(row, in, bytes);
        in += bytes;
        byteCount -= bytes;
        row += lockedPitch;
    }
}

bool CTexture::Refresh()
{
    if (!name || !reloadable)
        return false;
    char path[FILE_PATH_BUFFER];
    BuildPath(name.get(), path);
    if (!FileChangedSince(path, fileTime, &fileTime))
        return false;
    LoadFromFile();
    if (onReload != nullptr)
        onReload(this);
    return true;
}
