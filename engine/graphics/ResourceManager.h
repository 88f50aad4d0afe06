// The base of the resource managers: a registry that owns its resources,
// finds them by key (prefix + name + suffix, compared exactly) and creates
// them on the first request. Releasing a resource only lowers its count;
// every resource lives until the registry is emptied or destroyed.
#pragma once

#include "engine/graphics/Resource.h"

#include <memory>
#include <vector>

// Size of a key buffer, terminator included; longer keys are cut.
constexpr int RESOURCE_KEY_BUFFER = 512;
constexpr int RESOURCE_KEY_PREFIX_BUFFER = 256;
constexpr int RESOURCE_KEY_SUFFIX_BUFFER = 6;

class CResourceManager {
public:
    explicit CResourceManager(int capacity);
    CResourceManager(const CResourceManager&) = delete;
    CResourceManager& operator=(const CResourceManager&) = delete;

    // Registers a resource made elsewhere under key (a duplicate key is
    // logged and registered all the same). Returns the new count.
    virtual unsigned Add(CResource* resource, const char* key);
    // Called by the find-or-create with a resource it found.
    virtual void OnReuse(CResource* resource);
    // A new, unregistered resource named key, or null.
    virtual CResource* Create(const char* key) = 0;
    virtual ~CResourceManager();
    // Destroys the resources at index … count − 1; count becomes index.
    virtual void ReleaseFrom(unsigned index);
    virtual void AddNamed(CResource* resource, const char* name);
    virtual void DecRef(CResource* resource);
    // DecRef and null the pointer, when it is not null.
    virtual void ReleaseAndClear(CResource*& resource);
    virtual void Release(CResource* resource);
    // Refreshes every resource in registration order; returns count.
    virtual unsigned RefreshAll();

    // keyPrefix + name + keySuffix into a buffer of RESOURCE_KEY_BUFFER characters.
    void ComposeKey(const char* name, char* buffer) const;
    // The first registered resource with this key, or null.
    CResource* Find(const char* key) const;
    // Find on the composed key; a hit raises its refCount and is logged.
    CResource* FindAndAddRef(const char* name, char* buffer);

    char keyPrefix[RESOURCE_KEY_PREFIX_BUFFER] = {};
    char keySuffix[RESOURCE_KEY_SUFFIX_BUFFER] = {};
    int capacity;
    std::vector<std::unique_ptr<CResource>> items; // capacity entries; 0 … count − 1 in use
    unsigned count = 0;

protected:
    // The find-or-create behind the managers' Get: a registered resource
    // (refCount raised, reuse logged) or a new one from Create, registered
    // even when null.
    CResource* FindOrCreate(const char* name);

private:
    // Stores at position count, growing the array when it is full.
    void Append(CResource* resource);
};
