#version 450 compatibility
// Up to four channels of an intensity histogram over the element: bins run along x,
// each bin's height (0..1) is filled up from the bottom in its channel's colour (the
// column of the colour matrix). Channels marked missing (a negative bin) are left
// out; outside the x thresholds the plot is dimmed.
in vec2 v_uv;
in vec4 v_color;
uniform vec4 u_histogram[256];
uniform mat4 u_colorMatrix;
uniform vec2 u_xThresholds;
out vec4 o_color;
void main()
{
    int bin = clamp(int(v_uv.x * 256.0), 0, 255);
    float height = 1.0 - v_uv.y;
    vec4 bins = u_histogram[bin];
    vec3 colour = vec3(0.0);
    float alpha = 0.0;
    for (int c = 0; c < 4; ++c)
    {
        if (bins[c] >= 0.0 && height <= bins[c])
        {
            colour += u_colorMatrix[c].rgb;
            alpha = 0.85;
        }
    }
    if (v_uv.x < u_xThresholds.x || v_uv.x > u_xThresholds.y)
        alpha *= 0.35;
    o_color = vec4(min(colour, vec3(1.0)), alpha) * v_color;
}
