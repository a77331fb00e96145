#version 450 compatibility
// A flat picture cut from the volume, coloured the way the project's current render
// mode colours the volume. The picture holds the channel values in RGB (and the
// fourth channel in A when u_rgbaMode is set); its alpha is the plane's coverage.
uniform sampler2D u_texture;
// The render's palette, looked up by the first channel's value.
uniform sampler2D u_colormap;
// 0: the channels mixed through u_colorMatrix; 1: the palette; 2: a depth ramp.
uniform int u_mapMode;
// 1: the size of the local change of the values in place of the values.
uniform int u_gradMode;
// 1: a brightness per channel (u_intensity_rgba) in place of the one u_intensity.
uniform int u_rgbaMode;
// Until a render sets them, the values pass unchanged.
uniform mat4 u_colorMatrix = mat4(1.0);
uniform float u_intensity = 1.0;
uniform vec4 u_intensity_rgba = vec4(1.0);
in vec2 f_uv;
in vec4 f_color;
out vec4 o_color;

vec4 Gradient(vec2 uv)
{
    vec2 texel = 1.0 / vec2(textureSize(u_texture, 0));
    vec4 dx = texture(u_texture, uv + vec2(texel.x, 0.0)) - texture(u_texture, uv - vec2(texel.x, 0.0));
    vec4 dy = texture(u_texture, uv + vec2(0.0, texel.y)) - texture(u_texture, uv - vec2(0.0, texel.y));
    return sqrt(dx * dx + dy * dy);
}

// Near values blue, middle ones green, far ones red.
vec3 DepthRamp(float v)
{
    return v < 0.5 ? mix(vec3(0.0, 0.0, 1.0), vec3(0.0, 1.0, 0.0), v * 2.0)
                   : mix(vec3(0.0, 1.0, 0.0), vec3(1.0, 0.0, 0.0), v * 2.0 - 1.0);
}

void main()
{
    vec4 picture = texture(u_texture, f_uv);
    vec4 values = u_gradMode != 0 ? Gradient(f_uv) : picture;
    if (u_rgbaMode != 0)
        values *= u_intensity_rgba;
    else
        values.rgb *= u_intensity;
    float first = clamp(values.r, 0.0, 1.0);
    vec3 colour;
    if (u_mapMode == 1)
        colour = texture(u_colormap, vec2(first, 0.5)).rgb;
    else if (u_mapMode == 2)
        colour = DepthRamp(first);
    else
        colour = clamp((u_colorMatrix * vec4(values.rgb, u_rgbaMode != 0 ? values.a : 0.0)).rgb, 0.0, 1.0);
    o_color = vec4(colour, picture.a);
}
