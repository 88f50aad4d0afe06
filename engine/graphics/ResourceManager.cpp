#include "engine/graphics/ResourceManager.h"

#include "engine/services/FileFunctions.h"
#include "engine/services/Log.h"

#include <cstring>

CResourceManager::CResourceManager(int capacity)
    : capacity(capacity > 0 ? capacity : 0), items(static_cast<std::size_t>(this->capacity))
{
}

CResourceManager::~CResourceManager()
{
    ReleaseFrom(0);
}

unsigned CResourceManager::Add(CResource* resource, const char* key)
{
    if (Find(key) != nullptr)
        LogPrintf("\nResource already exist '%s'", key);
    resource->SetName(key);
    Append(resource);
    return count;
}

void CResourceManager::OnReuse(CResource* /*resource*/) {}

void CResourceManager::ReleaseFrom(unsigned index)
{
    for (unsigned i = index; i < count; ++i)
        items[i].reset();
    if (index < count)
        count = index;
}

void CResourceManager::AddNamed(CResource* resource, const char* name)
{
    char key[RESOURCE_KEY_BUFFER];
    ComposeKey(name, key);
    Add(resource, key);
}

void CResourceManager::DecRef(CResource* resource)
{
    resource->refCount -= 1;
}

void CResourceManager::ReleaseAndClear(CResource*& resource)
{
    if (resource == nullptr)
        return;
    DecRef(resource);
    resource = nullptr;
}

void CResourceManager::Release(CResource* resource)
{
    DecRef(resource);
}

unsigned CResourceManager::RefreshAll()
{
    for (unsigned i = 0; i < count; ++i)
        if (items[i])
            items[i]->Refresh();
    return count;
}

void CResourceManager::ComposeKey(const char* name, char* buffer) const
{
    FormatBounded(buffer, RESOURCE_KEY_BUFFER, "%s%s%s", keyPrefix, name ? name : "", keySuffix);
}

CResource* CResourceManager::Find(const char* key) const
{
    const int hash = NameChecksum(key);
    for (unsigned i = 0; i < count; ++i) {
        const CResource* resource = items[i].get();
        if (resource == nullptr || resource->nameHash != hash || !resource->name)
            continue;
        if (std::strcmp(resource->name.get(), key) == 0)
            return items[i].get();
    }
    return nullptr;
}

CResource* CResourceManager::FindAndAddRef(const char* name, char* buffer)
{
    ComposeKey(name, buffer);
    CResource* resource = Find(buffer);
    if (resource != nullptr) {
        resource->refCount += 1;
        LogPrintf("\nAlready in memory %s : %d", buffer, resource->refCount);
    }
    return resource;
}

CResource* CResourceManager::FindOrCreate(const char* name)
{
    char key[RESOURCE_KEY_BUFFER];
    if (CResource* found = FindAndAddRef(name, key)) {
        OnReuse(found);
        return found;
    }
    CResource* created = Create(key);
    Append(created);
    return created;
}

void CResourceManager::Append(CResource* resource)
{
    // A full registry grows instead of writing past its end.
    if (count >= items.size()) {
        const std::size_t grown = items.empty() ? 1 : items.size() * 2;
        items.resize(grown);
        capacity = static_cast<int>(grown);
    }
    items[count].reset(resource);
    count += 1;
}
