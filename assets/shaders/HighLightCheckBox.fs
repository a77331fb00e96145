#version 450 compatibility
// An icon check box: the icon on a rounded plate that lights up in the proxy's
// colour while checked and brightens under the pointer.
in vec2 v_uv;
in vec2 v_local;
in vec4 v_color;
uniform sampler2D u_texture;
uniform vec2 u_dimensionsInPixels;
uniform float u_checked;
uniform float u_enabled;
uniform float u_focus;
out vec4 o_color;
void main()
{
    vec2 halfSize = max(u_dimensionsInPixels, vec2(1.0));
    vec2 fromEdge = (1.0 - abs(v_local)) * halfSize;
    float plate = clamp(min(fromEdge.x, fromEdge.y), 0.0, 1.0);
    vec4 icon = texture(u_texture, v_uv);
    vec3 back = mix(vec3(0.12), v_color.rgb, u_checked) * (1.0 + 0.25 * u_focus);
    vec3 colour = mix(back, icon.rgb, icon.a);
    o_color = vec4(colour, plate * v_color.a * mix(0.4, 1.0, u_enabled));
}
