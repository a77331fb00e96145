uniform float u_intensity;
uniform float u_contrast;
uniform float u_opacity;
// Sample spacing factor: 1 samples at the finest step, larger values march faster.
uniform float u_performance;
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
