#version 450 compatibility
// The atlas holds the outline coverage in red and the glyph coverage in green; a
// style without outline has both equal. The outline is drawn black behind the glyph.
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
out vec4 o_color;
void main()
{
    vec2 coverage = texture(u_texture, v_uv).rg;
    float glyph = coverage.g;
    float alpha = max(coverage.r, glyph);
    vec3 rgb = alpha > 0.0 ? v_color.rgb * (glyph / alpha) : vec3(0.0);
    o_color = vec4(rgb, alpha * v_color.a);
}
