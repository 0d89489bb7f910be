#version 330
// Colour with alpha handed on by the vertex shader.
in vec4 pass_color;
out vec4 out_color;
void main()
{
    out_color = pass_color;
}
