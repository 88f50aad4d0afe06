#include "engine/graphics/DynamicVertexBuffer.h"

#include "engine/graphics/Device.h"

CDynamicVertexBuffer::CDynamicVertexBuffer(bool doubleBuffered) : doubleBuffered(doubleBuffered ? 1 : 0) {}

CDynamicVertexBuffer::~CDynamicVertexBuffer()
{
    if (bufferB != nullptr)
        bufferB->Release();
    if (bufferA != nullptr)
        bufferA->Release();
}

void CDynamicVertexBuffer::CreateBuffers(UINT triangles, UINT vertices)
{
    triangleCapacity = triangles;
    vertexCapacity = vertices != 0 ? vertices : 3 * triangles;
    byteLength = VertexSize() * vertexCapacity;
    IDirect3DDevice8* device = GetD3DDevice();
    if (device == nullptr)
        return;
    device->CreateVertexBuffer(byteLength, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, VertexFormat(), D3DPOOL_DEFAULT,
                               &bufferA);
    if (doubleBuffered)
        device->CreateVertexBuffer(byteLength, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, VertexFormat(),
                                   D3DPOOL_DEFAULT, &bufferB);
}

bool CDynamicVertexBuffer::LockVertices(UINT vertexCount, void** data)
{
    if (locked || vertexCount > vertexCapacity)
        return false;
    if (doubleBuffered)
        currentIndex = static_cast<std::uint8_t>(1 - currentIndex);
    IDirect3DVertexBuffer8* buffer = CurrentBuffer();
    if (buffer == nullptr)
        return false;
    trianglesToDraw = 0;
    BYTE* bytes = nullptr;
    if (FAILED(buffer->Lock(0, VertexSize() * vertexCount, &bytes, D3DLOCK_DISCARD)))
        return false;
    *data = bytes;
    locked = 1;
    return true;
}

bool CDynamicVertexBuffer::LockTriangles(UINT triangleCount, void** data)
{
    // Counted in 64 bits: three times a huge count must not wrap into range.
    const unsigned long long vertexCount = 3ull * triangleCount;
    if (vertexCount > vertexCapacity)
        return false;
    if (!LockVertices(static_cast<UINT>(vertexCount), data))
        return false;
    trianglesToDraw = triangleCount;
    return true;
}

void CDynamicVertexBuffer::UnlockVertices(void** data)
{
    locked = 0;
    *data = nullptr;
    if (IDirect3DVertexBuffer8* buffer = CurrentBuffer())
        buffer->Unlock();
}

void CDynamicVertexBuffer::BindStream()
{
    IDirect3DDevice8* device = GetD3DDevice();
    if (device == nullptr)
        return;
    device->SetStreamSource(0, CurrentBuffer(), VertexSize());
    device->SetVertexShader(VertexFormat());
}

void CDynamicVertexBuffer::DrawTriangles(UINT triangleCount)
{
    BindStream();
    if (triangleCount == 0)
        triangleCount = triangleCapacity;
    if (IDirect3DDevice8* device = GetD3DDevice())
        device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, triangleCount);
}

void CDynamicVertexBuffer::UnlockAndDraw(void** data, UINT triangleCount)
{
    UnlockVertices(data);
    if (triangleCount != 0)
        trianglesToDraw = triangleCount;
    DrawTriangles(trianglesToDraw);
}
