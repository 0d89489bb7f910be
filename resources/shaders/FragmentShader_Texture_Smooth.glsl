#version 330
// The Earth's texel, faded over the last pixel inside the rim, where the sight line grazes the
// globe: the edge multisampling would have smoothed (VertexShader_Texture_Smooth).
in vec2 TexCoord;
in vec3 globe_point;
flat in vec3 projection_centre;
uniform sampler2D color_map;
out vec4 out_color;
void main()
{
    // 1 facing the viewer, 0 on the rim; its change over one pixel sets the fade.
    float facing = dot(normalize(globe_point), normalize(projection_centre - globe_point));
    float coverage = clamp(facing / max(fwidth(facing), 1e-6), 0.0, 1.0);
    // The far side (drawn only with culling off) leaves neither colour nor depth behind the rim.
    if(!gl_FrontFacing || coverage <= 0.0) discard;
    out_color = vec4(texture(color_map, TexCoord).rgb, coverage);
}
