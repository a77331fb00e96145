#version 450 compatibility
#define CUT_PLANE
#define COLORRGB
// One option combination of the "Slice" render mode. It keeps the render's uniform
// interface; the ray marcher of the mode fills in the shading.
in vec3 v_position;
uniform float u_intensity;
uniform float u_contrast;
uniform vec2 u_threshold;
uniform vec2 u_select;
uniform int u_useZMap;
#ifdef COLORRGB
uniform vec4 u_intensity_rgba;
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
void main()
{
    vec4 colour = vec4(u_intensity * u_contrast, u_threshold.x + u_select.x, u_threshold.y * u_select.y, float(u_useZMap)) + vec4(v_position, 0.0);
#ifdef COLORRGB
    colour += u_intensity_rgba * u_channelContrasts + u_channelThresholdsLow + u_channelThresholdsHigh + u_channelWindowsLow + u_channelWindowsHigh;
#endif
#ifdef COLORMAP
    colour *= texture(u_colormap, vec2(0.5, colour.r));
#endif
    o_color = colour;
}
