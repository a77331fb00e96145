#version 450 compatibility
#define ROI
// One option combination of the "Surface" render mode. It keeps the render's uniform
// interface; the ray marcher of the mode fills in the shading.
in vec3 v_position;
uniform float u_intensity;
uniform float u_contrast;
uniform float u_isoValue;
uniform vec2 u_threshold;
uniform vec2 u_select;
#ifdef COLORRGB
uniform vec4 u_channelColors;
#endif
#ifdef COLORMAP
layout(binding = 5) uniform sampler2D u_colormap;
#endif
out vec4 o_color;
void main()
{
    vec4 colour = vec4(u_intensity * u_contrast, u_isoValue, u_threshold.x + u_select.x, u_threshold.y * u_select.y) + vec4(v_position, 0.0);
#ifdef COLORRGB
    colour += u_channelColors;
#endif
#ifdef COLORMAP
    colour *= texture(u_colormap, vec2(0.5, colour.r));
#endif
    o_color = colour;
}
