#version 330
// Sky layers (stars, constellation lines, pulsars, supernova remnants, gamma-ray pulsars, axes):
// one colour and one point size for the whole layer.
in vec3 position;
uniform mat4 CameraMatrix;
uniform vec3 color;
uniform float point_size;
out vec3 pass_color;
void main()
{
    gl_Position = CameraMatrix * vec4(position, 1.0);
    gl_PointSize = point_size;
    pass_color = color;
}
