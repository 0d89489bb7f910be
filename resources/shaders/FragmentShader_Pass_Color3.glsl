#version 330
// Opaque colour handed on by the vertex shader.
in vec3 pass_color;
out vec4 out_color;
void main()
{
    out_color = vec4(pass_color, 1.0);
}
