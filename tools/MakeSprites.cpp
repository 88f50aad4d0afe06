// Draws the program's sprite images procedurally and writes them as Targa
// files into the given folder (normally Data/):
//   make_sprites <output folder>
// The body parts are drawn additively at a tenth of their size, so their
// background is black, their look is brightness only (the creature's tint
// multiplies it), and all detail is kept low-frequency so the shrunken
// images do not shimmer. Only exact arithmetic and square roots are used, so
// the output is the same on every machine.
#include "TargaWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace {

struct Colour {
    float r, g, b, a;
};

float Clamp01(float x) { return std::min(1.0f, std::max(0.0f, x)); }

// 0 below e0, 1 above e1, a smooth cubic in between.
float SmoothStep(float e0, float e1, float x)
{
    float t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}

// A smooth bump of height 1 at centre, falling to 0 at centre ± halfWidth.
float Bump(float x, float centre, float halfWidth)
{
    float d = (x - centre) / halfWidth;
    float k = std::max(0.0f, 1.0f - d * d);
    return k * k;
}

std::uint8_t ToByte(float c) { return static_cast<std::uint8_t>(Clamp01(c) * 255.0f + 0.5f); }

// Paints every pixel from its centre in image coordinates: u across from −1
// (left) to +1 (right), v from −1 (bottom) to +1 (top).
RgbaImage Paint(int width, int height, const std::function<Colour(float u, float v)>& shade)
{
    RgbaImage image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(width) * 2.0f - 1.0f;
            float v = 1.0f - (static_cast<float>(y) + 0.5f) / static_cast<float>(height) * 2.0f;
            Colour c = shade(u, v);
            std::uint8_t* p = image.At(x, y);
            p[0] = ToByte(c.r);
            p[1] = ToByte(c.g);
            p[2] = ToByte(c.b);
            p[3] = ToByte(c.a);
        }
    }
    return image;
}

// A grey of the given brightness, with alpha following it (additive images
// ignore alpha; keeping it meaningful helps image viewers).
Colour Grey(float brightness)
{
    float b = Clamp01(brightness);
    return {b, b, b, b};
}

// cos(k·θ) of the direction (x, y)/r by the Chebyshev recurrence, so no
// trigonometric library call is needed.
float CosMultiple(int k, float c)
{
    float previous = 1.0f;
    float current = c;
    if (k == 0)
        return previous;
    for (int i = 1; i < k; ++i) {
        float next = 2.0f * c * current - previous;
        previous = current;
        current = next;
    }
    return current;
}

float Length(float x, float y) { return std::sqrt(x * x + y * y); }

// Living body: a glowing membrane ring, a softly lit inside and a bright
// nucleus off the centre. Its disc reaches past the fins' attachment circle
// (0.875 of the half-size) so it covers their inner ends.
Colour LivingCell(float u, float v)
{
    float r = Length(u, v);
    float disc = 1.0f - SmoothStep(0.88f, 0.97f, r);
    float inside = 0.24f + 0.16f * (1.0f - r * r);
    float membrane = 0.52f * Bump(r, 0.85f, 0.16f);
    float highlight = 0.22f * Bump(Length(u + 0.32f, v - 0.34f), 0.0f, 0.55f);
    float nucleus = 0.48f * (1.0f - SmoothStep(0.14f, 0.30f, Length(u - 0.16f, v + 0.14f)));
    return Grey(disc * (inside + membrane + highlight + nucleus));
}

// Dead body: dim, its rim shrivelled into lobes, no nucleus, a dark hollow.
Colour DeadCell(float u, float v)
{
    float r = Length(u, v);
    float c = r > 0.0f ? u / r : 1.0f;
    float s = r > 0.0f ? v / r : 0.0f;
    // Five and three lobes, mixing cosine and sine terms so they don't align.
    float wobble = 0.035f * CosMultiple(5, c) + 0.025f * CosMultiple(3, s);
    float rim = 0.80f + wobble;
    float disc = 1.0f - SmoothStep(rim, rim + 0.09f, r);
    float inside = 0.10f + 0.05f * SmoothStep(0.0f, 0.6f, r);
    float membrane = 0.22f * Bump(r, rim - 0.06f, 0.14f);
    float blotch = 0.07f * Bump(Length(u + 0.25f, v + 0.2f), 0.0f, 0.3f);
    return Grey(disc * (inside + membrane + blotch));
}

// A member: a paddle attached at the left edge, pointing along +x, widest a
// third of the way out, tapering to a rounded tip; brighter at the root and
// along its midrib. The taper and softness are given as fractions of the
// image height.
Colour Paddle(float u, float v, float thickness, float rootBrightness, float tipBrightness)
{
    float t = (u + 1.0f) * 0.5f; // 0 at the attachment, 1 at the tip
    float w = 0.25f + 0.75f * t;
    float halfHeight = thickness * 4.0f * w * (1.0f - w);
    float a = std::fabs(v);
    float body = 1.0f - SmoothStep(halfHeight - 0.28f, halfHeight, a);
    body *= 1.0f - SmoothStep(0.86f, 1.0f, t);
    float along = rootBrightness + (tipBrightness - rootBrightness) * t;
    float rib = halfHeight > 0.0f ? 1.0f - Clamp01(a / halfHeight) : 0.0f;
    return Grey(body * (along + 0.2f * rib * rib));
}

Colour LivingMember(float u, float v) { return Paddle(u, v, 0.92f, 0.72f, 0.5f); }
Colour DeadMember(float u, float v) { return Paddle(u, v, 0.62f, 0.34f, 0.16f); }

// A jointed rod: two segments with a knuckle in the middle.
Colour Leg(float u, float v, float brightness)
{
    float t = (u + 1.0f) * 0.5f;
    float rod = 1.0f - SmoothStep(0.22f, 0.38f, std::fabs(v));
    rod *= 1.0f - SmoothStep(0.9f, 0.98f, t);
    float knuckle = 1.0f - SmoothStep(0.35f, 0.55f, Length((t - 0.5f) * 4.0f, v));
    float shade = 0.7f + 0.3f * (1.0f - std::fabs(v));
    return Grey(brightness * std::max(rod * shade, knuckle));
}

// A triangular fin, broad at its root, swept to a point.
Colour Fin(float u, float v, float brightness)
{
    float t = (u + 1.0f) * 0.5f;
    float halfHeight = 0.9f * (1.0f - t);
    float edge = 1.0f - SmoothStep(halfHeight - 0.15f, halfHeight, std::fabs(v - 0.3f * t));
    float rays = 0.8f + 0.2f * (1.0f - Bump(std::fabs(v), 0.45f, 0.2f));
    return Grey(brightness * edge * rays * (1.0f - 0.4f * t));
}

// A coil: a thick wave of four half periods drawn from parabolic arcs.
Colour Spring(float u, float v, float brightness)
{
    float t = (u + 1.0f) * 0.5f;
    float phase = t * 4.0f;
    float arc = phase - std::floor(phase); // 0 … 1 within one half period
    float sign = static_cast<int>(std::floor(phase)) % 2 == 0 ? 1.0f : -1.0f;
    float centreLine = sign * 0.6f * 4.0f * arc * (1.0f - arc);
    float wire = 1.0f - SmoothStep(0.14f, 0.3f, std::fabs(v - centreLine));
    float ends = 1.0f - SmoothStep(0.92f, 1.0f, std::fabs(u));
    return Grey(brightness * wire * ends);
}

// The goal marker, drawn additively: a warm core, a target ring and a halo.
Colour GoalGlow(float u, float v)
{
    float r = Length(u, v);
    float fade = 1.0f - SmoothStep(0.86f, 1.0f, r);
    float halo = std::max(0.0f, 1.0f - r * r);
    halo = halo * halo;
    float core = 1.0f - SmoothStep(0.06f, 0.3f, r);
    float ring = Bump(r, 0.78f, 0.12f) + 0.35f * Bump(r, 0.45f, 0.08f);
    float glow = fade * (0.45f * halo + 0.55f * ring) + core;
    float white = core * 0.8f;
    return {Clamp01(glow), Clamp01(glow * (0.8f + 0.2f * white)), Clamp01(glow * (0.3f + 0.7f * white)), Clamp01(glow)};
}

// The hall's background tile: a rounded panel of dark blue with a lighter
// rim, semi-transparent; shown stretched to 80 × 60 pixels.
Colour CellBackground(float u, float v)
{
    constexpr float halfSide = 0.92f;
    constexpr float corner = 0.3f;
    float qx = std::max(std::fabs(u) - (halfSide - corner), 0.0f);
    float qy = std::max(std::fabs(v) - (halfSide - corner), 0.0f);
    float distance = Length(qx, qy) - corner; // negative inside the panel
    float panel = 1.0f - SmoothStep(-0.04f, 0.02f, distance);
    float rim = Bump(distance, -0.07f, 0.07f);
    float light = 0.5f + 0.5f * v; // lighter towards the top
    Colour fill = {0.12f + 0.04f * light, 0.17f + 0.06f * light, 0.27f + 0.08f * light, 0.7f};
    Colour edge = {0.45f, 0.55f, 0.75f, 0.95f};
    float alpha = panel * (fill.a + (edge.a - fill.a) * rim);
    // Colour kept outside the panel too, so filtering never pulls in black.
    return {fill.r + (edge.r - fill.r) * rim, fill.g + (edge.g - fill.g) * rim, fill.b + (edge.b - fill.b) * rim,
            alpha};
}

// A lumpy stone, lit from the upper left, opaque inside its outline.
Colour RockStone(float u, float v)
{
    float r = Length(u, v);
    float c = r > 0.0f ? u / r : 1.0f;
    float s = r > 0.0f ? v / r : 0.0f;
    float outline = 0.72f + 0.08f * CosMultiple(3, c) + 0.05f * CosMultiple(2, s);
    float inside = 1.0f - SmoothStep(outline - 0.06f, outline, r);
    float lit = 0.45f + 0.3f * Clamp01((s * 0.7f - c * 0.7f) * r / outline + 0.3f) - 0.15f * r;
    return {lit * 0.95f, lit * 0.9f, lit * 0.82f, inside};
}

struct ImageRecipe {
    const char* name;
    int width;
    int height;
    std::function<Colour(float, float)> shade;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];

    // Cell: 256 px shows ~26 px wide at size 1. Member1: 64 px high gives a
    // ~6 px fin at power 1; its width is stretched to the fin's length.
    const ImageRecipe recipes[] = {
        {"Cell", 256, 256, LivingCell},
        {"Cell1", 256, 256, DeadCell},
        {"Member1", 128, 64, LivingMember},
        {"MemberDead", 128, 64, DeadMember},
        {"Leg", 64, 32, [](float u, float v) { return Leg(u, v, 0.9f); }},
        {"LegDead", 64, 32, [](float u, float v) { return Leg(u, v, 0.3f); }},
        {"Fin", 64, 64, [](float u, float v) { return Fin(u, v, 0.9f); }},
        {"FinDead", 64, 64, [](float u, float v) { return Fin(u, v, 0.3f); }},
        {"Spring", 64, 32, [](float u, float v) { return Spring(u, v, 0.9f); }},
        {"SpringDead", 64, 32, [](float u, float v) { return Spring(u, v, 0.3f); }},
        {"CellBkg", 64, 64, CellBackground},
        {"Goal", 128, 128, GoalGlow},
        {"Rock", 64, 64, RockStone},
    };

    for (const ImageRecipe& recipe : recipes) {
        std::string path = folder + "/" + recipe.name + ".TGA";
        if (!WriteTarga(path, Paint(recipe.width, recipe.height, recipe.shade))) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
