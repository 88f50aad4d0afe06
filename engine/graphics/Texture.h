// A named image held as one device texture: loaded from the Targa file
// name + ".TGA" in the working directory, or blank at a requested size for
// code that paints it. Offers a nestable lock with 32-bit pixel access and
// reloads its image when the file has become newer.
#pragma once

#include "engine/graphics/Resource.h"
#include "platform/d3d8.h"

#include <cstring>
#include <cstddef>
#include <cstdint>

// 1 / the reference screen size in pixels; 1 until SetTextureReferenceSize.
// A texture's normalised size is its pixel size times these.
extern float refWidthInv;
extern float refHeightInv;

void SetTextureReferenceSize(UINT width, UINT height);

// Extension appended to every texture name to find its file.
constexpr const char* TEXTURE_FILE_EXTENSION = ".TGA";
// Size of a texture made before any device texture exists.
constexpr WORD TEXTURE_INITIAL_SIDE = 8;
// Smallest side of a blank texture.
constexpr UINT TEXTURE_MIN_BLANK_SIDE = 8;
// The blank texture that stands in for a missing image file.
constexpr UINT TEXTURE_MISSING_FILE_SIDE = 16;
constexpr D3DFORMAT TEXTURE_MISSING_FILE_FORMAT = D3DFMT_A8R8G8B8;
constexpr int TEXTURE_BYTES_PER_PIXEL = 4;

class CTexture : public CResource {
public:
    // Blank at width × height when both are positive and format is not 0;
    // otherwise loaded from the file named after the texture.
    CTexture(const char* name, D3DFORMAT format, int width, int height);
    ~CTexture() override;

    // Reloads when the file's modification time is later than the one loaded.
    bool Refresh() override;

    // Loads name + ".TGA" (the texture's own name when null). A missing file
    // keeps the current image, or gives the 16 × 16 blank when there is none;
    // an undecodable one leaves no device texture.
    void LoadFromFile(const char* fileName = nullptr);
    // Replaces the device texture with an empty one of at least 8 × 8 and a
    // full mip chain.
    void CreateBlank(UINT blankWidth, UINT blankHeight, D3DFORMAT format);
    void UpdateMetrics();
    void ReleaseDeviceTexture();

    // Locks level 0; nested calls only count and keep the outer flags.
    // write false: read only; keep false: the contents may be discarded.
    bool Lock(bool write, bool keep);
    void Unlock();
    // Valid only while locked; no bounds check.
    // Inline: the pond writes all 65536 water pixels through them every frame.
    BYTE* PixelAddress(int x, int y) const
    {
        return lockedBits + static_cast<std::ptrdiff_t>(y) * lockedPitch +
               static_cast<std::ptrdiff_t>(TEXTURE_BYTES_PER_PIXEL) * x;
    }
    // Texels are 32-bit words and are stored as such. The row pitch is kept
    // wider than 32 bits, so the compiler knows a pixel store cannot change
    // it and a loop of stores keeps it in a register.
    void SetPixel(int x, int y, DWORD value) { *reinterpret_cast<DWORD*>(PixelAddress(x, y)) = value; }
    // Copy level 0 to or from a buffer of rows of levelDesc.Width pixels
    // stored back to back, at most byteCount bytes. Do nothing unlocked.
    void ReadPixels(void* buffer, std::size_t byteCount) const;
    void WritePixels(const void* buffer, std::size_t byteCount);

    WORD width = TEXTURE_INITIAL_SIDE;  // pixels of level 0
    WORD height = TEXTURE_INITIAL_SIDE;
    float normWidth = 0.0f;             // width × refWidthInv
    float normHeight = 0.0f;            // height × refHeightInv
    IDirect3DTexture8* d3dTexture = nullptr; // one reference owned; null when none could be made
    std::ptrdiff_t lockedPitch = 0;     // bytes per row while locked
    BYTE* lockedBits = nullptr;         // level 0 while locked, else null
    D3DSURFACE_DESC levelDesc = {};     // level 0, read at each outermost lock
    bool lockedReadOnly = true;
    int lockCount = 0;
    std::int32_t fileTime = 0;          // modification time of the file last loaded
    void (*onReload)(CTexture* texture) = nullptr; // called after a successful refresh

private:
    void BuildPath(const char* fileName, char* path) const;
};
