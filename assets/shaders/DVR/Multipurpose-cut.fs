#version 450 compatibility
#define CUT_PLANE
// One option combination of the "MultipurposeShader" render mode. It keeps the render's uniform
// interface; the ray marcher of the mode fills in the shading.
in vec3 v_position;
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
void main()
{
    vec4 colour = vec4(u_intensity * u_contrast, u_threshold.x, u_threshold.y + u_select.x, u_opacity * u_select.y) + vec4(v_position, 0.0);
#ifdef COLORRGB
    colour += vec4(u_intensity_rgb, u_intensity_alpha) * u_channelContrasts + u_channelThresholdsLow + u_channelThresholdsHigh + u_channelWindowsLow + u_channelWindowsHigh;
#endif
#ifdef COLORMAP
    colour *= texture(u_colormap, vec2(0.5, colour.r));
#endif
    o_color = colour;
}
