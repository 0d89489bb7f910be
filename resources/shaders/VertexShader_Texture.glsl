#version 330
// Textured surfaces (the Earth): passes the texture coordinates on.
in vec3 position;
in vec2 aTexCoord;
uniform mat4 CameraMatrix;
uniform float point_size;
out vec2 TexCoord;
void main()
{
    gl_Position = CameraMatrix * vec4(position, 1.0);
    gl_PointSize = point_size;
    TexCoord = aTexCoord;
}
