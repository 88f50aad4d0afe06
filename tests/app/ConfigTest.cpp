// The window size the application reads from "main.INI" in its start folder.
#include "app/MainApp.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

struct SizeCase {
    const char* file;     // main.INI contents, or null for no file
    const char* dataCopy; // a main.INI inside Data, or null
    DWORD width, height;
};

TEST(Config, ClientSizeComesFromTheStartFolderOrDefaults)
{
    const SizeCase cases[] = {
        {"[Screen]\nWidth=800\nHeight=600\n", nullptr, 800, 600},
        {nullptr, nullptr, 400, 300},
        {nullptr, "[Screen]\nWidth=800\nHeight=600\n", 400, 300}, // the data folder's copy is not read
        {"[Screen]\nWidth=abc\nHeight=200\n", nullptr, 400, 200},  // letters keep the default
        {"[Screen]\nWidth=640x\nHeight=480\n", nullptr, 640, 480}, // a number first is a number
        {"[Screen]\nWidth=0\nHeight=-5\n", nullptr, 400, 300},     // nonsense keeps the defaults
        {"[Screen]\nWidth=16384\nHeight=16385\n", nullptr, 16384, 300},
        {"[Other]\nWidth=800\n", nullptr, 400, 300},
        {"[Screen]\nHeight=700\n", nullptr, 400, 700},
    };
    for (const SizeCase& c : cases) {
        TempFolder dir;
        if (c.file)
            dir.Write("main.INI", c.file);
        if (c.dataCopy)
            dir.Write("Data/main.INI", c.dataCopy);
        dir.Enter();
        CMainApp app;
        EXPECT_EQ(app.ClientWidth(), c.width) << (c.file ? c.file : "(no file)");
        EXPECT_EQ(app.ClientHeight(), c.height) << (c.file ? c.file : "(no file)");
        EXPECT_EQ(GetMainApp(), &app);
    }
    EXPECT_EQ(GetMainApp(), nullptr);
}

} // namespace
