#version 450 compatibility
// The transfer-function histogram: the intensity histogram coloured by the colour
// table, and the opacity curve through the anchors with a dot on each anchor.
in vec2 v_uv;
in vec4 v_color;
uniform vec4 u_histogram[256];
uniform vec4 u_opacityColor;
uniform vec4 u_colors[256];
uniform int u_numOpacityAnchors;
uniform vec2 u_opacityAnchors[64];
out vec4 o_color;

float OpacityAt(float x)
{
    int count = min(u_numOpacityAnchors, 64);
    if (count == 0)
        return 0.0;
    // The anchors stand in list order: find the neighbours on each side.
    float leftX = -1.0, leftY = 0.0, rightX = 2.0, rightY = 0.0;
    for (int i = 0; i < count; ++i)
    {
        vec2 a = u_opacityAnchors[i];
        if (a.x <= x && a.x > leftX) { leftX = a.x; leftY = a.y; }
        if (a.x > x && a.x < rightX) { rightX = a.x; rightY = a.y; }
    }
    if (leftX < 0.0) return rightY;
    if (rightX > 1.5) return leftY;
    return mix(leftY, rightY, (x - leftX) / max(rightX - leftX, 1e-5));
}

void main()
{
    float x = clamp(v_uv.x, 0.0, 1.0);
    float y = 1.0 - clamp(v_uv.y, 0.0, 1.0);
    int bin = int(x * 255.0);
    vec4 entry = u_colors[bin];
    vec4 counts = u_histogram[bin];
    float height = max(max(counts.x, counts.y), max(counts.z, counts.w));
    vec4 color = vec4(0.08, 0.08, 0.09, 0.9);
    if (y < height)
        color = vec4(entry.rgb * 0.8, 0.9);
    float curve = OpacityAt(x);
    float width = fwidth(y) * 2.0;
    if (abs(y - curve) < width)
        color = u_opacityColor;
    int count = min(u_numOpacityAnchors, 64);
    for (int i = 0; i < count; ++i)
        if (distance(vec2(x, y), u_opacityAnchors[i]) < 0.02)
            color = vec4(1.0);
    o_color = color;
}
