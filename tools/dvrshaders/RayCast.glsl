// Ray casting of one brick: the ray of this pixel is clipped to the brick, to the
// scene depth, to the cut planes and to the head sphere, then sampled front to back
// and composited onto what the nearer bricks left in the volume target.
in vec2 v_uv;
layout(binding = 0) uniform sampler3D u_voxels;
layout(binding = 2) uniform sampler2D u_noise;
layout(binding = 3) uniform sampler2D u_texture;
layout(binding = 4) uniform sampler2D u_depth;
uniform mat4 u_cameraTransform;
uniform mat4 u_IWVP;
uniform mat4 u_colorMatrix;
// The colour of a volume shown without channel colours or a colour map: its one
// channel's colour, white for a volume of several channels.
uniform vec3 u_plainColour = vec3(1.0);
uniform vec3 u_map;
uniform vec3 u_headPosition;
uniform float u_headClippingRadius;
uniform int u_useHeadClipping;
uniform float u_scale;
// The side of one voxel of the finest level in the volume's units (the root mean
// square of its three sides): the unit of distance of the optical depth.
uniform float u_voxelLength = 1.0;
uniform int u_planeSize;
uniform vec4 u_planeList[10];
uniform vec2 u_noise_vec2;
uniform int u_distanceFade;
// The opacity at which a ray stops compositing (above 1: never).
uniform float u_opaqueStop;
// The node's mask ids (16-bit, normalised), reached from the brick's texture
// coordinates through the mask sample transform, and the overlap mask, one block
// over the region box.
layout(binding = 6) uniform sampler3D u_mask;
layout(binding = 7) uniform sampler3D u_overlapMask;
uniform mat4 u_maskSampleTransform;
uniform mat4 u_roiITransform;
uniform vec3 u_bbMin;
uniform vec3 u_bbMax;
uniform uint u_showMaskedVoxels;
uniform uint u_showUnmaskedVoxels;
uniform uint u_showMaskLayer;
uniform uint u_selectedMaskID;
uniform uint u_overlapMaskID;
// Which mask textures can hold ids: bit 0 the mask blocks at unit 6 (the mask
// preview), bit 1 the overlap mask. A texture that cannot reads as id 0 everywhere.
uniform uint u_sampleMasks;

vec3 g_rayStart;

vec4 SampleVoxels(vec3 p)
{
    return textureLod(u_voxels, p / (2.0 * u_map) + 0.5, 0.0);
}

// Narrows [tNear, tFar] to the part of the ray on the kept side of every cut plane;
// the kept region is convex, so one interval holds it exactly.
void ClipToPlanes(vec3 origin, vec3 dir, inout float tNear, inout float tFar)
{
#ifdef CUT_PLANE
    for (int i = 0; i < u_planeSize && i < 10; ++i)
    {
        float f0 = dot(u_planeList[i].xyz, origin) + u_planeList[i].w;
        float fd = dot(u_planeList[i].xyz, dir);
        if (fd > 0.0)
            tNear = max(tNear, -f0 / fd);
        else if (fd < 0.0)
            tFar = min(tFar, -f0 / fd);
        else if (f0 < 0.0)
            tFar = -1.0;
    }
#endif
}

// The part of the ray inside the head sphere, which is not drawn; empty (1, -1)
// when head clipping is off or the ray misses the sphere.
vec2 HeadSpan(vec3 origin, vec3 dir)
{
    if (u_useHeadClipping == 0)
        return vec2(1.0, -1.0);
    float r = u_headClippingRadius / max(u_scale, 1e-6);
    vec3 o = origin - u_headPosition;
    float b = dot(o, dir);
    float disc = b * b - (dot(o, o) - r * r);
    if (disc <= 0.0)
        return vec2(1.0, -1.0);
    float root = sqrt(disc);
    return vec2(-b - root, -b + root);
}

float Window(float v, vec2 window)
{
    return clamp((v - window.x) / max(window.y - window.x, 1e-6), 0.0, 1.0);
}

// The value of a sample on the 0..1 scale after threshold and window; negative
// when it is thresholded away. The contrast power is by far the dearest step of a
// sample: callers pass a constant, so that a loop run with contrast 1 leaves it out.
#ifdef COLORRGB
float Shade(vec4 voxel, bool applyContrast, out vec3 colour)
{
#if defined(MODE_MULTIPURPOSE) || defined(MODE_SLICE)
    vec4 low = u_channelThresholdsLow;
    vec4 high = u_channelThresholdsHigh;
    vec4 windowLow = u_channelWindowsLow;
    vec4 windowHigh = u_channelWindowsHigh;
    vec4 contrast = u_channelContrasts;
#if defined(MODE_MULTIPURPOSE)
    vec4 gain = vec4(u_intensity_rgb, u_intensity_alpha);
#else
    vec4 gain = u_intensity_rgba;
#endif
#else
    // Each channel in its own threshold and window, as the automatic window sets
    // them; one contrast for all.
    vec4 low = u_channelThresholdsLow;
    vec4 high = u_channelThresholdsHigh;
    vec4 windowLow = u_channelWindowsLow;
    vec4 windowHigh = u_channelWindowsHigh;
    vec4 contrast = vec4(u_contrast);
    vec4 gain = u_channelColors;
#endif
    vec4 inside = step(low, voxel) * step(voxel, high);
    vec4 w = clamp((voxel - windowLow) / max(windowHigh - windowLow, vec4(1e-6)), 0.0, 1.0);
    if (applyContrast)
        w = pow(w, contrast);
    w *= inside * gain;
    float value = max(max(w.r, w.g), max(w.b, w.a));
    if (value <= 0.0)
        return -1.0;
    colour = clamp((u_colorMatrix * w).rgb / value, 0.0, 1.0) * u_intensity;
    return min(value, 1.0);
}

bool ContrastIsLinear()
{
#if defined(MODE_MULTIPURPOSE) || defined(MODE_SLICE)
    return all(equal(u_channelContrasts, vec4(1.0)));
#else
    return u_contrast == 1.0;
#endif
}
#else
float Shade(vec4 voxel, bool applyContrast, out vec3 colour)
{
#ifdef DIFF
    // Where the first two channels disagree.
    float value = abs(voxel.r - voxel.g);
#else
    float value = voxel.r;
#endif
    if (value < u_threshold.x || value > u_threshold.y)
        return -1.0;
    float w = Window(value, u_select);
    if (applyContrast)
        w = pow(w, u_contrast);
#if defined(COLORMAP)
    colour = textureLod(u_colormap, vec2(w, 0.5), 0.0).rgb;
#else
    colour = u_plainColour;
#endif
    colour *= u_intensity;
    return w;
}

bool ContrastIsLinear()
{
    return u_contrast == 1.0;
}
#endif

#if defined(ZMAP) && !defined(COLORMAP)
// Depth colours: from blue at the bottom of the volume through green to red at the top.
vec3 DepthColour(float z)
{
    return clamp(vec3(2.0 * z - 1.0, 1.0 - abs(2.0 * z - 1.0), 1.0 - 2.0 * z), 0.0, 1.0) * u_intensity;
}
#endif

#ifdef GRAD
// Edges: a sample counts by how steeply the data changes around it, so flat regions
// fade and boundaries stand out.
float EdgeWeight(vec3 q)
{
    vec3 h = 1.0 / vec3(textureSize(u_voxels, 0));
    vec3 g = vec3(textureLod(u_voxels, q + vec3(h.x, 0, 0), 0.0).r - textureLod(u_voxels, q - vec3(h.x, 0, 0), 0.0).r,
                  textureLod(u_voxels, q + vec3(0, h.y, 0), 0.0).r - textureLod(u_voxels, q - vec3(0, h.y, 0), 0.0).r,
                  textureLod(u_voxels, q + vec3(0, 0, h.z), 0.0).r - textureLod(u_voxels, q - vec3(0, 0, h.z), 0.0).r);
    return clamp(length(g) * 4.0, 0.0, 1.0);
}
#endif

uint Label(float normalised)
{
    return uint(round(normalised * 65535.0));
}

// A colour of its own for each mask id.
vec3 MaskColour(uint id)
{
    float hue = fract(float(id) * 0.61803398875);
    return clamp(abs(fract(hue + vec3(0.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0) - 1.0, 0.0, 1.0);
}

// The masks' say over a shaded sample at q: hidden (false), or its colour tinted
// by the mask layer, the selected id and the overlap mask.
bool ApplyMasks(vec3 q, inout vec3 colour)
{
    uint id = 0u;
    if ((u_sampleMasks & 1u) != 0u)
        id = Label(textureLod(u_mask, (u_maskSampleTransform * vec4(q, 1.0)).xyz, 0.0).r);
    if (id == 0u)
    {
        if (u_showUnmaskedVoxels == 0u)
            return false;
    }
    else if (u_showMaskedVoxels != 0u)
    {
        if (u_showMaskLayer != 0u)
            colour = mix(colour, MaskColour(id), id == u_selectedMaskID ? 0.9 : 0.6);
    }
    else if (u_showMaskLayer != 0u)
        colour = MaskColour(id);
    else
        return false;
    if (u_overlapMaskID != 0u && (u_sampleMasks & 2u) != 0u)
    {
        vec3 r = (u_roiITransform * vec4(mix(u_bbMin, u_bbMax, q), 1.0)).xyz;
        if (all(greaterThanEqual(r, vec3(0.0))) && all(lessThanEqual(r, vec3(1.0))) &&
            Label(textureLod(u_overlapMask, r, 0.0).r) == u_overlapMaskID)
            colour = mix(colour, vec3(1.0, 0.25, 0.25), 0.5);
    }
    return true;
}

// True when the masks cannot change any sample: every id reads 0 and unmasked
// voxels are shown. The marchers are then run without ApplyMasks: the
// software rasteriser executes a branch's code whether it is taken or not, so the
// fetches must not be in the loop at all.
bool MasksHaveNoSay()
{
    return ((u_sampleMasks & 1u) == 0u) && ((u_sampleMasks & 2u) == 0u || u_overlapMaskID == 0u) &&
           u_showUnmaskedVoxels != 0u;
}

bool BrickSpan(vec3 origin, vec3 dir, out float tNear, out float tFar)
{
    vec3 inv = 1.0 / dir;
    vec3 t0 = (-u_map - origin) * inv;
    vec3 t1 = (u_map - origin) * inv;
    vec3 lo = min(t0, t1);
    vec3 hi = max(t0, t1);
    tNear = max(max(lo.x, lo.y), max(lo.z, 0.0));
    tFar = min(min(hi.x, hi.y), hi.z);
    return tFar > tNear;
}

#if defined(MAXPROJECTION) && !defined(MODE_SLICE) && !defined(COLORRGB) && !defined(DIFF)
#define BRICK_CEILING
// The brick's largest value on the 0..1 scale, when u_brickMaxKnown is not 0: no
// sample of the brick, interpolated or not, lies above it.
uniform int u_brickMaxKnown;
uniform float u_brickMax;

// The largest shaded value any sample of this brick can have, or above 1 when the
// brick's values are unknown. Shading rises with the value, so the brick's largest
// value gives it (up to the sampler's and pow's rounding: callers leave room).
float BrickShadeCeiling()
{
    if (u_brickMaxKnown == 0)
        return 2.0;
    float w = Window(min(u_brickMax, u_threshold.y), u_select);
    if (!ContrastIsLinear())
        w = pow(w, u_contrast);
    return w;
}
#endif

#if defined(MAXPROJECTION) || defined(MODE_SLICE)
// The brightest sample of the ray's span in this brick; -1 when none is shown. No
// sample can exceed ceiling (1, or the brick's own ceiling): the ray stops once it
// has found one that reaches it.
float Maximum(float t, float tFar, float step, vec3 q, vec3 qStep, vec2 head, bool applyContrast, bool masks,
              float ceiling, out vec3 bestColour)
{
    float best = -1.0;
    bestColour = vec3(0.0);
    for (; t < tFar && best < ceiling; t += step, q += qStep)
    {
        if (t > head.x && t < head.y)
            continue;
        vec3 colour;
        float w = Shade(textureLod(u_voxels, q, 0.0), applyContrast, colour);
#if defined(ZMAP) && !defined(COLORMAP)
        colour = DepthColour(q.z);
#endif
        if (w > best && (!masks || ApplyMasks(q, colour)))
        {
            best = w;
            bestColour = colour;
        }
    }
    return best;
}
#endif
#if defined(MAXPROJECTION) && !defined(MODE_SLICE) && !defined(COLORRGB) && !defined(DIFF) && \
    (!defined(ZMAP) || defined(COLORMAP))
#define LARGEST_VALUE
// The brick's cell ceilings, when u_ceilingsKnown is not 0: for each cell of 4^3
// voxels the largest value any sample within one cell of it can have.
layout(binding = 8) uniform sampler3D u_ceilings;
uniform int u_ceilingsKnown;

// The value of the sample at t when it is on the ray's span and the threshold keeps
// it, else -1.
float Kept(float v, float t, float tFar, vec2 head, bool headClipped)
{
    bool onSpan = t < tFar && !(headClipped && t > head.x && t < head.y);
    return onSpan && v >= u_threshold.x && v <= u_threshold.y ? v : -1.0;
}

// How many samples from q (texture coordinates) on, q itself first, lie within one
// cell of the cell that holds q, and the ceiling of that cell, which none of them
// exceeds. voxelStep is the step in voxels. A sample half a voxel beyond the
// neighbour cells still interpolates from their voxels only: the margin takes the
// rounding of the positions.
float CellCeiling(vec3 q, vec3 voxelCount, vec3 voxelStep, out float samples)
{
    vec3 p = q * voxelCount;
    ivec3 cell = clamp(ivec3(floor(p * 0.25)), ivec3(0), textureSize(u_ceilings, 0) - 1);
    vec3 low = vec3(cell - 1) * 4.0;
    vec3 high = vec3(cell + 2) * 4.0;
    vec3 room = mix(p - low, high - p, greaterThan(voxelStep, vec3(0.0))) / max(abs(voxelStep), vec3(1e-6));
    samples = floor(max(min(room.x, min(room.y, room.z)), 0.0)) + 1.0;
    return texelFetch(u_ceilings, cell, 0).r;
}

#if !defined(COLORMAP)
// The largest value whose sample leaves the pixel as the nearer bricks left it,
// every channel of its colour no brighter than theirs (a little less, for
// rounding); -1 when every shown value would change it.
float UnseenValue(vec4 previous)
{
    vec3 colour = u_plainColour * u_intensity;
    float opacity = clamp(u_opacity, 0.0, 1.0);
    float w = opacity > 0.0 ? previous.a / opacity : 1.0;
    for (int c = 0; c < 3; ++c)
        if (colour[c] > 0.0)
            w = min(w, previous[c] / colour[c]);
    w = min(w, 1.0) * (1.0 - 1e-5);
    if (w <= 0.0)
        return -1.0;
    if (!ContrastIsLinear())
        w = pow(w, 1.0 / u_contrast);
    return (u_select.x + w * max(u_select.y - u_select.x, 1e-6)) * (1.0 - 1e-5) - 1e-7;
}
#endif

// The largest value of the ray's span in this brick that the threshold keeps; -1
// when it keeps none. Shading rises with the value and the colour follows from the
// shaded value alone, so the brightest sample is the one of the largest value: the
// loop compares values only and the ray is shaded once. It stops once the value
// reaches stop, beyond which no sample can change the picture.
//
// With ceilings, a first pass over every sixteenth sample finds a value the ray
// reaches; the full pass then leaves out the samples near a cell whose ceiling is
// no larger than the largest value so far, or than unseen: samples up to unseen
// leave the pixel as it is. Sample i lies at t + i * step whichever
// samples are left out, so that leaving out changes no sample taken.
float LargestValue(float t, float tFar, float step, vec3 q, vec3 qStep, vec2 head, bool headClipped, float stop,
                   bool ceilings, vec3 voxelCount, float unseen)
{
    float largest = -1.0;
    for (float i = 0.0; ceilings && t + i * step < tFar && largest < stop; i += 16.0)
        largest = max(largest, Kept(textureLod(u_voxels, q + i * qStep, 0.0).r, t + i * step, tFar, head, headClipped));
    vec3 voxelStep = qStep * voxelCount;
    // The software rasteriser pays for every turn of a loop besides its samples:
    // four samples a turn.
    for (float i = 0.0; t + i * step < tFar && largest < stop; i += 4.0)
    {
        float skipped;
        while (ceilings && t + i * step < tFar &&
               CellCeiling(q + i * qStep, voxelCount, voxelStep, skipped) <= max(largest, unseen))
            i += skipped;
        float v0 = Kept(textureLod(u_voxels, q + i * qStep, 0.0).r, t + i * step, tFar, head, headClipped);
        float v1 = Kept(textureLod(u_voxels, q + (i + 1.0) * qStep, 0.0).r, t + (i + 1.0) * step, tFar, head,
                        headClipped);
        float v2 = Kept(textureLod(u_voxels, q + (i + 2.0) * qStep, 0.0).r, t + (i + 2.0) * step, tFar, head,
                        headClipped);
        float v3 = Kept(textureLod(u_voxels, q + (i + 3.0) * qStep, 0.0).r, t + (i + 3.0) * step, tFar, head,
                        headClipped);
        largest = max(max(largest, max(v0, v1)), max(v2, v3));
    }
    return largest;
}
#endif
#if !defined(MAXPROJECTION) && !defined(MODE_SLICE) && !defined(MODE_SURFACE)
// Front-to-back compositing of the ray's span in this brick onto what the nearer
// bricks left; stops once the ray is nearly opaque.
vec4 Accumulate(vec4 accumulated, float t, float tFar, float step, vec3 q, vec3 qStep, vec2 head, float perStep,
                bool applyContrast, bool masks)
{
    for (; t < tFar && accumulated.a < u_opaqueStop; t += step, q += qStep)
    {
        if (t > head.x && t < head.y)
            continue;
        vec3 colour;
        float w = Shade(textureLod(u_voxels, q, 0.0), applyContrast, colour);
#ifdef GRAD
        if (w > 0.0)
            w *= EdgeWeight(q);
#endif
#if defined(ZMAP) && !defined(COLORMAP)
        colour = DepthColour(q.z);
#endif
        if (w <= 0.0 || (masks && !ApplyMasks(q, colour)))
            continue;
#if defined(EMISSION) || defined(MODE_CINEMATIC)
        // Emission and absorption: a step emits the light of its value in proportion
        // to its opacity and absorbs what lies behind it by the same. A deep region
        // of one value shows that value. The opacity grows with the square of the
        // value: the faint haze that a window leaves over a dark background stays
        // clear over the depth of a large volume, while bright features cover what
        // lies behind them. Exact for any step, so coarse and fine bricks agree.
        float alpha = 1.0 - exp(-w * w * perStep);
#else
        float alpha = clamp(w * perStep, 0.0, 1.0);
#endif
        accumulated.rgb += (1.0 - accumulated.a) * colour * w * alpha;
        accumulated.a += (1.0 - accumulated.a) * alpha;
    }
    return accumulated;
}
#endif

void main()
{
    vec2 screen = gl_FragCoord.xy / vec2(textureSize(u_texture, 0));
    vec4 previous = texture(u_texture, screen);
    o_color = previous;
#if !defined(MAXPROJECTION) && !defined(MODE_SLICE)
    if (previous.a >= u_opaqueStop)
        return;
#endif
#if defined(BRICK_CEILING)
    // A maximum only ever raises a pixel. When what the nearer bricks left is at
    // least the brightest this brick can give, in colour and in opacity, the pixel
    // stays as it is without sampling the brick. Shown colours are at most the
    // brightness (palettes are 8-bit, depth colours clamped); mask colours at most 1.
    float brickCeiling = BrickShadeCeiling();
    if (brickCeiling <= 1.0)
    {
        float above = brickCeiling * (1.0 + 1e-5) + 1e-7;
        float colourCeiling = MasksHaveNoSay() ? u_intensity : max(u_intensity, 1.0);
        if (all(greaterThanEqual(previous.rgb, vec3(colourCeiling * above))) &&
            previous.a >= above * clamp(u_opacity, 0.0, 1.0))
            return;
    }
#endif
#if defined(MODE_SLICE)
    // A slice is seen through any projection, orthographic ones included: the ray
    // runs from this pixel's point on the near plane to its point on the far plane.
    vec4 near = u_IWVP * vec4(v_uv, -1.0, 1.0);
    vec3 origin = near.xyz / near.w;
#else
    vec3 origin = u_cameraTransform[3].xyz;
#endif
    vec4 far = u_IWVP * vec4(v_uv, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - origin);
    dir = mix(dir, vec3(1e-7), equal(dir, vec3(0.0)));
    float tNear;
    float tFar;
    if (!BrickSpan(origin, dir, tNear, tFar))
        return;
    float tBrick = tNear;
    ClipToPlanes(origin, dir, tNear, tFar);
    if (tFar <= tNear)
        return;
#if defined(MODE_SLICE)
    // A slice has no scene in front of it; it ends at the far plane.
    tFar = min(tFar, length(far.xyz / far.w - origin));
#else
    tFar = min(tFar, textureLod(u_depth, screen, 0.0).r);
#endif
    if (tFar <= tNear)
        return;
    vec2 head = HeadSpan(origin, dir);
    vec3 voxelCount = vec3(textureSize(u_voxels, 0));
    float step = length(2.0 * u_map / voxelCount) * 0.577;
#if defined(MODE_MULTIPURPOSE)
    step *= clamp(u_performance, 1.0, 4.0);
#endif
#if defined(MODE_SLICE)
    // The slab of a slice may be thinner than a voxel: at least eight samples across it.
    step = min(step, (tFar - tNear) / 8.0);
#endif
    float jitter = texture(u_noise, gl_FragCoord.xy / 64.0 + u_noise_vec2).r;
    float t = tNear + jitter * step;
    // The march runs in texture coordinates: one add per sample.
    vec3 texelOrigin = origin / (2.0 * u_map) + 0.5;
    vec3 texelDir = dir / (2.0 * u_map);
    vec3 q = texelOrigin + texelDir * t;
    vec3 qStep = texelDir * step;
#if defined(MODE_SURFACE)
    for (; t < tFar; t += step, q += qStep)
    {
        if (t > head.x && t < head.y)
            continue;
        vec3 p = origin + dir * t;
        vec3 colour;
        float w = Shade(textureLod(u_voxels, q, 0.0), true, colour);
        if (w >= u_isoValue)
        {
            vec3 h = 1.0 / voxelCount;
            vec3 gradient = vec3(SampleVoxels(p + vec3(h.x, 0, 0) * 2.0 * u_map).r - SampleVoxels(p - vec3(h.x, 0, 0) * 2.0 * u_map).r,
                                 SampleVoxels(p + vec3(0, h.y, 0) * 2.0 * u_map).r - SampleVoxels(p - vec3(0, h.y, 0) * 2.0 * u_map).r,
                                 SampleVoxels(p + vec3(0, 0, h.z) * 2.0 * u_map).r - SampleVoxels(p - vec3(0, 0, h.z) * 2.0 * u_map).r);
            vec3 n = length(gradient) > 0.0 ? -normalize(gradient) : -dir;
            float light = 0.25 + 0.75 * abs(dot(n, dir));
            vec4 surface = vec4(colour * light, 1.0);
            o_color = previous + (1.0 - previous.a) * surface;
            return;
        }
    }
#elif defined(MAXPROJECTION) || defined(MODE_SLICE)
    float ceiling = 1.0;
#if defined(BRICK_CEILING)
    // A sample within rounding of the brick's ceiling is as bright as the brick gets.
    ceiling = min(brickCeiling * (1.0 - 1e-5), 1.0);
#endif
    vec3 bestColour;
    float best;
    // Constant arguments: each call is its own loop without the steps it leaves out.
    bool linear = ContrastIsLinear();
#if defined(LARGEST_VALUE)
    if (MasksHaveNoSay())
    {
        // Past the window's top every value shades to 1; no kept value lies above
        // the threshold's top or (within rounding) above the brick's largest value.
        float stop = min(u_select.x + max(u_select.y - u_select.x, 1e-6), u_threshold.y);
#if defined(BRICK_CEILING)
        if (u_brickMaxKnown != 0)
            stop = min(stop, u_brickMax * (1.0 - 1e-5));
#endif
        bool ceilings = u_ceilingsKnown != 0;
#if defined(COLORMAP)
        // A colour map's colours need not rise with the value in every channel.
        float unseen = -1.0;
#else
        float unseen = UnseenValue(previous);
#endif
        // Constant arguments: the loop of a ray that misses the head sphere has no test for it.
        float largest = head.y <= t || head.x >= tFar
                            ? LargestValue(t, tFar, step, q, qStep, head, false, stop, ceilings, voxelCount, unseen)
                            : LargestValue(t, tFar, step, q, qStep, head, true, stop, ceilings, voxelCount, unseen);
        best = largest >= 0.0 ? Shade(vec4(largest), !linear, bestColour) : -1.0;
    }
    else if (linear)
        best = Maximum(t, tFar, step, q, qStep, head, false, true, ceiling, bestColour);
    else
        best = Maximum(t, tFar, step, q, qStep, head, true, true, ceiling, bestColour);
#else
    if (MasksHaveNoSay())
    {
        if (linear)
            best = Maximum(t, tFar, step, q, qStep, head, false, false, ceiling, bestColour);
        else
            best = Maximum(t, tFar, step, q, qStep, head, true, false, ceiling, bestColour);
    }
    else if (linear)
        best = Maximum(t, tFar, step, q, qStep, head, false, true, ceiling, bestColour);
    else
        best = Maximum(t, tFar, step, q, qStep, head, true, true, ceiling, bestColour);
#endif
    if (best > 0.0)
    {
#if defined(MODE_SLICE)
        // A section shows the brightest value within its slab at full strength,
        // whatever the slab's depth: where it holds data it covers what lies behind
        // it, or its values would be weighed by themselves a second time.
        vec4 sampleColour = vec4(bestColour * best, 1.0);
#else
        vec4 sampleColour = vec4(bestColour * best, best * clamp(u_opacity, 0.0, 1.0));
#endif
        o_color = max(previous, sampleColour);
    }
#else
#if defined(MODE_CINEMATIC)
    float density = u_density;
#elif defined(MODE_SLICE)
    float density = 1.0;
#else
    float density = u_opacity;
#endif
#if defined(EMISSION) || defined(MODE_CINEMATIC)
    // Optical depth per step: the density per voxel of the finest level, whatever
    // the brick's level and however large the volume stands in the room, so that
    // coarse and fine bricks look alike and a bright feature some tens of voxels
    // deep is drawn near full brightness.
    float perStep = density * step / max(u_voxelLength, 1e-30);
#else
    // The average: the density per metre of the room, whatever the brick's level.
    float perStep = density * step * u_scale * 3.0;
#endif
#if defined(EMISSION)
    // Emission is laid over the scene by its opacity (the drawing pass blends it
    // with source alpha), so the target holds its colour not multiplied by the
    // opacity; the compositing runs on the multiplied colour.
    vec4 light = vec4(previous.rgb * previous.a, previous.a);
#else
    vec4 light = previous;
#endif
    vec4 accumulated;
    // Constant arguments: each call is its own loop without the steps it leaves out.
    bool linear = ContrastIsLinear();
    if (MasksHaveNoSay())
    {
        if (linear)
            accumulated = Accumulate(light, t, tFar, step, q, qStep, head, perStep, false, false);
        else
            accumulated = Accumulate(light, t, tFar, step, q, qStep, head, perStep, true, false);
    }
    else if (linear)
        accumulated = Accumulate(light, t, tFar, step, q, qStep, head, perStep, false, true);
    else
        accumulated = Accumulate(light, t, tFar, step, q, qStep, head, perStep, true, true);
    // The fade dims this brick's share only: what the nearer bricks left has had
    // its own.
    if (u_distanceFade != 0)
        accumulated = light + (accumulated - light) * (clamp(1.0 - tBrick * u_scale / 7.0, 0.0, 1.0) * 0.5 + 0.5);
    accumulated = clamp(accumulated, 0.0, 1.0);
#if defined(EMISSION)
    accumulated.rgb = accumulated.a > 0.0 ? min(accumulated.rgb / accumulated.a, vec3(1.0)) : vec3(0.0);
#endif
    o_color = accumulated;
#endif
}
