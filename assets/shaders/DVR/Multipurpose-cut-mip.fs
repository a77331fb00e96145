#version 450 compatibility
#define MODE_MULTIPURPOSE
#define MODE_MULTIPURPOSE
#define MODE_MULTIPURPOSE
#define CUT_PLANE
#define MAXPROJECTION
// One option combination of the "MultipurposeShader" render mode. It keeps the render's uniform
// interface; the ray marcher of the mode fills in the shading.
uniform float u_intensity;
uniform float u_contrast;
uniform float u_opacity;
uniform vec2 u_threshold;
uniform vec2 u_select;
#ifdef COLORRGB
uniform vec3 u_intensity_rgb;
uniform float u_intensity_alpha;
uniform vec4 u_channelContrasts;
uniform vec4 u_channelThresholdsLow;
uniform vec4 u_channelThresholdsHigh;
uniform vec4 u_channelWindowsLow;
uniform vec4 u_channelWindowsHigh;
#endif
#ifdef COLORMAP
layout(binding = 5) uniform sampler2D u_colormap;
#endif
out vec4 o_color;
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
uniform vec3 u_map;
uniform vec3 u_headPosition;
uniform float u_headClippingRadius;
uniform int u_useHeadClipping;
uniform float u_scale;
uniform int u_planeSize;
uniform vec4 u_planeList[10];
uniform vec2 u_noise_vec2;
uniform int u_distanceFade;

vec3 g_rayStart;

vec4 SampleVoxels(vec3 p)
{
    return texture(u_voxels, p / (2.0 * u_map) + 0.5);
}

bool Clipped(vec3 p)
{
#ifdef CUT_PLANE
    for (int i = 0; i < u_planeSize && i < 10; ++i)
        if (dot(u_planeList[i], vec4(p, 1.0)) < 0.0)
            return true;
#endif
    if (u_useHeadClipping != 0 && distance(p, u_headPosition) < u_headClippingRadius / max(u_scale, 1e-6))
        return true;
    return false;
}

float Window(float v, vec2 window)
{
    return clamp((v - window.x) / max(window.y - window.x, 1e-6), 0.0, 1.0);
}

// The value of a sample on the 0..1 scale after threshold and window; negative
// when it is thresholded away.
#ifdef COLORRGB
float Shade(vec4 voxel, out vec3 colour)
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
    vec4 low = vec4(u_threshold.x);
    vec4 high = vec4(u_threshold.y);
    vec4 windowLow = vec4(u_select.x);
    vec4 windowHigh = vec4(u_select.y);
    vec4 contrast = vec4(u_contrast);
    vec4 gain = u_channelColors;
#endif
    vec4 inside = step(low, voxel) * step(voxel, high);
    vec4 w = pow(clamp((voxel - windowLow) / max(windowHigh - windowLow, vec4(1e-6)), 0.0, 1.0), contrast);
    w *= inside * gain;
    float value = max(max(w.r, w.g), max(w.b, w.a));
    if (value <= 0.0)
        return -1.0;
    colour = clamp((u_colorMatrix * w).rgb / value, 0.0, 1.0) * u_intensity;
    return min(value, 1.0);
}
#else
float Shade(vec4 voxel, out vec3 colour)
{
    float value = voxel.r;
    if (value < u_threshold.x || value > u_threshold.y)
        return -1.0;
    float w = pow(Window(value, u_select), u_contrast);
#if defined(COLORMAP)
    colour = texture(u_colormap, vec2(w, 0.5)).rgb;
#else
    colour = vec3(1.0);
#endif
    colour *= u_intensity;
    return w;
}
#endif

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

void main()
{
    vec2 screen = gl_FragCoord.xy / vec2(textureSize(u_texture, 0));
    vec4 previous = texture(u_texture, screen);
    o_color = previous;
    vec3 origin = u_cameraTransform[3].xyz;
    vec4 far = u_IWVP * vec4(v_uv, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - origin);
    dir = mix(dir, vec3(1e-7), equal(dir, vec3(0.0)));
    float tNear;
    float tFar;
    if (!BrickSpan(origin, dir, tNear, tFar))
        return;
    tFar = min(tFar, texture(u_depth, screen).r);
    if (tFar <= tNear)
        return;
#ifndef MAXPROJECTION
    if (previous.a >= 0.99)
        return;
#endif
    vec3 voxelCount = vec3(textureSize(u_voxels, 0));
    float step = length(2.0 * u_map / voxelCount) * 0.577;
    float jitter = texture(u_noise, gl_FragCoord.xy / 64.0 + u_noise_vec2).r;
    float t = tNear + jitter * step;
#if defined(MODE_SURFACE)
    for (; t < tFar; t += step)
    {
        vec3 p = origin + dir * t;
        if (Clipped(p))
            continue;
        vec3 colour;
        float w = Shade(SampleVoxels(p), colour);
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
#elif defined(MAXPROJECTION)
    float best = -1.0;
    vec3 bestColour = vec3(0.0);
    for (; t < tFar; t += step)
    {
        vec3 p = origin + dir * t;
        if (Clipped(p))
            continue;
        vec3 colour;
        float w = Shade(SampleVoxels(p), colour);
        if (w > best)
        {
            best = w;
            bestColour = colour;
        }
    }
    if (best > 0.0)
    {
        vec4 sampleColour = vec4(bestColour * best, best * clamp(u_opacity, 0.0, 1.0));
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
    // Optical depth per step: the density per metre of the room, whatever the
    // brick's level, so that coarse and fine bricks look alike.
    float perStep = density * step * u_scale * 3.0;
    vec4 accumulated = previous;
    for (; t < tFar && accumulated.a < 0.99; t += step)
    {
        vec3 p = origin + dir * t;
        if (Clipped(p))
            continue;
        vec3 colour;
        float w = Shade(SampleVoxels(p), colour);
        if (w <= 0.0)
            continue;
#ifdef EMISSION
        // Emission and absorption: light added in proportion to the value, absorbed
        // by the opacity in front of it.
        float alpha = clamp(w * perStep * 0.5, 0.0, 1.0);
        accumulated.rgb += (1.0 - accumulated.a) * colour * w * perStep;
        accumulated.a += (1.0 - accumulated.a) * alpha;
#else
        float alpha = clamp(w * perStep, 0.0, 1.0);
        accumulated.rgb += (1.0 - accumulated.a) * colour * w * alpha;
        accumulated.a += (1.0 - accumulated.a) * alpha;
#endif
    }
    if (u_distanceFade != 0)
        accumulated *= clamp(1.0 - tNear * u_scale / 7.0, 0.0, 1.0) * 0.5 + 0.5;
    o_color = clamp(accumulated, 0.0, 1.0);
#endif
}
