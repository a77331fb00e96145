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
