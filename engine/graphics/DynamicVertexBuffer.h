// A vertex buffer the engine refills for every draw.
#pragma once

#include "platform/d3d8.h"

#include <cstdint>

// One or two (double-buffered, alternating per lock) dynamic vertex buffers
// of a fixed capacity, refilled with a discard lock.
class CDynamicVertexBuffer {
public:
    explicit CDynamicVertexBuffer(bool doubleBuffered);
    virtual ~CDynamicVertexBuffer();
    CDynamicVertexBuffer(const CDynamicVertexBuffer&) = delete;
    CDynamicVertexBuffer& operator=(const CDynamicVertexBuffer&) = delete;

    virtual UINT VertexSize() const = 0;
    virtual DWORD VertexFormat() const = 0;

    // A vertex capacity of 0 means three vertices per triangle. Creation
    // failures leave the buffer missing, so later locks fail.
    void CreateBuffers(UINT triangles, UINT vertices);
    bool LockVertices(UINT vertexCount, void** data);
    bool LockTriangles(UINT triangleCount, void** data);
    // Clears the caller's pointer.
    void UnlockVertices(void** data);
    void BindStream();
    // 0 draws the whole capacity.
    void DrawTriangles(UINT triangleCount);
    // 0 draws the count given to the last LockTriangles.
    void UnlockAndDraw(void** data, UINT triangleCount);

    IDirect3DVertexBuffer8* bufferA = nullptr;
    IDirect3DVertexBuffer8* bufferB = nullptr; // only when double-buffered
    std::uint8_t locked = 0;
    std::uint8_t doubleBuffered;
    std::uint8_t currentIndex = 0; // 0 selects bufferA, 1 bufferB
    UINT triangleCapacity = 0;
    UINT vertexCapacity = 0;
    UINT byteLength = 0;
    UINT trianglesToDraw = 0;

private:
    IDirect3DVertexBuffer8* CurrentBuffer() const { return currentIndex == 0 ? bufferA : bufferB; }
};
