#include "engine/graphics/Resource.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr std::uint32_t CHECKSUM_MODULUS = 255;

} // namespace

int NameChecksum(const char* text)
{
    std::uint32_t s1 = 0;
    std::uint32_t s2 = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        s1 += static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(*p)));
        if (s1 >= CHECKSUM_MODULUS)
            s1 -= CHECKSUM_MODULUS;
        s2 += s1;
    }
    return static_cast<int>(s2);
}

CResource::CResource(const char* name)
{
    SetName(name);
}

bool CResource::Refresh()
{
    return false;
}

void CResource::SetName(const char* newName)
{
    if (newName == nullptr)
        return;
    const std::size_t length = std::strlen(newName);
    auto copy = std::make_unique<char[]>(length + 1);
    std::memcpy(copy.get(), newName, length + 1);
    name = std::move(copy);
    nameHash = NameChecksum(newName);
}
