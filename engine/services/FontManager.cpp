#include "engine/services/FontManager.h"

#include "engine/services/TextPrinter.h"

#include <new>

CFontManager* currentFontManager = nullptr;

CFontManager::CFontManager(int capacity) : CResourceManager(capacity)
{
    currentFontManager = this;
    InitTextPrinter();
}

CFontManager::~CFontManager()
{
    ShutdownTextPrinter();
    if (currentFontManager == this)
        currentFontManager = nullptr;
}

CResource* CFontManager::Create(const char* key)
{
    return new (std::nothrow) CBitmapFont(key);
}

CBitmapFont* CFontManager::Get(const char* name)
{
    return static_cast<CBitmapFont*>(FindOrCreate(name));
}
