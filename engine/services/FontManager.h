// The registry of bitmap fonts: a font is read once however often it is
// asked for and re-reads its metrics when they change on disk. There is one
// at a time, reachable process-wide; it also owns the text printer's shared
// drawing state for as long as it lives.
#pragma once

#include "engine/graphics/ResourceManager.h"
#include "engine/services/BitmapFont.h"

// Room the world asks for.
constexpr int FONT_MANAGER_CAPACITY = 32;

class CFontManager : public CResourceManager {
public:
    explicit CFontManager(int capacity);
    // Tears down the text printer's state, then destroys every font.
    ~CFontManager() override;

    // A new font named key (its glyph page and metrics file share the name).
    CResource* Create(const char* key) override;
    // The font registered under name, or a new one.
    virtual CBitmapFont* Get(const char* name);
};

// The current font manager, or null.
extern CFontManager* currentFontManager;
