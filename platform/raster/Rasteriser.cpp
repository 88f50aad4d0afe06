// The software device's triangle pipeline, in the order a triangle passes
// through it:
//   1. transform   vertices × (world · view · projection), divide by w
//   2. viewport    clip x −1…1 → 0…W, clip y 1…−1 → 0…H; snap to 1/256 pixel
//   3. set-up      cull, edge functions with the top-left rule, attribute planes
//   4. span loop   each covered row as one span, attributes stepped in fixed point
//   5. sample      point or bilinear, wrap or clamp, into a span buffer
//   6. combine     texture-stage 0 colour and alpha operations
//   7. blend       ONE / ZERO / SRCALPHA / INVSRCALPHA factors into the target
//
// Raster rules: pixel centres at integer coordinates, texel centres at
// half-integers, the top-left fill rule evaluated exactly on the snapped
// vertices (so triangles sharing an edge neither overlap nor leave a gap),
// attributes interpolated affinely.
//
// Steps 1 to 3 run as each draw comes; steps 4 to 7 run on horizontal bands
// of the target side by side. A frame likely to differ from the last one
// is shaded while it is drawn, the band threads following the drawing; one
// likely drawn alike waits whole in a PendingShading until its pixels are
// needed, so that the bands it draws alike can be copied.
//
// Stages 5 to 7 are in RasterStages.cpp; colour arithmetic in PixelMath.h.
#include "platform/raster/Rasteriser.h"
#include "platform/raster/BandWorkers.h"
#include "platform/raster/RasterStages.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace raster;

constexpr int SUB_PIXEL_BITS = 8; // vertex positions snap to 1/256 pixel
constexpr std::int64_t SUB_PIXEL = std::int64_t{1} << SUB_PIXEL_BITS;
// Larger screen coordinates are clipped to the guard band first, so that
// edge functions stay inside 64 bits.
constexpr float GUARD_BAND = 1 << 20;
// Texel coordinates and their gradients are limited so that attribute
// planes stay inside 64 bits anywhere on screen.
constexpr double MAX_TEXEL_COORDINATE = 1 << 30;
constexpr double MAX_TEXEL_GRADIENT = 1 << 20;
constexpr int ATTRIBUTES = 6;  // u, v, a, r, g, b
// Fewer than one band in this many shaded anew: the calling thread does it all.
constexpr long FEW_BANDS_REDRAWN = 4;

// A vertex after the viewport: screen pixels, channels as floats 0…255.
struct ScreenVertex {
    float x, y;
    float colour[4]; // a, r, g, b
    float u, v;
};

// Attribute planes of one triangle and what holds for all of it.
struct Gradients {
    double x0, y0;
    double value[ATTRIBUTES]; // at (x0, y0): u, v in texels; a, r, g, b
    double ddx[ATTRIBUTES], ddy[ATTRIBUTES];
    bool diffuseConstant;
    std::uint32_t diffuse; // when constant
    Filter filter;
};

struct SetUp;
struct Drawn;

// One draw being set up: its target, its resolved states, and where its
// triangles go.
struct Recording {
    const RenderTarget& target;
    const Pipeline& pipe;
    std::uint32_t pipeline; // its index among the pending pipelines
    PendingShading::Impl& pending;

    // Set-ups are made in place at the end of the round's list: Open adds
    // `count` blank ones; Keep makes the first `kept` of them a job each,
    // KeepPair the two one job of a plane, and both drop the rest.
    SetUp* Open(std::size_t count);
    void Keep(std::size_t kept);
    void KeepPair();
    std::size_t opened = 0; // where the set-ups opened last begin
};

void RasteriseTriangle(Recording& r, const ScreenVertex (&tri)[3]);

// ---------------------------------------------------------------------------
// The device states resolved for the stages.

Filter ToFilter(DWORD f) { return f == D3DTEXF_LINEAR ? Filter::LINEAR : Filter::POINT; }

Address ToAddress(DWORD a, int side)
{
    if (a == D3DTADDRESS_CLAMP)
        return Address::CLAMP;
    return (side & (side - 1)) == 0 ? Address::WRAP_MASK : Address::WRAP_MODULO;
}

// CURRENT at stage 0 is the diffuse colour; so is any argument not honoured.
Source ToSource(DWORD arg) { return (arg & 0xF) == D3DTA_TEXTURE ? Source::TEXTURE : Source::DIFFUSE; }

// A disabled colour stage passes the diffuse colour and alpha on unchanged;
// a disabled alpha stage under an enabled colour stage passes diffuse alpha.
ChannelOp ToChannelOp(DWORD op, DWORD arg1, DWORD arg2)
{
    switch (op) {
    case D3DTOP_SELECTARG1: return {ToSource(arg1), ToSource(arg1), false};
    case D3DTOP_SELECTARG2: return {ToSource(arg2), ToSource(arg2), false};
    case D3DTOP_MODULATE: return {ToSource(arg1), ToSource(arg2), true};
    default: return {Source::DIFFUSE, Source::DIFFUSE, false};
    }
}

bool Uses(const ChannelOp& op, Source s) { return op.a == s || (op.modulate && op.b == s); }

BlendMode ToBlendMode(const RasterState& state)
{
    if (!state.blendEnable || (state.srcBlend == D3DBLEND_ONE && state.destBlend == D3DBLEND_ZERO))
        return BlendMode::REPLACE;
    if (state.srcBlend == D3DBLEND_SRCALPHA && state.destBlend == D3DBLEND_INVSRCALPHA)
        return BlendMode::ALPHA;
    if (state.srcBlend == D3DBLEND_ONE && state.destBlend == D3DBLEND_ONE)
        return BlendMode::ADD;
    return BlendMode::GENERAL;
}

Pipeline Resolve(const RasterState& state)
{
    Pipeline pipe{};
    const RasterTextureStage& st = state.stage;
    if (const IDirect3DTexture8* t = state.texture) {
        Sampler& s = pipe.sampler;
        s.texels = t->Texels();
        s.width = static_cast<int>(t->Width());
        s.height = static_cast<int>(t->Height());
        s.alphaOr = t->Format() == D3DFMT_A8R8G8B8 ? 0u : 0xFF000000u;
        s.magFilter = ToFilter(st.magFilter);
        s.minFilter = ToFilter(st.minFilter);
        s.addressU = ToAddress(st.addressU, s.width);
        s.addressV = ToAddress(st.addressV, s.height);
    }
    if (st.colourOp == D3DTOP_DISABLE) {
        pipe.colour = pipe.alpha = {Source::DIFFUSE, Source::DIFFUSE, false};
    } else {
        pipe.colour = ToChannelOp(st.colourOp, st.colourArg1, st.colourArg2);
        pipe.alpha = ToChannelOp(st.alphaOp, st.alphaArg1, st.alphaArg2);
    }
    const ChannelOp& c = pipe.colour;
    const ChannelOp& a = pipe.alpha;
    pipe.modulateBoth = c.modulate && a.modulate && c.a != c.b && a.a != a.b;
    pipe.usesTexture = Uses(pipe.colour, Source::TEXTURE) || Uses(pipe.alpha, Source::TEXTURE);
    pipe.usesDiffuse = Uses(pipe.colour, Source::DIFFUSE) || Uses(pipe.alpha, Source::DIFFUSE);
    pipe.blend = ToBlendMode(state);
    pipe.srcBlend = state.srcBlend;
    pipe.destBlend = state.destBlend;
    pipe.cullMode = state.cullMode;
    return pipe;
}

// ---------------------------------------------------------------------------
// 1. Transform and 2. viewport.

bool TransformVertex(const D3DMATRIX& m, const TexturedVertex& in, int width, int height, ScreenVertex& out)
{
    const float x = in.x * m._11 + in.y * m._21 + in.z * m._31 + m._41;
    const float y = in.x * m._12 + in.y * m._22 + in.z * m._32 + m._42;
    const float w = in.x * m._14 + in.y * m._24 + in.z * m._34 + m._44;
    if (!(w > 0.0f))
        return false; // behind the eye; projections here are orthographic
    out.x = (x / w + 1.0f) * (0.5f * static_cast<float>(width));
    out.y = (1.0f - y / w) * (0.5f * static_cast<float>(height));
    if (!std::isfinite(out.x) || !std::isfinite(out.y))
        return false;
    out.colour[0] = static_cast<float>(in.diffuse >> 24);
    out.colour[1] = static_cast<float>((in.diffuse >> 16) & 0xFF);
    out.colour[2] = static_cast<float>((in.diffuse >> 8) & 0xFF);
    out.colour[3] = static_cast<float>(in.diffuse & 0xFF);
    out.u = std::isfinite(in.u) ? in.u : 0.0f;
    out.v = std::isfinite(in.v) ? in.v : 0.0f;
    return true;
}

ScreenVertex Lerp(const ScreenVertex& a, const ScreenVertex& b, float t)
{
    ScreenVertex r;
    r.x = a.x + (b.x - a.x) * t;
    r.y = a.y + (b.y - a.y) * t;
    for (int i = 0; i < 4; ++i)
        r.colour[i] = a.colour[i] + (b.colour[i] - a.colour[i]) * t;
    r.u = a.u + (b.u - a.u) * t;
    r.v = a.v + (b.v - a.v) * t;
    return r;
}

// Cuts a triangle reaching well beyond the guard band down to it (the
// margin keeps the cut vertices' rounding from asking for another cut). Far
// off screen, so the new vertices' rounding is never seen.
void ClipToGuardBand(Recording& r, const ScreenVertex (&tri)[3])
{
    ScreenVertex polygon[9], next[9];
    int count = 3;
    std::copy(tri, tri + 3, polygon);
    for (int plane = 0; plane < 4 && count >= 3; ++plane) {
        auto distance = [plane](const ScreenVertex& p) {
            switch (plane) {
            case 0: return GUARD_BAND - p.x;
            case 1: return p.x + GUARD_BAND;
            case 2: return GUARD_BAND - p.y;
            default: return p.y + GUARD_BAND;
            }
        };
        int out = 0;
        for (int i = 0; i < count; ++i) {
            const ScreenVertex& a = polygon[i];
            const ScreenVertex& b = polygon[(i + 1) % count];
            const float da = distance(a), db = distance(b);
            if (da >= 0.0f)
                next[out++] = a;
            if ((da >= 0.0f) != (db >= 0.0f)) {
                ScreenVertex cut = Lerp(a, b, da / (da - db));
                float& onPlane = plane < 2 ? cut.x : cut.y;
                onPlane = (plane % 2 == 0) ? GUARD_BAND : -GUARD_BAND;
                next[out++] = cut;
            }
        }
        count = out;
        std::copy(next, next + count, polygon);
    }
    for (int i = 1; i + 1 < count; ++i) {
        const ScreenVertex fan[3] = {polygon[0], polygon[i], polygon[i + 1]};
        RasteriseTriangle(r, fan);
    }
}

// ---------------------------------------------------------------------------
// 3. Set-up.

// Nearest integer, halves away from zero; for values well inside 64 bits.
std::int64_t RoundToInt(double x)
{
    return static_cast<std::int64_t>(x >= 0.0 ? x + 0.5 : x - 0.5);
}

std::int64_t Snap(float coordinate)
{
    // Floor without a library call; coordinates inside the guard band keep
    // the conversion well inside 64 bits.
    const double scaled = static_cast<double>(coordinate) * SUB_PIXEL + 0.5;
    const std::int64_t truncated = static_cast<std::int64_t>(scaled);
    return truncated - (static_cast<double>(truncated) > scaled);
}

// An edge function E(p) = A·(px − xa) + B·(py − ya) in sub-pixel units,
// positive inside. A pixel is covered when E ≥ bias: bias 0 on top and left
// edges (the pixel centre on the edge is covered), 1 on the others.
//
// On row py, E − bias = step·px + base. The covered columns end at
// F = floor(base / |step|): px ≥ −F when step > 0, px ≤ F when step < 0;
// with step 0 all or none are covered as base ≥ 0. F is kept as quotient
// and remainder and stepped from row to row, exactly and without dividing.
struct Edge {
    std::int64_t step;
    std::int64_t quotient, remainder;   // F and base − F·|step| on the current row
    std::int64_t rowQuotient, rowRemainder; // the same split of base's change per row
    std::int64_t divisor;               // |step|, or 1 for horizontal edges
    bool operator==(const Edge&) const = default;
};

// Floor division with a remainder in [0, d) for d > 0.
void FloorDivide(std::int64_t n, std::int64_t d, std::int64_t& q, std::int64_t& r)
{
    q = n / d;
    r = n % d;
    if (r < 0) {
        r += d;
        --q;
    }
}

Edge MakeEdge(std::int64_t xa, std::int64_t ya, std::int64_t xb, std::int64_t yb, std::int64_t firstRow)
{
    const std::int64_t a = ya - yb, b = xb - xa;
    const bool left = a > 0;            // inside lies to its right
    const bool top = a == 0 && b > 0;   // horizontal, inside below it
    const std::int64_t bias = (left || top) ? 0 : 1;
    Edge e{};
    e.step = a * SUB_PIXEL;
    e.divisor = a == 0 ? 1 : (a > 0 ? e.step : -e.step);
    const std::int64_t base = b * (firstRow * SUB_PIXEL - ya) - a * xa - bias;
    FloorDivide(base, e.divisor, e.quotient, e.remainder);
    FloorDivide(b * SUB_PIXEL, e.divisor, e.rowQuotient, e.rowRemainder);
    return e;
}

// Narrows [xl, xr] to the pixels of the current row that the edge covers.
void ClipSpanToEdge(const Edge& e, std::int64_t& xl, std::int64_t& xr)
{
    if (e.step > 0)
        xl = std::max(xl, -e.quotient);
    else if (e.step < 0)
        xr = std::min(xr, e.quotient);
    else if (e.quotient < 0)
        xr = xl - 1;
}

// The carry comes at irregular rows on slanted edges, so it is added
// rather than branched on.
void NextRow(Edge& e)
{
    e.remainder += e.rowRemainder;
    const std::int64_t carry = e.remainder >= e.divisor;
    e.quotient += e.rowQuotient + carry;
    e.remainder -= e.divisor & -carry;
}

// `rows` calls of NextRow at once, exactly: a band starts its triangles at
// its own first row.
void SkipRows(Edge& e, std::int64_t rows)
{
    const std::int64_t remainder = e.remainder + rows * e.rowRemainder;
    e.quotient += rows * e.rowQuotient + remainder / e.divisor;
    e.remainder = remainder % e.divisor;
}

Gradients MakeGradients(const Pipeline& pipe, const double (&x)[3], const double (&y)[3], const ScreenVertex (&tri)[3])
{
    Gradients g{};
    const double w = pipe.sampler.width, h = pipe.sampler.height;
    double values[3][ATTRIBUTES];
    for (int i = 0; i < 3; ++i) {
        values[i][0] = std::clamp(static_cast<double>(tri[i].u) * w, -MAX_TEXEL_COORDINATE, MAX_TEXEL_COORDINATE);
        values[i][1] = std::clamp(static_cast<double>(tri[i].v) * h, -MAX_TEXEL_COORDINATE, MAX_TEXEL_COORDINATE);
        for (int c = 0; c < 4; ++c)
            values[i][2 + c] = tri[i].colour[c];
    }
    const double x10 = x[1] - x[0], y10 = y[1] - y[0], x20 = x[2] - x[0], y20 = y[2] - y[0];
    const double inverseArea = 1.0 / (x10 * y20 - x20 * y10);
    g.x0 = x[0];
    g.y0 = y[0];
    for (int k = 0; k < ATTRIBUTES; ++k) {
        const double d10 = values[1][k] - values[0][k], d20 = values[2][k] - values[0][k];
        g.value[k] = values[0][k];
        g.ddx[k] = (d10 * y20 - d20 * y10) * inverseArea;
        g.ddy[k] = (d20 * x10 - d10 * x20) * inverseArea;
    }
    for (int k = 0; k < 2; ++k) {
        g.ddx[k] = std::clamp(g.ddx[k], -MAX_TEXEL_GRADIENT, MAX_TEXEL_GRADIENT);
        g.ddy[k] = std::clamp(g.ddy[k], -MAX_TEXEL_GRADIENT, MAX_TEXEL_GRADIENT);
    }
    g.diffuseConstant = true;
    for (int c = 0; c < 4; ++c)
        g.diffuseConstant = g.diffuseConstant && tri[0].colour[c] == tri[1].colour[c] &&
                            tri[0].colour[c] == tri[2].colour[c];
    g.diffuse = (static_cast<std::uint32_t>(tri[0].colour[0]) << 24) |
                (static_cast<std::uint32_t>(tri[0].colour[1]) << 16) |
                (static_cast<std::uint32_t>(tri[0].colour[2]) << 8) | static_cast<std::uint32_t>(tri[0].colour[3]);
    // Texels per pixel decide between the magnification and minification filter.
    const double texelArea = std::fabs(g.ddx[0] * g.ddy[1] - g.ddy[0] * g.ddx[1]);
    g.filter = texelArea > 1.0 ? pipe.sampler.minFilter : pipe.sampler.magFilter;
    return g;
}

bool OutsideGuardBand(const ScreenVertex (&tri)[3])
{
    for (const ScreenVertex& v : tri)
        if (std::fabs(v.x) > 2 * GUARD_BAND || std::fabs(v.y) > 2 * GUARD_BAND)
            return true;
    return false;
}

// Attribute values of a triangle as a fixed-point plane: at the bounding
// box's first pixel, and the steps per column and per row.
struct Plane {
    std::int64_t at, dx, dy;
    bool operator==(const Plane&) const = default;
};

// A triangle set up for its span loop. Value-initialised, so that two set
// up alike compare equal.
struct SetUp {
    Edge edges[3];
    std::int64_t rowFirst, rowLast, colFirst, colLast;
    Plane planes[ATTRIBUTES];
    Span span; // what holds for all of its spans
    bool operator==(const SetUp&) const = default;
};

// False when the triangle covers no pixel centre of the target.
bool SetUpTriangle(const RenderTarget& target, const Pipeline& pipe, const ScreenVertex (&tri)[3], SetUp& t)
{
    std::int64_t sx[3], sy[3];
    for (int i = 0; i < 3; ++i) {
        sx[i] = Snap(tri[i].x);
        sy[i] = Snap(tri[i].y);
    }
    // Positive area: clockwise as seen on the screen (y down).
    const std::int64_t area = (sx[1] - sx[0]) * (sy[2] - sy[0]) - (sx[2] - sx[0]) * (sy[1] - sy[0]);
    if (area == 0)
        return false;
    if ((pipe.cullMode == D3DCULL_CW && area > 0) || (pipe.cullMode == D3DCULL_CCW && area < 0))
        return false;
    int order[3] = {0, 1, 2};
    if (area < 0)
        std::swap(order[1], order[2]);

    const auto [minY, maxY] = std::minmax({sy[0], sy[1], sy[2]});
    const auto [minX, maxX] = std::minmax({sx[0], sx[1], sx[2]});
    // Pixel rows and columns whose centres lie within the bounding box.
    t.rowFirst = std::max<std::int64_t>((minY + SUB_PIXEL - 1) >> SUB_PIXEL_BITS, 0);
    t.rowLast = std::min<std::int64_t>(maxY >> SUB_PIXEL_BITS, target.height - 1);
    t.colFirst = std::max<std::int64_t>((minX + SUB_PIXEL - 1) >> SUB_PIXEL_BITS, 0);
    t.colLast = std::min<std::int64_t>(maxX >> SUB_PIXEL_BITS, target.width - 1);
    if (t.rowFirst > t.rowLast || t.colFirst > t.colLast)
        return false;
    for (int i = 0; i < 3; ++i) {
        const int a = order[i], b = order[(i + 1) % 3];
        t.edges[i] = MakeEdge(sx[a], sy[a], sx[b], sy[b], t.rowFirst);
    }

    double x[3], y[3];
    for (int i = 0; i < 3; ++i) {
        x[i] = static_cast<double>(sx[i]) / SUB_PIXEL;
        y[i] = static_cast<double>(sy[i]) / SUB_PIXEL;
    }
    const Gradients g = MakeGradients(pipe, x, y, tri);
    const double ax = static_cast<double>(t.colFirst) - g.x0, ay = static_cast<double>(t.rowFirst) - g.y0;
    for (int k = 0; k < ATTRIBUTES; ++k) {
        const double scale = k < 2 ? static_cast<double>(TEXEL_ONE) : static_cast<double>(1 << COLOUR_BITS);
        const double at = g.value[k] + g.ddx[k] * ax + g.ddy[k] * ay;
        t.planes[k] = {RoundToInt(at * scale), RoundToInt(g.ddx[k] * scale), RoundToInt(g.ddy[k] * scale)};
    }
    t.span.du = t.planes[0].dx;
    t.span.dv = t.planes[1].dx;
    for (int c = 0; c < 4; ++c)
        t.span.dc[c] = t.planes[2 + c].dx;
    t.span.diffuseConstant = g.diffuseConstant;
    t.span.diffuse = g.diffuse;
    t.span.kernels = PickKernels(pipe, g.filter, t.span.du, t.span.dv, g.diffuseConstant, g.diffuse);
    return true;
}

// 4. Span loop.

// The rows of the target that one thread shades, top to bottom. When a band
// follows, this band's last row is shaded in a copy of its own: a span's
// groups of four run up to TARGET_SLACK pixels past its end, which on the
// last row are the next band's first pixels.
struct Band {
    std::uint32_t* pixels;
    int width;
    std::int64_t top, bottom;
    std::uint32_t* lastRow; // null when the band ends the target

    std::uint32_t* Row(std::int64_t py) const
    {
        return py == bottom && lastRow ? lastRow : pixels + py * width;
    }
};

// Columns xl…xr of the triangle's next row (none when xl > xr).
void NextSpan(SetUp& t, std::int64_t& xl, std::int64_t& xr)
{
    xl = t.colFirst;
    xr = t.colLast;
    for (Edge& e : t.edges) {
        ClipSpanToEdge(e, xl, xr);
        NextRow(e);
    }
}

// Moves the triangle's edges on to row py (at or below its first row).
void StartAtRow(SetUp& t, std::int64_t py)
{
    if (py > t.rowFirst)
        for (Edge& e : t.edges)
            SkipRows(e, py - t.rowFirst);
}

void ShadeRow(const Band& band, const Pipeline& pipe, SetUp& t, std::int64_t py, std::int64_t xl, std::int64_t xr)
{
    const std::int64_t ox = xl - t.colFirst, oy = py - t.rowFirst;
    auto at = [&](int k) { return t.planes[k].at + t.planes[k].dx * ox + t.planes[k].dy * oy; };
    Span& span = t.span;
    span.target = band.Row(py) + xl;
    span.count = static_cast<int>(xr - xl + 1);
    // The next row's pixels are about as far along; fetch them while this row shades.
    __builtin_prefetch(span.target + band.width, 1);
    __builtin_prefetch(span.target + band.width + span.count, 1);
    span.u = at(0);
    span.v = at(1);
    for (int c = 0; c < 4; ++c)
        span.c[c] = at(2 + c);
    ShadeSpan(pipe, span);
}

void DrawRows(const Band& band, const Pipeline& pipe, const SetUp& triangle)
{
    const std::int64_t first = std::max(triangle.rowFirst, band.top), last = std::min(triangle.rowLast, band.bottom);
    if (first > last)
        return;
    SetUp t = triangle; // each band steps its own edges
    StartAtRow(t, first);
    for (std::int64_t py = first; py <= last; ++py) {
        std::int64_t xl, xr;
        NextSpan(t, xl, xr);
        if (xl <= xr)
            ShadeRow(band, pipe, t, py, xl, xr);
    }
}

void RasteriseTriangle(Recording& r, const ScreenVertex (&tri)[3])
{
    if (OutsideGuardBand(tri))
        return ClipToGuardBand(r, tri);
    SetUp* t = r.Open(1);
    r.Keep(SetUpTriangle(r.target, r.pipe, tri, *t) ? 1 : 0);
}

// Whether b's attributes equal a's at every pixel, exactly.
bool SamePlanes(const SetUp& a, const SetUp& b)
{
    if (a.span.kernels.sample != b.span.kernels.sample || a.span.kernels.shortSpans != b.span.kernels.shortSpans ||
        a.span.diffuseConstant != b.span.diffuseConstant ||
        a.span.diffuse != b.span.diffuse)
        return false;
    const std::int64_t dc = b.colFirst - a.colFirst, dr = b.rowFirst - a.rowFirst;
    for (int k = 0; k < ATTRIBUTES; ++k) {
        const Plane &p = a.planes[k], &q = b.planes[k];
        if (p.dx != q.dx || p.dy != q.dy || q.at != p.at + p.dx * dc + p.dy * dr)
            return false;
    }
    return true;
}

// Two triangles of one plane, such as a sprite's, each row's two spans
// meeting at the shared edge shaded as one span: the same pixels in half
// the spans.
void DrawPlanePair(const Band& band, const Pipeline& pipe, const SetUp& first, const SetUp& second)
{
    const std::int64_t firstRow = std::max(std::min(first.rowFirst, second.rowFirst), band.top);
    const std::int64_t last = std::min(std::max(first.rowLast, second.rowLast), band.bottom);
    if (firstRow > last)
        return;
    SetUp a = first, b = second; // each band steps its own edges
    StartAtRow(a, firstRow);
    StartAtRow(b, firstRow);
    for (std::int64_t py = firstRow; py <= last; ++py) {
        std::int64_t al = 0, ar = -1, bl = 0, br = -1;
        if (py >= a.rowFirst && py <= a.rowLast)
            NextSpan(a, al, ar);
        if (py >= b.rowFirst && py <= b.rowLast)
            NextSpan(b, bl, br);
        if (al > ar) {
            if (bl <= br)
                ShadeRow(band, pipe, b, py, bl, br);
        } else if (bl > br) {
            ShadeRow(band, pipe, a, py, al, ar);
        } else if (ar + 1 == bl) {
            ShadeRow(band, pipe, a, py, al, br);
        } else if (br + 1 == al) {
            ShadeRow(band, pipe, a, py, bl, ar);
        } else {
            ShadeRow(band, pipe, a, py, al, ar);
            ShadeRow(band, pipe, b, py, bl, br);
        }
    }
}

// Two consecutive triangles of a strip or a list; null when a vertex is not
// visible.
void RasterisePair(Recording& r, const ScreenVertex (*first)[3], const ScreenVertex (*second)[3])
{
    if (!first || !second || OutsideGuardBand(*first) || OutsideGuardBand(*second)) {
        if (first)
            RasteriseTriangle(r, *first);
        if (second)
            RasteriseTriangle(r, *second);
        return;
    }
    SetUp* t = r.Open(2);
    const bool drawsA = SetUpTriangle(r.target, r.pipe, *first, t[0]);
    const bool drawsB = SetUpTriangle(r.target, r.pipe, *second, t[1]);
    if (drawsA && drawsB && SamePlanes(t[0], t[1]))
        return r.KeepPair();
    if (!drawsA && drawsB)
        t[0] = t[1];
    r.Keep(static_cast<std::size_t>(drawsA) + static_cast<std::size_t>(drawsB));
}

// A triangle, or a plane's pair, waiting for its rows to be shaded.
struct Job {
    std::uint32_t pipeline;
    std::uint32_t first;
    std::int32_t second; // −1 when alone
    bool operator==(const Job&) const = default;
};

// A draw as it was recorded: what its set-ups follow from, and where they
// and its jobs lie in the round's lists (each draw's follow the last one's).
struct Call {
    D3DMATRIX transform;
    int targetWidth, targetHeight;
    raster::KernelChoice kernels;
    D3DPRIMITIVETYPE type;
    UINT primitives;
    std::uint32_t pipeline;
    std::size_t vertexFirst, vertexCount;
    std::size_t setUpFirst, setUpEnd, jobFirst, jobEnd;
    // Made as the round before's draw of its place, whose jobs it copied:
    // they compare equal job for job.
    bool repeated;
};

// What a round of drawing left to shade: an optional clear, then the jobs in
// the order they were drawn.
struct Drawn {
    std::vector<Pipeline> pipelines;
    std::vector<std::uint64_t> textureContents; // per pipeline: its texture's contents, 0 for none
    std::vector<SetUp> setUps;
    std::vector<Job> jobs;
    std::vector<Call> calls;
    std::vector<TexturedVertex> vertices; // every call's, as given
    bool clear = false;
    std::uint32_t clearColour = 0;

    void Forget()
    {
        pipelines.clear();
        textureContents.clear();
        setUps.clear();
        jobs.clear();
        calls.clear();
        vertices.clear();
        clear = false;
    }
    bool SameJob(const Drawn& other, std::size_t i) const
    {
        const Job &a = jobs[i], &b = other.jobs[i];
        if ((a.second < 0) != (b.second < 0) || pipelines[a.pipeline] != other.pipelines[b.pipeline] ||
            textureContents[a.pipeline] != other.textureContents[b.pipeline] ||
            setUps[a.first] != other.setUps[b.first])
            return false;
        return a.second < 0 ||
               setUps[static_cast<std::size_t>(a.second)] == other.setUps[static_cast<std::size_t>(b.second)];
    }
    // The rows job i can touch.
    std::pair<std::int64_t, std::int64_t> Rows(std::size_t i) const
    {
        const Job& job = jobs[i];
        const SetUp& a = setUps[job.first];
        if (job.second < 0)
            return {a.rowFirst, a.rowLast};
        const SetUp& b = setUps[static_cast<std::size_t>(job.second)];
        return {std::min(a.rowFirst, b.rowFirst), std::max(a.rowLast, b.rowLast)};
    }
};

// How a target is cut into bands: `bands` of `rowsPerBand` rows, the last
// one perhaps shorter.
struct BandLayout {
    int bands;
    std::int64_t rowsPerBand;
    bool operator==(const BandLayout&) const = default;
};

BandLayout LayOutBands(const RenderTarget& target, int bands)
{
    bands = std::clamp(bands, 1, target.height);
    const std::int64_t rowsPerBand = (target.height + bands - 1) / bands;
    return {static_cast<int>((target.height + rowsPerBand - 1) / rowsPerBand), rowsPerBand};
}

// One band of a round shaded while it is drawn. The thread that holds it
// owns its rows and changes the rest; any thread reads them to choose a band.
struct alignas(64) StreamedBand {
    std::atomic<bool> held{false};
    std::atomic<bool> complete{false}; // every job shaded and the band closed
    std::atomic<std::size_t> done{0};  // jobs shaded into it
    std::atomic<bool> started{false};  // cleared, its last row copied out
};

// A round shaded while it is drawn: the band threads follow the drawing
// job by job, so the frame costs about the larger of drawing and shading,
// not their sum. Jobs are published in order; a band takes them in batches.
struct Stream {
    bool open = false;
    RenderTarget target{};
    BandLayout layout{};
    raster::BandWorkers* workers = nullptr;
    std::unique_ptr<StreamedBand[]> bands;
    int bandsHeld = 0; // the length of `bands`
    alignas(64) std::atomic<std::size_t> published{0};
    std::atomic<bool> final{false}; // nothing more will be published
    // Threads that found nothing to do for a while sleep until the next
    // batch; the drawing thread wakes them only when there are sleepers.
    std::atomic<int> sleepers{0};
    std::mutex mutex;
    std::condition_variable more;
};

} // namespace

struct PendingShading::Impl {
    Drawn current;
    // The round shaded last, to tell which bands the next one draws alike.
    Drawn previous;
    std::vector<std::uint32_t> lastRows; // each band's copy of its last row, with slack
    std::vector<std::uint8_t> bandRedrawn; // per band: shaded anew, else copied from the reference
    // Whether the last round drew mostly as the one before it (or there was
    // none before): then the next one is likely alike too, and is recorded
    // whole to copy what it draws alike. Otherwise it is streamed.
    bool lastRoundAlike = true;
    // Rounds shaded so far; the one being drawn is number rounds + 1.
    std::uint64_t rounds = 0;
    // Per band of `historyLayout` on a target of historyWidth × historyHeight:
    // the last round that shaded it anew. A band no round shaded anew after
    // round k is, wherever round k was shaded, what round k left.
    std::vector<std::uint64_t> bandShadedIn;
    BandLayout historyLayout{};
    int historyWidth = 0, historyHeight = 0;
    Stream stream;
    struct StreamServer {
        Impl* impl;
        void operator()(int thread) const { impl->ServeStream(thread); }
    } server{this};

    void MakeLastRows(const RenderTarget& target, BandLayout layout);
    Band MakeBand(const RenderTarget& target, BandLayout layout, int b);
    void StartBand(const Band& band) const;
    void ShadeJobs(const Band& band, std::size_t from, std::size_t to) const;
    void EndBand(const Band& band) const;
    long MarkBandsDrawnAnew(BandLayout layout, long enough);
    void ShadeWhole(const RenderTarget& target, BandLayout layout, raster::BandWorkers& workers,
                    const std::uint32_t* reference, std::uint64_t targetHolds);
    void KeepHistoryOf(const RenderTarget& target, BandLayout layout);

    void OpenStream(const RenderTarget& target, BandLayout layout, raster::BandWorkers& workers);
    void ServeStream(int thread);
    bool ShadeStreamedBand(int b);
    void Publish();
    template <typename Vector> void MakeRoom(Vector& v, std::size_t more);
    void FinishStream();
    void NoteLikeness(BandLayout layout, long redrawn);
    void EndRound();
};

namespace {

// The most jobs a band takes at once before the round is final: fewer would
// cost more in taking bands than the jobs' rows.
constexpr std::size_t STREAM_BATCH = 16;
// A band thread with nothing to do spins this long before it sleeps: longer
// than drawing a frame usually pauses, as waking again takes a tenth of a
// millisecond on some machines.
constexpr std::chrono::microseconds STREAM_SPIN{1000};

SetUp* Recording::Open(std::size_t count)
{
    Drawn& out = pending.current;
    pending.MakeRoom(out.jobs, count);
    pending.MakeRoom(out.setUps, count);
    opened = out.setUps.size();
    out.setUps.resize(opened + count); // value-initialised: see SetUp
    return out.setUps.data() + opened;
}

void Recording::Keep(std::size_t kept)
{
    Drawn& out = pending.current;
    for (std::size_t i = 0; i < kept; ++i)
        out.jobs.push_back({pipeline, static_cast<std::uint32_t>(opened + i), -1});
    out.setUps.resize(opened + kept);
}

void Recording::KeepPair()
{
    const auto first = static_cast<std::uint32_t>(opened);
    pending.current.jobs.push_back({pipeline, first, static_cast<std::int32_t>(first + 1)});
}

// A band's copy of its last row: the row and the slack its spans may reach.
std::size_t LastRowLength(const RenderTarget& target)
{
    return static_cast<std::size_t>(target.width) + TARGET_SLACK;
}

void Fill(std::uint32_t* pixels, std::size_t count, std::uint32_t colour)
{
    // Black, white and greys of equal bytes go at memset speed.
    if ((colour & 0xFF) * 0x01010101u == colour)
        std::memset(pixels, static_cast<int>(colour & 0xFF), count * sizeof(std::uint32_t));
    else
        std::fill_n(pixels, count, colour);
}

} // namespace

Band PendingShading::Impl::MakeBand(const RenderTarget& target, BandLayout layout, int b)
{
    Band band{target.pixels, target.width, b * layout.rowsPerBand,
              std::min<std::int64_t>((b + 1) * layout.rowsPerBand, target.height) - 1, nullptr};
    if (b + 1 < layout.bands)
        band.lastRow = lastRows.data() + LastRowLength(target) * static_cast<std::size_t>(b);
    return band;
}

// Room for each band's last row but the last band's; a band copies its row
// in before it shades, so what the room held does not matter.
void PendingShading::Impl::MakeLastRows(const RenderTarget& target, BandLayout layout)
{
    lastRows.resize(LastRowLength(target) * static_cast<std::size_t>(layout.bands - 1));
}

void PendingShading::Impl::StartBand(const Band& band) const
{
    const std::size_t width = static_cast<std::size_t>(band.width);
    if (current.clear)
        Fill(band.pixels + static_cast<std::size_t>(band.top) * width,
             static_cast<std::size_t>(band.bottom - band.top + 1) * width + (band.lastRow ? 0 : TARGET_SLACK),
             current.clearColour);
    if (band.lastRow)
        std::copy_n(band.pixels + static_cast<std::size_t>(band.bottom) * width, width, band.lastRow);
}

// Jobs from … to − 1 into the band. Reads the jobs through their first
// elements only: while a round streams, the drawing thread appends to them.
void PendingShading::Impl::ShadeJobs(const Band& band, std::size_t from, std::size_t to) const
{
    const Job* jobs = current.jobs.data();
    const Pipeline* pipelines = current.pipelines.data();
    const SetUp* setUps = current.setUps.data();
    for (std::size_t i = from; i < to; ++i) {
        const Job& job = jobs[i];
        const Pipeline& pipe = pipelines[job.pipeline];
        if (job.second < 0)
            DrawRows(band, pipe, setUps[job.first]);
        else
            DrawPlanePair(band, pipe, setUps[job.first], setUps[static_cast<std::size_t>(job.second)]);
    }
}

void PendingShading::Impl::EndBand(const Band& band) const
{
    if (band.lastRow)
        std::copy_n(band.lastRow, band.width, band.pixels + static_cast<std::size_t>(band.bottom) * band.width);
}

// Marks the bands where this round clears or draws otherwise than the one
// before, and stops once `enough` are marked; returns how many are. Where
// the bands meet the same clear and the same draws in the same order, they
// come out as they did.
long PendingShading::Impl::MarkBandsDrawnAnew(BandLayout layout, long enough)
{
    const int bands = layout.bands;
    const bool comparable = current.clear && previous.clear && current.clearColour == previous.clearColour &&
                            current.jobs.size() == previous.jobs.size();
    bandRedrawn.assign(static_cast<std::size_t>(bands), comparable ? 0 : 1);
    if (!comparable)
        return bands;
    long redrawn = 0;
    auto mark = [&](std::pair<std::int64_t, std::int64_t> rows) {
        const std::int64_t first = std::max<std::int64_t>(rows.first, 0) / layout.rowsPerBand;
        const std::int64_t last = std::min<std::int64_t>(rows.second / layout.rowsPerBand, bands - 1);
        for (std::int64_t b = first; b <= last; ++b) {
            redrawn += bandRedrawn[static_cast<std::size_t>(b)] == 0;
            bandRedrawn[static_cast<std::size_t>(b)] = 1;
        }
    };
    for (std::size_t c = 0; c < current.calls.size() && redrawn < enough; ++c) {
        const Call& call = current.calls[c];
        if (call.repeated && previous.calls[c].jobFirst == call.jobFirst)
            continue; // its jobs are the very ones in the same places
        for (std::size_t i = call.jobFirst; i < call.jobEnd && redrawn < enough; ++i)
            if (!current.SameJob(previous, i)) {
                mark(current.Rows(i));
                mark(previous.Rows(i));
            }
    }
    return redrawn;
}

// Bands are told apart by their place in one layout of one size of target:
// another one starts the history again, as if this round shaded every band.
void PendingShading::Impl::KeepHistoryOf(const RenderTarget& target, BandLayout layout)
{
    if (layout == historyLayout && target.width == historyWidth && target.height == historyHeight)
        return;
    bandShadedIn.assign(static_cast<std::size_t>(layout.bands), rounds + 1);
    historyLayout = layout;
    historyWidth = target.width;
    historyHeight = target.height;
}

// A round recorded whole: bands drawn as in the reference are copied from
// it, unless the target still holds them from round `targetHolds`.
void PendingShading::Impl::ShadeWhole(const RenderTarget& target, BandLayout layout, raster::BandWorkers& workers,
                                      const std::uint32_t* reference, std::uint64_t targetHolds)
{
    KeepHistoryOf(target, layout);
    const std::uint64_t round = rounds + 1;
    const int bands = layout.bands;
    long redrawn = bands;
    if (reference)
        redrawn = MarkBandsDrawnAnew(layout, bands);
    if (reference || bands > 1)
        NoteLikeness(layout, reference ? redrawn : -1);
    if (!reference) {
        bandRedrawn.assign(static_cast<std::size_t>(bands), 1);
        redrawn = bands;
    }
    MakeLastRows(target, layout);
    auto shade = [&](int b) {
        const Band band = MakeBand(target, layout, b);
        if (!bandRedrawn[static_cast<std::size_t>(b)]) {
            if (bandShadedIn[static_cast<std::size_t>(b)] <= targetHolds)
                return; // unchanged since the target got it
            const std::size_t at = static_cast<std::size_t>(band.top) * static_cast<std::size_t>(target.width);
            const std::size_t count = static_cast<std::size_t>(band.bottom - band.top + 1) *
                                      static_cast<std::size_t>(target.width);
            std::copy_n(reference + at, count, target.pixels + at);
            return;
        }
        StartBand(band);
        ShadeJobs(band, 0, current.jobs.size());
        EndBand(band);
        bandShadedIn[static_cast<std::size_t>(b)] = round;
    };
    // A frame drawn nearly as the one before, a paused one, is mostly
    // copies: waking the other threads for it would cost more than it saves.
    if (redrawn * FEW_BANDS_REDRAWN < bands) {
        for (int b = 0; b < bands; ++b)
            shade(b);
    } else {
        workers.Run(bands, shade);
    }
}

void PendingShading::Impl::OpenStream(const RenderTarget& target, BandLayout layout, raster::BandWorkers& workers)
{
    Stream& s = stream;
    s.target = target;
    s.layout = layout;
    s.workers = &workers;
    if (s.bandsHeld < layout.bands) {
        s.bands.reset(new StreamedBand[static_cast<std::size_t>(layout.bands)]);
        s.bandsHeld = layout.bands;
    }
    for (int b = 0; b < layout.bands; ++b) {
        StreamedBand& band = s.bands[static_cast<std::size_t>(b)];
        band.held.store(false, std::memory_order_relaxed);
        band.complete.store(false, std::memory_order_relaxed);
        band.done.store(0, std::memory_order_relaxed);
        band.started.store(false, std::memory_order_relaxed);
    }
    MakeLastRows(target, layout);
    // Room for a round like the last one, so that the jobs rarely move
    // while the band threads read them.
    current.pipelines.reserve(2 * previous.pipelines.size());
    current.setUps.reserve(2 * previous.setUps.size());
    current.jobs.reserve(2 * previous.jobs.size());
    s.published.store(0, std::memory_order_relaxed);
    s.final.store(false, std::memory_order_relaxed);
    s.open = true;
    workers.Start(server); // its lock publishes all of the above to the threads
}

// Run by every thread of a streamed round, the drawing thread last: takes
// bands with jobs to shade until every band is complete. Each thread starts
// at bands of its own, so that a band's rows mostly stay in one cache.
void PendingShading::Impl::ServeStream(int thread)
{
    Stream& s = stream;
    const int bands = s.layout.bands;
    const int firstBand = thread * bands / raster::BandWorkers::HardwareThreads();
    bool idle = false;
    std::chrono::steady_clock::time_point idleSince;
    for (;;) {
        const bool final = s.final.load(std::memory_order_acquire);
        const std::size_t published = s.published.load(std::memory_order_acquire);
        bool worked = false, allComplete = true;
        for (int i = 0; i < bands; ++i) {
            const int b = (firstBand + i) % bands;
            StreamedBand& band = s.bands[static_cast<std::size_t>(b)];
            if (band.complete.load(std::memory_order_acquire))
                continue;
            allComplete = false;
            if (!final && band.started.load(std::memory_order_relaxed) &&
                published - band.done.load(std::memory_order_relaxed) < STREAM_BATCH)
                continue;
            if (band.held.exchange(true, std::memory_order_acquire))
                continue;
            worked = ShadeStreamedBand(b) || worked;
            band.held.store(false, std::memory_order_release);
        }
        if (allComplete)
            return;
        if (worked) {
            idle = false;
            continue;
        }
        if (final) {
            raster::SpinPause(); // the last bands are being finished
            continue;
        }
        const auto now = std::chrono::steady_clock::now();
        if (!idle) {
            idle = true;
            idleSince = now;
        }
        if (now - idleSince < STREAM_SPIN) {
            raster::SpinPause();
            continue;
        }
        std::unique_lock<std::mutex> lock(s.mutex);
        s.sleepers.fetch_add(1);
        s.more.wait(lock, [&] { return s.final.load() || s.published.load() != published; });
        s.sleepers.fetch_sub(1);
        idle = false;
    }
}

// With band b held: shades the jobs published since it last took them, and
// closes it once the round is final.
bool PendingShading::Impl::ShadeStreamedBand(int b)
{
    Stream& s = stream;
    StreamedBand& streamed = s.bands[static_cast<std::size_t>(b)];
    const bool final = s.final.load(std::memory_order_acquire);
    const std::size_t published = s.published.load(std::memory_order_acquire);
    const std::size_t done = streamed.done.load(std::memory_order_relaxed);
    const bool started = streamed.started.load(std::memory_order_relaxed);
    if (streamed.complete.load(std::memory_order_relaxed) || (!final && started && published - done < STREAM_BATCH))
        return false; // another thread took these jobs meanwhile
    const Band band = MakeBand(s.target, s.layout, b);
    if (!started) {
        StartBand(band);
        streamed.started.store(true, std::memory_order_relaxed);
    }
    ShadeJobs(band, done, published);
    streamed.done.store(published, std::memory_order_relaxed);
    if (final) {
        EndBand(band);
        streamed.complete.store(true, std::memory_order_release);
    }
    return true;
}

// Hands the jobs drawn so far to the band threads; wakes sleeping ones
// once a batch is ready.
void PendingShading::Impl::Publish()
{
    Stream& s = stream;
    const std::size_t before = s.published.load(std::memory_order_relaxed);
    const std::size_t now = current.jobs.size();
    if (now / STREAM_BATCH == before / STREAM_BATCH)
        return; // the threads take no fewer anyway, and each store costs them a fetch
    s.published.store(now);
    if (s.sleepers.load() > 0) {
        { std::lock_guard<std::mutex> lock(s.mutex); }
        s.more.notify_all();
    }
}

// Before `more` elements go into v: when they would move it while band
// threads read it, it grows with every band held, so that none reads it
// meanwhile.
template <typename Vector> void PendingShading::Impl::MakeRoom(Vector& v, std::size_t more)
{
    if (!stream.open || v.size() + more <= v.capacity())
        return;
    const int bands = stream.layout.bands;
    for (int b = 0; b < bands; ++b)
        while (stream.bands[static_cast<std::size_t>(b)].held.exchange(true, std::memory_order_acquire))
            raster::SpinPause();
    v.reserve(std::max(2 * v.capacity(), v.size() + more));
    for (int b = 0; b < bands; ++b)
        stream.bands[static_cast<std::size_t>(b)].held.store(false, std::memory_order_release);
}

void PendingShading::Impl::FinishStream()
{
    Stream& s = stream;
    s.published.store(current.jobs.size());
    s.final.store(true);
    if (s.sleepers.load() > 0) {
        { std::lock_guard<std::mutex> lock(s.mutex); }
        s.more.notify_all();
    }
    ServeStream(0);
    s.workers->Join();
    s.open = false;
    KeepHistoryOf(s.target, s.layout);
    std::fill(bandShadedIn.begin(), bandShadedIn.end(), rounds + 1);
    NoteLikeness(s.layout, -1);
}

// Whether the next round is likely drawn as this one, which decides whether
// it streams: this one drew fewer than a quarter of the bands otherwise than
// the one before, or there was none before. `redrawn` is the count when
// known, else −1.
void PendingShading::Impl::NoteLikeness(BandLayout layout, long redrawn)
{
    if (previous.jobs.empty() && !previous.clear) {
        lastRoundAlike = true;
        return;
    }
    if (redrawn < 0)
        redrawn = MarkBandsDrawnAnew(layout, (layout.bands + FEW_BANDS_REDRAWN - 1) / FEW_BANDS_REDRAWN);
    lastRoundAlike = redrawn * FEW_BANDS_REDRAWN < layout.bands;
}

void PendingShading::Impl::EndRound()
{
    ++rounds;
    std::swap(current, previous);
    current.Forget();
}

PendingShading::PendingShading() : impl(new Impl) {}
PendingShading::~PendingShading() = default;

bool PendingShading::Empty() const { return !impl->current.clear && impl->current.jobs.empty(); }

void PendingShading::Clear(std::uint32_t colour)
{
    if (impl->stream.open) { // what it drew is being shaded already
        impl->FinishStream();
        impl->EndRound();
    }
    impl->current.Forget();
    impl->current.clear = true;
    impl->current.clearColour = colour;
}

void PendingShading::Begin(const RenderTarget& target, int bands, raster::BandWorkers& workers,
                           const std::uint32_t* reference)
{
    Impl& d = *impl;
    if (d.stream.open || !d.current.jobs.empty() || raster::BandWorkers::HardwareThreads() == 1 ||
        (reference && d.lastRoundAlike))
        return;
    const BandLayout layout = LayOutBands(target, bands);
    if (layout.bands > 1)
        d.OpenStream(target, layout, workers);
}

void PendingShading::Shade(const RenderTarget& target, int bands, raster::BandWorkers& workers,
                           const std::uint32_t* reference, std::uint64_t targetHolds)
{
    if (Empty())
        return;
    if (impl->stream.open)
        impl->FinishStream();
    else
        impl->ShadeWhole(target, LayOutBands(target, bands), workers, reference, targetHolds);
    impl->EndRound();
}

std::uint64_t PendingShading::RoundsShaded() const { return impl->rounds; }

RowRange PendingShading::RowsChanged(std::uint64_t since, std::uint64_t round) const
{
    const Impl& d = *impl;
    const std::uint64_t older = std::min(since, round);
    RowRange rows{d.historyHeight, 0};
    for (int b = 0; b < d.historyLayout.bands; ++b)
        if (d.bandShadedIn[static_cast<std::size_t>(b)] > older) {
            rows.first = std::min(rows.first, static_cast<int>(b * d.historyLayout.rowsPerBand));
            rows.end = std::max(rows.end, static_cast<int>(std::min<std::int64_t>(
                                              (b + 1) * d.historyLayout.rowsPerBand, d.historyHeight)));
        }
    return rows.first < rows.end ? rows : RowRange{0, 0};
}

namespace {

// When the round before made its draw of this place with the same
// transform, states, vertices and target, the set-ups would come out as
// that draw's: its jobs are copied instead (a paused frame draws as the
// last one did). False, and nothing done, otherwise.
bool RepeatCall(Call& call, PendingShading::Impl& pending)
{
    Drawn& out = pending.current;
    const Drawn& before = pending.previous;
    const std::size_t place = out.calls.size();
    if (place >= before.calls.size())
        return false;
    const Call& b = before.calls[place];
    if (std::memcmp(&b.transform, &call.transform, sizeof call.transform) != 0 ||
        b.targetWidth != call.targetWidth || b.targetHeight != call.targetHeight || !(b.kernels == call.kernels) ||
        b.type != call.type || b.primitives != call.primitives ||
        before.pipelines[b.pipeline] != out.pipelines[call.pipeline] ||
        before.textureContents[b.pipeline] != out.textureContents[call.pipeline] ||
        std::memcmp(before.vertices.data() + b.vertexFirst, out.vertices.data() + call.vertexFirst,
                    call.vertexCount * sizeof(TexturedVertex)) != 0)
        return false;
    pending.MakeRoom(out.setUps, b.setUpEnd - b.setUpFirst);
    pending.MakeRoom(out.jobs, b.jobEnd - b.jobFirst);
    out.setUps.insert(out.setUps.end(), before.setUps.begin() + static_cast<std::ptrdiff_t>(b.setUpFirst),
                      before.setUps.begin() + static_cast<std::ptrdiff_t>(b.setUpEnd));
    const auto moved = [&](std::int64_t index) { return index - static_cast<std::int64_t>(b.setUpFirst) +
                                                       static_cast<std::int64_t>(call.setUpFirst); };
    for (std::size_t j = b.jobFirst; j < b.jobEnd; ++j) {
        const Job& job = before.jobs[j];
        out.jobs.push_back({call.pipeline, static_cast<std::uint32_t>(moved(job.first)),
                            job.second < 0 ? -1 : static_cast<std::int32_t>(moved(job.second))});
    }
    call.repeated = true;
    return true;
}

// The draw's triangles transformed, clipped and set up as jobs.
void SetUpCall(const RenderTarget& target, const RasterState& state, const Pipeline& pipe, std::uint32_t pipeline,
               const TexturedVertex* vertices, D3DPRIMITIVETYPE type, UINT primitives,
               PendingShading::Impl& pending)
{
    Recording r{target, pipe, pipeline, pending};
    auto transform = [&](const TexturedVertex& in, ScreenVertex& out) {
        return TransformVertex(state.transform, in, target.width, target.height, out);
    };
    if (type == D3DPT_TRIANGLELIST) {
        // In twos, so that the two halves of a quad (a glyph's) shade as one
        // span per row.
        auto transformTriangle = [&](UINT k, ScreenVertex (&tri)[3]) {
            bool visible = true;
            for (int i = 0; i < 3 && visible; ++i)
                visible = transform(vertices[3 * k + i], tri[i]);
            return visible;
        };
        for (UINT k = 0; k < primitives; k += 2) {
            ScreenVertex first[3], second[3];
            const bool firstVisible = transformTriangle(k, first);
            if (k + 1 == primitives) {
                if (firstVisible)
                    RasteriseTriangle(r, first);
                return;
            }
            const bool secondVisible = transformTriangle(k + 1, second);
            RasterisePair(r, firstVisible ? &first : nullptr, secondVisible ? &second : nullptr);
        }
        return;
    }
    // Strip triangles alternate their vertex order so all keep one winding:
    // each pair of them is (0, 1, 2) and (2, 1, 3) of its four vertices.
    for (UINT k = 0; k < primitives; k += 2) {
        const TexturedVertex* v = vertices + k;
        const bool pair = k + 1 < primitives;
        ScreenVertex s[4];
        bool visible[4];
        for (int i = 0; i < (pair ? 4 : 3); ++i)
            visible[i] = transform(v[i], s[i]);
        const ScreenVertex first[3] = {s[0], s[1], s[2]};
        const bool firstVisible = visible[0] && visible[1] && visible[2];
        if (!pair) {
            if (firstVisible)
                RasteriseTriangle(r, first);
            return;
        }
        const ScreenVertex second[3] = {s[2], s[1], s[3]};
        const bool secondVisible = visible[2] && visible[1] && visible[3];
        RasterisePair(r, firstVisible ? &first : nullptr, secondVisible ? &second : nullptr);
    }
}


void RecordTriangles(const RenderTarget& target, const RasterState& state, const TexturedVertex* vertices,
                     D3DPRIMITIVETYPE type, UINT primitives, PendingShading::Impl& pending)
{
    Drawn& out = pending.current;
    const Pipeline pipe = Resolve(state);
    const auto pipeline = static_cast<std::uint32_t>(out.pipelines.size());
    pending.MakeRoom(out.pipelines, 1);
    out.pipelines.push_back(pipe);
    out.textureContents.push_back(state.texture ? state.texture->Contents() : 0);
    const std::size_t vertexCount = type == D3DPT_TRIANGLELIST ? 3 * std::size_t{primitives} : primitives + 2u;
    Call call{state.transform, target.width, target.height, raster::KernelsInUse(), type, primitives, pipeline,
              out.vertices.size(), vertexCount, out.setUps.size(), 0, out.jobs.size(), 0, false};
    out.vertices.insert(out.vertices.end(), vertices, vertices + call.vertexCount);
    if (!RepeatCall(call, pending))
        SetUpCall(target, state, pipe, pipeline, vertices, type, primitives, pending);
    call.setUpEnd = out.setUps.size();
    call.jobEnd = out.jobs.size();
    out.calls.push_back(call);
}

} // namespace

void DrawTriangles(const RenderTarget& target, const RasterState& state, const TexturedVertex* vertices,
                   D3DPRIMITIVETYPE type, UINT primitives, PendingShading& pending)
{
    RecordTriangles(target, state, vertices, type, primitives, *pending.impl);
    if (pending.impl->stream.open)
        pending.impl->Publish();
}
