#version 450 compatibility
// Surface mesh: the vertex colour (or the mesh colour), times the material slice of
// the vertex when the mesh has texture coordinates, lit from the viewer's side.
// Fragments of triangles that touch a hidden vertex are dropped, and so are those
// behind a cut plane; the cut offset moves every plane back by that much.
in vec3 v_normal;
in vec3 v_color;
in vec3 v_uvw;
in float v_hidden;
in vec3 v_clipPosition;
uniform vec4 u_planeDirections[10];
uniform vec4 u_planePoints[10];
uniform int u_planeCount;
uniform float u_cutOffset;
uniform vec4 u_color;
uniform int u_hasColor;
uniform int u_hasTexture;
uniform float u_mtlCount;
layout(binding = 10) uniform sampler3D u_material;
out vec4 o_color;
void main()
{
    if (v_hidden > 0.0)
        discard;
    for (int i = 0; i < min(u_planeCount, 10); ++i)
        if (dot(v_clipPosition - u_planePoints[i].xyz, u_planeDirections[i].xyz) < -u_cutOffset)
            discard;
    vec3 colour = u_hasColor != 0 ? v_color : u_color.rgb;
    // Without slices no image is bound.
    if (u_hasTexture != 0 && u_mtlCount > 0.0)
        colour *= texture(u_material, v_uvw).rgb;
    float facing = length(v_normal) > 0.0 ? abs(normalize(v_normal).z) : 1.0;
    o_color = vec4(colour * mix(0.35, 1.0, facing), u_color.a);
}
