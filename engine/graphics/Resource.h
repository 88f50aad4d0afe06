// The base of every shared, name-keyed resource (textures, fonts): its name,
// a checksum of the name for quick lookups, and a count of repeat requests.
#pragma once

#include <memory>

// Fletcher-like checksum of a name: "abc" gives 331, "Cell" 385.
int NameChecksum(const char* text);

class CResource {
public:
    explicit CResource(const char* name);
    virtual ~CResource() = default;
    CResource(const CResource&) = delete;
    CResource& operator=(const CResource&) = delete;

    // Reloads the resource when its source changed; true when it did.
    virtual bool Refresh();

    // Keeps a private copy of name and its checksum; null changes nothing.
    void SetName(const char* name);

    int refCount = 0;              // requests after the first, less releases; may go negative
    int nameHash = 0;              // checksum of name, 0 without a name
    std::unique_ptr<char[]> name;  // the key, or null
    bool reloadable = true;        // Refresh acts only when set
};
