// The INI reader: the input is the file; its first byte picks the size of
// the value buffer (0 … 15 bytes, allocated exactly, so any write past it is
// caught), and the value is read as the program reads the window size.
#include "platform/Win32.h"
#include "tests/fuzz/FuzzFolder.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr std::size_t BUFFER_SIZES = 16;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::size_t bufferSize = size > 0 ? data[0] % BUFFER_SIZES : 0;
    WriteFuzzFile("main.INI", size > 0 ? data + 1 : data, size > 0 ? size - 1 : 0);
    const char* keys[] = {"Width", "Height", ""};
    for (const char* key : keys) {
        std::unique_ptr<char[]> value(bufferSize > 0 ? new char[bufferSize] : nullptr);
        const DWORD length =
            GetPrivateProfileStringA("Screen", key, "400", value.get(), static_cast<DWORD>(bufferSize), "main.INI");
        if (bufferSize == 0) {
            if (length != 0)
                __builtin_trap();
            continue;
        }
        // Always terminated inside the buffer, and the length is the text's.
        if (length >= bufferSize || std::strlen(value.get()) != length)
            __builtin_trap();
        int side = 0;
        std::sscanf(value.get(), "%d", &side);
    }
    return 0;
}
