#include "engine/graphics/BitmapManager.h"

#include <new>

CBitmapResourceAddManager* currentBitmapManager = nullptr;

CBitmapResourceAddManager::CBitmapResourceAddManager(int capacity) : CResourceManager(capacity)
{
    currentBitmapManager = this;
    placeholder = AddBitmap(PLACEHOLDER_TEXTURE_NAME, PLACEHOLDER_TEXTURE_FORMAT, PLACEHOLDER_TEXTURE_SIDE,
                            PLACEHOLDER_TEXTURE_SIDE);
}

CBitmapResourceAddManager::~CBitmapResourceAddManager()
{
    if (placeholder != nullptr)
        DecRef(placeholder);
    if (currentBitmapManager == this)
        currentBitmapManager = nullptr;
}

CResource* CBitmapResourceAddManager::Create(const char* key)
{
    return new (std::nothrow) CTexture(key, pendingFormat, pendingWidth, pendingHeight);
}

CTexture* CBitmapResourceAddManager::Get(const char* name)
{
    return static_cast<CTexture*>(FindOrCreate(name));
}

CTexture* CBitmapResourceAddManager::AddBitmap(const char* name, D3DFORMAT format, int width, int height)
{
    pendingFormat = format;
    pendingWidth = width;
    pendingHeight = height;
    CTexture* result = Get(name);
    pendingFormat = BITMAP_FROM_FILE_FORMAT;
    pendingWidth = BITMAP_FROM_FILE_SIDE;
    pendingHeight = BITMAP_FROM_FILE_SIDE;
    return result;
}
