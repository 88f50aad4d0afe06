// The program's own float sine, cosine and arc tangent. C libraries disagree in
// the last bit of these, which would breed different populations on different
// platforms; these are correctly rounded (round to nearest) for every float
// input, so every platform gives the same bits. NaN, infinity and signed zero
// follow the C library: sin(±0) = ±0, sin/cos(±inf) = NaN, and atan2 of zeros
// and infinities gives the quadrant's angle.
#pragma once

float FloatSin(float x);
float FloatCos(float x);
float FloatAtan2(float y, float x);
