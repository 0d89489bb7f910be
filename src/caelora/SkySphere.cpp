// The scene's spherical coordinates; see SkySphere.h.
#include "SkySphere.h"

#include <cmath>

// Declination 90 lands on (0, r, 0), and right ascension 90 on the equator on (0, 0, -r): the
// minus sign makes right ascension run towards negative z.
glm::vec3 SkySphere::sphVertex3D(GLfloat RAdeg, GLfloat DEdeg, GLfloat radius) {
    const double alpha = RAdeg * TWO_PI / 360.0;
    const double delta = DEdeg * TWO_PI / 360.0;
    const double r = radius;
    return glm::vec3(static_cast<float>(std::cos(alpha) * (r * std::cos(delta))),
                     static_cast<float>(r * std::sin(delta)),
                     static_cast<float>(std::sin(alpha) * (-r * std::cos(delta))));
}
