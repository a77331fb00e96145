#version 450 compatibility
// Surface mesh: position, packed normal (x, y, z times 127, then the material slice,
// negative while a brush hides the vertex), optional colour (0 to 255) and texture
// coordinates. The bytes arrive as integers, not normalised.
in vec3 a_pos;
in vec4 a_normal;
in vec3 a_color;
in vec2 a_uv;
uniform mat4 u_W;
uniform mat4 u_WVP;
uniform float u_mtlCount;
// The mesh's own coordinates after its own transform, where the cut planes live.
uniform mat4 u_meshLocal;
out vec3 v_normal;
out vec3 v_color;
out vec3 v_uvw;
out float v_hidden;
out vec3 v_clipPosition;
void main()
{
    v_clipPosition = (u_meshLocal * vec4(a_pos, 1.0)).xyz;
    bool hidden = a_normal.w < 0.0;
    // A hidden vertex keeps its slice in the low seven bits.
    float slice = hidden ? a_normal.w + 128.0 : a_normal.w;
    v_hidden = hidden ? 1.0 : 0.0;
    v_normal = mat3(u_W) * (a_normal.xyz / 127.0);
    v_color = a_color / 255.0;
    v_uvw = vec3(a_uv, (slice + 0.5) / max(u_mtlCount, 1.0));
    gl_Position = u_WVP * vec4(a_pos, 1.0);
}
