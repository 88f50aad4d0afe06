#include "platform/d3dx8.h"

HRESULT D3DXCreateTexture(IDirect3DDevice8* device, UINT width, UINT height, UINT mipLevels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture8** texture)
{
    if (!device || !texture)
        return D3DERR_INVALIDCALL;
    if (format == D3DFMT_R8G8B8)
        format = D3DFMT_X8R8G8B8;
    return device->CreateTexture(width, height, mipLevels, usage, format, pool, texture);
}

HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice8*, const char*, UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL,
                                     DWORD, DWORD, D3DCOLOR, D3DXIMAGE_INFO*, PALETTEENTRY*,
                                     IDirect3DTexture8** texture)
{
    if (texture)
        *texture = nullptr;
    return E_FAIL;
}
