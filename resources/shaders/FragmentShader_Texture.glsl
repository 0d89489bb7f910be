#version 330
// The texel of the texture on unit 0 at the interpolated coordinates.
in vec2 TexCoord;
uniform sampler2D color_map;
out vec4 out_color;
void main()
{
    out_color = texture(color_map, TexCoord);
}
