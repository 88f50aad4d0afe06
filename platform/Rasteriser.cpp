#include "platform/Rasteriser.h"

void DrawTriangles(const RenderTarget&, const RasterState&, const RasterVertex*, D3DPRIMITIVETYPE, UINT)
{
}
