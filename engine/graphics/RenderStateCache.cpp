#include "engine/graphics/RenderStateCache.h"

#include "engine/graphics/Device.h"
#include "engine/services/Assert.h"

#include <cstring>

DWORD renderStateCache[D3D_RENDER_STATE_COUNT];
DWORD textureStageCache[D3D_TEXTURE_STAGE_COUNT][D3D_TEXTURE_STAGE_STATE_COUNT];
IDirect3DTexture8* boundTextureCache[D3D_TEXTURE_STAGE_COUNT];

namespace {

constexpr DWORD ALL_BITS = 0xFFFFFFFFu;

} // namespace

void SetRenderStateCached(D3DRENDERSTATETYPE state, DWORD value)
{
    SWIMLAB_ASSERT(state < D3D_RENDER_STATE_COUNT);
    if (IDirect3DDevice8* device = GetD3DDevice())
        device->SetRenderState(state, value);
    renderStateCache[state] = value;
}

void SetTextureStageStateCached(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    SWIMLAB_ASSERT(stage < D3D_TEXTURE_STAGE_COUNT && type < D3D_TEXTURE_STAGE_STATE_COUNT);
    if (IDirect3DDevice8* device = GetD3DDevice())
        device->SetTextureStageState(stage, type, value);
    textureStageCache[stage][type] = value;
}

void BindTextureCached(DWORD stage, IDirect3DTexture8* texture)
{
    SWIMLAB_ASSERT(stage < D3D_TEXTURE_STAGE_COUNT);
    if (texture == boundTextureCache[stage])
        return;
    if (IDirect3DDevice8* device = GetD3DDevice())
        device->SetTexture(stage, texture);
    boundTextureCache[stage] = texture;
}

void RecordRenderState(int /*block*/, D3DRENDERSTATETYPE state, DWORD value)
{
    SWIMLAB_ASSERT(state < D3D_RENDER_STATE_COUNT);
    renderStateCache[state] = value;
}

void ClearRenderStateCaches()
{
    std::memset(renderStateCache, 0, sizeof renderStateCache);
    std::memset(textureStageCache, 0, sizeof textureStageCache);
    std::memset(boundTextureCache, 0, sizeof boundTextureCache);
}

void InitRenderStateCache()
{
    RecordRenderState(0, D3DRS_FOGENABLE, FALSE);
    RecordRenderState(0, D3DRS_FOGCOLOR, ALL_BITS);
    RecordRenderState(0, D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    RecordRenderState(0, D3DRS_FOGSTART, FloatBits(200.0f));
    RecordRenderState(0, D3DRS_FOGEND, FloatBits(1000.0f));
    RecordRenderState(0, D3DRS_FOGDENSITY, FloatBits(0.66f));
    RecordRenderState(0, D3DRS_LIGHTING, FALSE);
    RecordRenderState(0, D3DRS_SPECULARENABLE, FALSE);
    RecordRenderState(0, D3DRS_FILLMODE, D3DFILL_SOLID);
    RecordRenderState(0, D3DRS_DITHERENABLE, FALSE);
    RecordRenderState(0, D3DRS_ZENABLE, FALSE);
    RecordRenderState(0, D3DRS_AMBIENT, 0);
    RecordRenderState(0, D3DRS_ALPHABLENDENABLE, FALSE);
    RecordRenderState(0, D3DRS_SRCBLEND, D3DBLEND_ONE);
    RecordRenderState(0, D3DRS_DESTBLEND, D3DBLEND_ZERO);
    RecordRenderState(0, D3DRS_CULLMODE, D3DCULL_CCW);
    RecordRenderState(0, D3DRS_ZWRITEENABLE, TRUE);
    RecordRenderState(0, D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    RecordRenderState(0, D3DRS_NORMALIZENORMALS, FALSE);
    RecordRenderState(0, D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    RecordRenderState(0, D3DRS_STENCILENABLE, FALSE);
    RecordRenderState(0, D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
    RecordRenderState(0, D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
    RecordRenderState(0, D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    RecordRenderState(0, D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    RecordRenderState(0, D3DRS_STENCILREF, 0);
    RecordRenderState(0, D3DRS_STENCILMASK, ALL_BITS);
    RecordRenderState(0, D3DRS_STENCILWRITEMASK, ALL_BITS);
    RecordRenderState(0, D3DRS_TEXTUREFACTOR, ALL_BITS);
    RecordRenderState(0, D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
    RecordRenderState(0, D3DRS_POINTSIZE, FloatBits(1.0f));
    RecordRenderState(0, D3DRS_POINTSIZE_MIN, FloatBits(1.0f));
    RecordRenderState(0, D3DRS_POINTSPRITEENABLE, TRUE);
    RecordRenderState(0, D3DRS_POINTSCALEENABLE, TRUE);
    RecordRenderState(0, D3DRS_POINTSCALE_A, FloatBits(1.0f));
    RecordRenderState(0, D3DRS_POINTSCALE_B, FloatBits(0.0f));
    RecordRenderState(0, D3DRS_POINTSCALE_C, FloatBits(1.0f));
}

void InitTextureStageCache()
{
    IDirect3DDevice8* device = GetD3DDevice();
    for (DWORD stage = 0; stage < D3D_TEXTURE_STAGE_COUNT; ++stage) {
        IDirect3DTexture8* bound = nullptr;
        if (device)
            device->GetTexture(stage, &bound);
        boundTextureCache[stage] = bound;

        DWORD* s = textureStageCache[stage];
        s[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        s[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        s[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        s[D3DTSS_ALPHAOP] = D3DTOP_DISABLE;
        s[D3DTSS_ALPHAARG1] = D3DTA_DIFFUSE;
        s[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        s[D3DTSS_TEXCOORDINDEX] = 0;
        s[D3DTSS_ADDRESSU] = D3DTADDRESS_WRAP;
        s[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
        s[D3DTSS_BORDERCOLOR] = 0;
        s[D3DTSS_MAGFILTER] = D3DTEXF_LINEAR;
        s[D3DTSS_MINFILTER] = D3DTEXF_LINEAR;
        s[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
    }
}

void ApplyBlendMode(int mode)
{
    switch (mode) {
    case BLEND_OPAQUE:
        SetRenderStateCached(D3DRS_ALPHABLENDENABLE, FALSE);
        break;
    case BLEND_ALPHA:
        SetRenderStateCached(D3DRS_ALPHABLENDENABLE, TRUE);
        SetRenderStateCached(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        SetRenderStateCached(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        break;
    case BLEND_ADDITIVE:
        SetRenderStateCached(D3DRS_ALPHABLENDENABLE, TRUE);
        SetRenderStateCached(D3DRS_SRCBLEND, D3DBLEND_ONE);
        SetRenderStateCached(D3DRS_DESTBLEND, D3DBLEND_ONE);
        break;
    default:
        break;
    }
}

CBlendModeScope::CBlendModeScope(int mode)
    : savedEnable(renderStateCache[D3DRS_ALPHABLENDENABLE]), savedSource(renderStateCache[D3DRS_SRCBLEND]),
      savedDestination(renderStateCache[D3DRS_DESTBLEND])
{
    ApplyBlendMode(mode);
}

CBlendModeScope::~CBlendModeScope()
{
    SetRenderStateCached(D3DRS_DESTBLEND, savedDestination);
    SetRenderStateCached(D3DRS_SRCBLEND, savedSource);
    SetRenderStateCached(D3DRS_ALPHABLENDENABLE, savedEnable);
}
