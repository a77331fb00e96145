#version 450 compatibility
// The base colour texture under a soft light from the viewer; a normal map, when
// bound, tilts the normal within the surface's own frame.
in vec3 v_normal;
in vec3 v_world;
in vec2 v_uv;
uniform sampler2D u_texture;
uniform sampler2D u_normalTexture;
uniform int u_useNormalTexture;
uniform vec3 u_eyePosition;
out vec4 o_color;
void main()
{
    vec4 base = texture(u_texture, v_uv);
    vec3 n = length(v_normal) > 0.0 ? normalize(v_normal) : vec3(0.0, 0.0, 1.0);
    if (u_useNormalTexture == 1)
    {
        vec3 tilt = texture(u_normalTexture, v_uv).xyz * 2.0 - 1.0;
        n = normalize(n + 0.5 * vec3(tilt.xy, 0.0));
    }
    vec3 toEye = u_eyePosition - v_world;
    float light = length(toEye) > 0.0 ? abs(dot(n, normalize(toEye))) : 1.0;
    o_color = vec4(base.rgb * (0.35 + 0.65 * light), base.a);
}
