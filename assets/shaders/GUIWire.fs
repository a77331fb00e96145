#version 450 compatibility
// A channel's wire: a smooth curve from its start height on the left edge to the end
// point (x, y), in the element's normalised coordinates with y growing downwards.
// u_splineParam = (start height, end y, end x).
in vec2 v_uv;
in vec4 v_color;
uniform vec3 u_splineParam;
out vec4 o_color;
void main()
{
    float endX = max(u_splineParam.z, 0.001);
    float t = clamp(v_uv.x / endX, 0.0, 1.0);
    float s = t * t * (3.0 - 2.0 * t);
    float y = mix(u_splineParam.x, u_splineParam.y, s);
    float distance = abs(v_uv.y - y);
    float width = fwidth(v_uv.y) * 3.0;
    float inside = v_uv.x <= endX ? 1.0 : 0.0;
    float alpha = (1.0 - smoothstep(width * 0.5, width, distance)) * inside;
    o_color = vec4(v_color.rgb, v_color.a * alpha);
}
