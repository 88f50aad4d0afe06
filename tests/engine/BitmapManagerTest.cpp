#include "engine/graphics/BitmapManager.h"
#include "engine/graphics/Device.h"
#include "engine/graphics/Sprite.h"
#include "engine/services/Log.h"
#include "platform/FileIO.h"
#include "tests/support/TargaFixture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

class BitmapManager : public testing::Test {
protected:
    void SetUp() override
    {
        dir.Enter();
        OpenLog();
        SetD3DDevice(&device);
        SetTextureReferenceSize(800, 600);
    }
    void TearDown() override
    {
        SetD3DDevice(nullptr);
        CloseLog();
    }
    std::string LogText() const
    {
        const std::string text = dir.ReadText("Log.txt");
        return text.substr(text.find('\n') + 1); // after the banner line
    }

    TempFolder dir;
    IDirect3DDevice8 device{800, 600};
};

} // namespace

TEST_F(BitmapManager, StartsWithTheRegisteredPlaceholderOnly)
{
    EXPECT_EQ(currentBitmapManager, nullptr);
    CBitmapResourceAddManager manager(BITMAP_MANAGER_CAPACITY);
    EXPECT_EQ(currentBitmapManager, &manager);
    EXPECT_EQ(manager.count, 1u);
    ASSERT_NE(manager.placeholder, nullptr);
    EXPECT_EQ(manager.Find("CBitmapResourceAddManager_Dummy"), manager.placeholder);
    EXPECT_EQ(manager.placeholder->refCount, 0);
    EXPECT_EQ(manager.placeholder->width, 32);
    EXPECT_EQ(manager.placeholder->height, 32);
    ASSERT_NE(manager.placeholder->d3dTexture, nullptr);
    D3DSURFACE_DESC desc{};
    manager.placeholder->d3dTexture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8) << "the device's stand-in for 24-bit pixels";
    EXPECT_EQ(LogText(), "");
}

TEST_F(BitmapManager, RepeatRequestsKeepTheFirstFormatAndSize)
{
    dir.Write("Rock.TGA", targa::Solid(4, 2, 0xFF808080));
    dir.Write("WaterBuf.TGA", targa::Solid(4, 2, 0xFF808080));
    CBitmapResourceAddManager manager(BITMAP_MANAGER_CAPACITY);

    CTexture* rock = manager.AddBitmap("Rock", D3DFMT_UNKNOWN, -1, -1);
    EXPECT_EQ(manager.AddBitmap("Rock", D3DFMT_X8R8G8B8, 64, 64), rock);
    EXPECT_EQ(rock->refCount, 1);

    CTexture* water = manager.AddBitmap("WaterBuf", D3DFMT_X8R8G8B8, 256, 256);
    EXPECT_EQ(water->width, 256) << "a blank request ignores the file of that name";
    EXPECT_EQ(water->height, 256);
    EXPECT_EQ(manager.AddBitmap("WaterBuf", D3DFMT_UNKNOWN, -1, -1), water);
    EXPECT_EQ(water->width, 256);
    EXPECT_EQ(manager.count, 3u);
    EXPECT_EQ(LogText(), "\nAlready in memory Rock : 1\nAlready in memory WaterBuf : 1");

    EXPECT_EQ(manager.pendingFormat, D3DFMT_UNKNOWN);
    EXPECT_EQ(manager.pendingWidth, -1);
    EXPECT_EQ(manager.pendingHeight, -1);
    CTexture* direct = manager.Get("Missing");
    EXPECT_EQ(direct->width, 16) << "a direct Get loads from the file (here the missing-file blank)";
}

TEST_F(BitmapManager, RefreshAllReloadsNewerFilesOnly)
{
    dir.Write("Goal.TGA", targa::Solid(2, 2, 0xFFFFFFFF));
    SetFileTimes("Goal.TGA", 1000000000);
    CBitmapResourceAddManager manager(BITMAP_MANAGER_CAPACITY);
    CTexture* goal = manager.AddBitmap("Goal", D3DFMT_UNKNOWN, -1, -1);
    IDirect3DTexture8* before = goal->d3dTexture;
    EXPECT_EQ(manager.RefreshAll(), 2u);
    EXPECT_EQ(goal->d3dTexture, before);
    dir.Write("Goal.TGA", targa::Solid(4, 4, 0xFFFFFFFF));
    SetFileTimes("Goal.TGA", 1000000100);
    EXPECT_EQ(manager.RefreshAll(), 2u);
    EXPECT_EQ(goal->width, 4);
    EXPECT_EQ(manager.placeholder->width, 32) << "the placeholder has no file and stays";
}

TEST_F(BitmapManager, DestructionFreesEveryTextureAndClearsTheCurrentManager)
{
    IDirect3DTexture8* made[2];
    {
        CBitmapResourceAddManager manager(BITMAP_MANAGER_CAPACITY);
        {
            CSprite named("Cell");
            CSprite unnamed;
            EXPECT_EQ(unnamed.texture, manager.placeholder);
            EXPECT_EQ(unnamed.ownedTexture, nullptr);
            EXPECT_EQ(named.ownedTexture, named.texture);
            EXPECT_EQ(manager.AddBitmap("Cell", D3DFMT_UNKNOWN, -1, -1), named.texture);
            EXPECT_EQ(named.texture->refCount, 1);
        }
        EXPECT_EQ(manager.placeholder->refCount, 0) << "the default sprite released nothing";
        EXPECT_EQ(manager.Find("Cell")->refCount, 0);
        made[0] = manager.placeholder->d3dTexture;
        made[1] = static_cast<CTexture*>(manager.Find("Cell"))->d3dTexture;
        for (IDirect3DTexture8* texture : made)
            texture->AddRef();
    }
    EXPECT_EQ(currentBitmapManager, nullptr);
    for (IDirect3DTexture8* texture : made)
        EXPECT_EQ(texture->Release(), 0u) << "only the test's own reference was left";
}
