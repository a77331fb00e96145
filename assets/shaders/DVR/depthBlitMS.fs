#version 450 compatibility
// Multisampled scene depth (first sample): turns the depth into the distance from the eye along each ray, in the
// volume's own units, so that the brick passes can stop their rays at the scene.
uniform sampler2DMS u_texture;
uniform vec2 u_size;
uniform mat4 u_IWV;
uniform mat4 u_IP;
in vec2 v_uv;
out vec4 o_color;
void main()
{
    ivec2 at = clamp(ivec2((v_uv * 0.5 + 0.5) * u_size), ivec2(0), ivec2(u_size) - 1);
    float depth = texelFetch(u_texture, at, 0).r;
    if (depth >= 1.0)
    {
        o_color = vec4(1e30);
        return;
    }
    vec4 view = u_IP * vec4(v_uv, depth * 2.0 - 1.0, 1.0);
    vec4 local = u_IWV * vec4(view.xyz / view.w, 1.0);
    vec3 eye = (u_IWV * vec4(0.0, 0.0, 0.0, 1.0)).xyz;
    o_color = vec4(distance(local.xyz, eye));
}
