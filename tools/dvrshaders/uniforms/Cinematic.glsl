uniform float u_intensity;
uniform float u_contrast;
uniform float u_density;
uniform vec2 u_threshold;
uniform vec2 u_select;
#ifdef COLORRGB
// The gain of each channel: every channel shown at the render's brightness.
uniform vec4 u_channelColors = vec4(1.0);
uniform vec4 u_channelThresholdsLow;
uniform vec4 u_channelThresholdsHigh = vec4(1.0);
uniform vec4 u_channelWindowsLow;
uniform vec4 u_channelWindowsHigh = vec4(1.0);
#endif
#ifdef COLORMAP
layout(binding = 5) uniform sampler2D u_colormap;
#endif
