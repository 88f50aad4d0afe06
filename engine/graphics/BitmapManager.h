// The registry of all textures: every image is obtained from it by name with
// AddBitmap, loaded from its file (or made blank) on the first request and
// shared afterwards. There is one at a time, reachable process-wide.
#pragma once

#include "engine/graphics/ResourceManager.h"
#include "engine/graphics/Texture.h"

// The blank texture of sprites made without an image name.
constexpr const char* PLACEHOLDER_TEXTURE_NAME = "CBitmapResourceAddManager_Dummy";
constexpr int PLACEHOLDER_TEXTURE_SIDE = 32;
constexpr D3DFORMAT PLACEHOLDER_TEXTURE_FORMAT = D3DFMT_R8G8B8;
// Room the world asks for.
constexpr int BITMAP_MANAGER_CAPACITY = 512;

// Parameters of AddBitmap between requests: load from the file.
constexpr D3DFORMAT BITMAP_FROM_FILE_FORMAT = D3DFMT_UNKNOWN;
constexpr int BITMAP_FROM_FILE_SIDE = -1;

class CBitmapResourceAddManager : public CResourceManager {
public:
    explicit CBitmapResourceAddManager(int capacity);
    // Destroys every texture it made, the placeholder included.
    ~CBitmapResourceAddManager() override;

    // A new texture named key, blank when the pending size and format ask
    // for it, else loaded from key + ".TGA".
    CResource* Create(const char* key) override;
    virtual CTexture* Get(const char* name);

    // The texture registered under name, or a new one: blank at width ×
    // height in format when both sides are positive and format is not 0,
    // else from the file. A registered name keeps its first format and size.
    CTexture* AddBitmap(const char* name, D3DFORMAT format, int width, int height);

    CTexture* placeholder = nullptr;
    D3DFORMAT pendingFormat = BITMAP_FROM_FILE_FORMAT;
    int pendingWidth = BITMAP_FROM_FILE_SIDE;
    int pendingHeight = BITMAP_FROM_FILE_SIDE;
};

// The current bitmap manager, or null.
extern CBitmapResourceAddManager* currentBitmapManager;
