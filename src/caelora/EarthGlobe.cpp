// The turning Earth; see EarthGlobe.h.
#include "EarthGlobe.h"

#include "ErrorHandler.h"
#include "ResourceFactory.h"
#include "SceneLog.h"
#include "SkySphere.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace {

const double TWO_PI = SkySphere::TWO_PI;
const GLuint COORDS_PER_VERTEX_COLOR = SkyLayers::COORDS_PER_VERTEX_COLOR;
const GLuint COORDS_PER_VERTEX_TEXTURE = SkyLayers::COORDS_PER_VERTEX_TEXTURE;
const GLuint VERTICES_PER_LINE = SkyLayers::VERTICES_PER_LINE;

// The four observatories: latitude, longitude, x arm azimuth, y arm azimuth (degrees).
const GLfloat OBSERVATORIES_TABLE[EarthGlobe::OBSERVATORY_COUNT][4] = {{30.5f, 269.3f, 252.3f, 162.3f},
                                                                       {46.5f, 240.6f, 324.0f, 234.0f},
                                                                       {52.3f, 9.8f, 337.5f, 67.5f},
                                                                       {43.6f, 10.5f, 19.0f, 289.0f}};

const GLuint EARTH_TEXTURE_WIDTH = 2048;
const GLuint EARTH_TEXTURE_HEIGHT = 1024;
const GLuint EARTH_TEXTURE_COLOR_DEPTH = 3;
const GLuint EARTHBUMP_WIDTH = 1000;
const GLuint EARTHBUMP_HEIGHT = 500;

// The observatories' local axes and detector arms.
const glm::vec3 GEODE_AXES_COLOR(0.5f, 0.5f, 1.0f);
const glm::vec3 ARMS_COLOR(1.0f, 0.5f, 0.5f);

// Writes one line vertex: position, then colour.
void putColouredVertex(GLfloat* out, const glm::vec3& position, const glm::vec3& color) {
    out[0] = position.x;
    out[1] = position.y;
    out[2] = position.z;
    out[3] = color.r;
    out[4] = color.g;
    out[5] = color.b;
}

glm::vec3 sphVertex3D(GLfloat RAdeg, GLfloat DEdeg, GLfloat radius) {
    return SkySphere::sphVertex3D(RAdeg, DEdeg, radius);
}

// A pole is one point: every vertex of its row takes the mean relief of the row of the relief
// map there (`relief`: the north's, the south's), so that the row's vertices meet at one height.
void poleReliefs(const unsigned char* bump, GLfloat (&relief)[2]) {
    for(GLuint k = 0; k < EARTHBUMP_WIDTH; ++k) {
        relief[0] += bump[k];
        relief[1] += bump[(EARTHBUMP_HEIGHT - 1) * EARTHBUMP_WIDTH + k];
    }
    for(GLfloat& value : relief) value /= static_cast<GLfloat>(EARTHBUMP_WIDTH);
}

} // namespace

void EarthGlobe::observatoryMesh(SkyLayers::LayerMesh& mesh) { observatoryVertices(mesh.vertices); }

void EarthGlobe::globeMesh(SkyLayers::LayerMesh& mesh) {
    // These two fixed lines stand around the Earth's build: part of the start-up log format.
    std::cout << "Apparently an error" << std::endl;
    // Read in the store itself: the relief only feeds the geometry, the map goes to the GL.
    const size_t mapBytes = static_cast<size_t>(EARTH_TEXTURE_WIDTH) * EARTH_TEXTURE_HEIGHT * EARTH_TEXTURE_COLOR_DEPTH;
    size_t bumpSize = 0;
    size_t mapSize = 0;
    const unsigned char* bump = SceneLog::storeBytes("EarthmapBump", bumpSize, "make_globe_mesh_texture");
    const unsigned char* map = SceneLog::storeBytes("Earthmap", mapSize, "make_globe_mesh_texture");
    if(bumpSize != static_cast<size_t>(EARTHBUMP_WIDTH) * EARTHBUMP_HEIGHT || mapSize != mapBytes) {
        SceneLog::record("make_globe_mesh_texture", "Earth image resources have the wrong size!", ErrorHandler::FATAL);
    }
    const GLuint vertices = GLOBE_LATITUDE_LAYERS * (GLOBE_LONGITUDE_SLICES + 1);
    std::cout << "NUM_VERTICES = " << vertices << "\n";
    std::cout << "m_earth_triangles = " << (GLOBE_LATITUDE_LAYERS - 1) * GLOBE_LONGITUDE_SLICES * 2 << "\n";
    std::cout << "sizeof(globe_vertex_data) = " << vertices * COORDS_PER_VERTEX_TEXTURE * sizeof(GLfloat) << "\n";
    earthGeometry(bump, mesh.vertices, mesh.indices);
    // The coarser levels after the full one, on the same vertices; the full one is the count.
    mesh.drawnIndices = static_cast<GLsizei>(mesh.indices.size());
    for(std::size_t level = 1; level < EARTH_LEVELS; ++level) earthLevelIndices(EARTH_LEVEL_STEPS[level], mesh.indices);
    mesh.texture = {map, static_cast<GLuint>(mapBytes), static_cast<GLsizei>(EARTH_TEXTURE_WIDTH),
                    static_cast<GLsizei>(EARTH_TEXTURE_HEIGHT), GL_RGB, GL_UNSIGNED_BYTE, GL_REPEAT,
                    // Round the globe the map repeats; across a pole it does not: repeated, the
                    // filter at each pole's row would blend in the other pole's.
                    GL_CLAMP_TO_EDGE, true};
    // The GL holds its own copy of the map once uploaded, and the relief has become geometry.
    mesh.releasedAfterUpload[0] = "Earthmap";
    mesh.releasedAfterUpload[1] = "EarthmapBump";
    std::cout << "Apparently an error or two" << std::endl;
}

void EarthGlobe::earthGeometry(const unsigned char* bump, std::vector<GLfloat>& vertices,
                               std::vector<GLuint>& indices) {
    const GLfloat LAT_STEP = 180.0f / static_cast<GLfloat>(GLOBE_LATITUDE_LAYERS - 1);
    const GLfloat LONG_STEP = 360.0f / static_cast<GLfloat>(GLOBE_LONGITUDE_SLICES);
    const GLfloat LAT_TEXTURE_STEP = 1.0f / static_cast<GLfloat>(GLOBE_LATITUDE_LAYERS - 1);
    const GLfloat LONG_TEXTURE_STEP = 1.0f / static_cast<GLfloat>(GLOBE_LONGITUDE_SLICES);
    // A relief byte's levels: 0 is sea level, a full byte nearly the highest offset.
    const GLfloat RELIEF_LEVELS = 256.0f;
    const GLuint ROW = GLOBE_LONGITUDE_SLICES + 1;
    const GLuint NUM_VERTICES = GLOBE_LATITUDE_LAYERS * ROW;

    GLfloat poleRelief[2] = {0.0f, 0.0f};
    poleReliefs(bump, poleRelief);

    vertices.resize(static_cast<size_t>(NUM_VERTICES) * COORDS_PER_VERTEX_TEXTURE);
    GLfloat* out = vertices.data();
    for(GLuint i = 0; i < GLOBE_LATITUDE_LAYERS; ++i) {
        const bool north = i == 0, south = i == GLOBE_LATITUDE_LAYERS - 1;
        for(GLuint j = 0; j < ROW; ++j) {
            GLfloat texture_s = static_cast<GLfloat>(j) * LONG_TEXTURE_STEP;
            const GLfloat texture_t = 1.0f - static_cast<GLfloat>(i) * LAT_TEXTURE_STEP;
            // The last column reads the relief of the first one.
            const GLfloat s_wrapped = texture_s - std::floor(texture_s);
            const GLuint bump_s = static_cast<GLuint>(static_cast<GLfloat>(EARTHBUMP_WIDTH - 1) * s_wrapped);
            const GLuint bump_t = static_cast<GLuint>((1.0f - texture_t) * static_cast<GLfloat>(EARTHBUMP_HEIGHT - 1));
            const GLfloat relief = north   ? poleRelief[0]
                                   : south ? poleRelief[1]
                                           : static_cast<GLfloat>(bump[bump_t * EARTHBUMP_WIDTH + bump_s]);
            // A pole vertex serves one slice's triangle (the other one at the pole has no area):
            // it reads the map in the middle of that slice, so that the slice's texels are not
            // sheared to one side. The north pole's vertex j serves slice j, the south pole's j - 1.
            if(north) texture_s += 0.5f * LONG_TEXTURE_STEP;
            if(south) texture_s -= 0.5f * LONG_TEXTURE_STEP;
            const GLfloat radius = EARTH_RADIUS + relief / RELIEF_LEVELS * EARTH_RELIEF_HEIGHT;
            const GLuint L = (j == GLOBE_LONGITUDE_SLICES) ? 0 : j;
            const glm::vec3 position = sphVertex3D(static_cast<GLfloat>(L) * LONG_STEP + GLOBE_TEXTURE_OFFSET,
                                                   90.0f - LAT_STEP * static_cast<GLfloat>(i), radius);
            *out++ = position.x;
            *out++ = position.y;
            *out++ = position.z;
            *out++ = texture_s;
            *out++ = texture_t;
        }
    }

    indices.clear();
    earthLevelIndices(1, indices);
}

void EarthGlobe::earthLevelIndices(GLuint step, std::vector<GLuint>& indices) {
    // Every step-th row and column of the full grid: the same vertices, fewer triangles.
    const GLuint ROW = GLOBE_LONGITUDE_SLICES + 1;
    const GLuint down = step * ROW;
    indices.reserve(indices.size() + earthLevelIndexCount(step));
    for(GLuint i = 0; i + step < GLOBE_LATITUDE_LAYERS; i += step) {
        for(GLuint j = 0; j < GLOBE_LONGITUDE_SLICES; j += step) {
            const GLuint a = ROW * i + j;
            const GLuint quad[] = {a, a + down, a + down + step, a, a + down + step, a + step};
            indices.insert(indices.end(), quad, quad + 6);
        }
    }
}

GLsizei EarthGlobe::earthLevelIndexCount(GLuint step) {
    return static_cast<GLsizei>(((GLOBE_LATITUDE_LAYERS - 1) / step) * (GLOBE_LONGITUDE_SLICES / step) * 2 *
                                VERTICES_PER_TRIANGLE);
}

glm::vec3 EarthGlobe::localNorth(GLfloat latitude, GLfloat longitude, GLfloat r) {
    GLfloat lon = longitude;
    if(latitude > 0) {
        lon = longitude + 180.0f;
        if(lon > 360.0f) lon -= 360.0f;
    }
    return sphVertex3D(lon, 90.0f - std::fabs(latitude), r);
}

void EarthGlobe::make_local_geode_axes(GLfloat latitude, GLfloat longitude, glm::vec3 color, GLfloat vertex_data[],
                                       GLuint array_offset) {
    const GLfloat ZENITH_DELTA = GEODE_AXIS_LENGTH;
    const glm::vec3 corner = sphVertex3D(longitude, latitude, EARTH_RADIUS);
    const glm::vec3 local_zenith = corner;
    const glm::vec3 local_zenith_tip = sphVertex3D(longitude, latitude, EARTH_RADIUS + ZENITH_DELTA);
    const glm::vec3 local_north = localNorth(latitude, longitude, ZENITH_DELTA);
    const glm::vec3 local_north_tip = corner + local_north;
    const glm::vec3 local_east = glm::normalize(glm::cross(local_north, local_zenith)) * ZENITH_DELTA;
    const glm::vec3 local_east_tip = corner + local_east;

    const glm::vec3 ends[] = {corner, local_zenith_tip, corner, local_north_tip, corner, local_east_tip};
    GLfloat* out = vertex_data + array_offset;
    for(const glm::vec3& end : ends) {
        putColouredVertex(out, end, color);
        out += COORDS_PER_VERTEX_COLOR;
    }
}

void EarthGlobe::make_local_arms(GLfloat latitude, GLfloat longitude, GLfloat x_arm_azimuth, GLfloat y_arm_azimuth,
                                 glm::vec3 color, GLfloat vertex_data[], GLuint array_offset) {
    const GLfloat ARM_DELTA = 0.05f;
    const glm::vec3 corner = sphVertex3D(longitude, latitude, EARTH_RADIUS);
    const glm::vec3 local_zenith = glm::normalize(corner);
    const glm::vec3 local_north = localNorth(latitude, longitude, EARTH_RADIUS);
    const glm::vec3 local_east = glm::normalize(glm::cross(local_north, local_zenith));

    GLfloat* out = vertex_data + array_offset;
    const GLfloat azimuths[] = {x_arm_azimuth, y_arm_azimuth};
    for(GLfloat azimuth : azimuths) {
        const double a = azimuth * TWO_PI / 360.0;
        const glm::vec3 arm = glm::normalize(local_north * static_cast<float>(std::cos(a)) +
                                             local_east * static_cast<float>(std::sin(a))) *
                              ARM_DELTA;
        putColouredVertex(out, corner, color);
        putColouredVertex(out + COORDS_PER_VERTEX_COLOR, corner + arm, color);
        out += VERTICES_PER_ARM * COORDS_PER_VERTEX_COLOR;
    }
}

void EarthGlobe::observatoryVertices(std::vector<GLfloat>& vertices) {
    const GLuint axesFloats = GEODE_AXES_PER_OBSERVATORY * VERTICES_PER_LINE * COORDS_PER_VERTEX_COLOR;
    const GLuint armsFloats = ARMS_PER_OBSERVATORY * VERTICES_PER_ARM * COORDS_PER_VERTEX_COLOR;
    vertices.assign(static_cast<size_t>(OBSERVATORY_COUNT) * (axesFloats + armsFloats), 0.0f);
    GLuint array_offset = 0;
    for(const GLfloat* observatory : OBSERVATORIES_TABLE) {
        make_local_geode_axes(observatory[0], observatory[1], GEODE_AXES_COLOR, vertices.data(), array_offset);
        array_offset += axesFloats;
        make_local_arms(observatory[0], observatory[1], observatory[2], observatory[3], ARMS_COLOR, vertices.data(),
                        array_offset);
        array_offset += armsFloats;
    }
}

double EarthGlobe::RAofZenithGreenwich(double T) {
    // 1982 mean sidereal time from J2000, day ratio 1.002738: the sky's placement rests on these exact values.
    const double T_0 = 946728000.0;
    const double T_s = std::fmod(T, 86400.0);
    const double T_c = (T - T_s - T_0) / 3155760000.0;
    const double GMST0 = 24110.54841 + T_c * (8640184.812866 + T_c * 0.093104);
    const double GMST = GMST0 + T_s * 1.002738;
    return GMST / 86400.0 * 360.0;
}

GLfloat EarthGlobe::earthTurnDegrees(double T) {
    const double turn = std::fmod(RAofZenithGreenwich(T), 360.0);
    return static_cast<GLfloat>(turn < 0.0 ? turn + 360.0 : turn);
}

double EarthGlobe::discPixels(const glm::mat4& perspective, float distance, int height) {
    // The disc's radius in pixels where the Earth's centre lies (w = 1 - z_eye there).
    const double LEAST_W = 0.05;
    const glm::vec4 centre = perspective * glm::vec4(0.0f, 0.0f, -distance, 1.0f);
    const double w = std::max(static_cast<double>(centre.w), LEAST_W);
    return perspective[1][1] * 0.5 * height * EARTH_RADIUS / w;
}

double EarthGlobe::turnVisibleSeconds(const glm::mat4& perspective, float distance, int height) {
    // The fastest point is on the equator, as far out as anything turns with the Earth (relief, an
    // observatory's zenith axis), where it faces the viewer: there it is farthest from the axis
    // and nearest, where the perspective enlarges most. The projection's w at that depth gives
    // its pixels per scene unit (w = 1 - z_eye here).
    const double LEAST_W = 0.05;
    const double radius = EARTH_RADIUS + std::max(EARTH_RELIEF_HEIGHT, GEODE_AXIS_LENGTH);
    const glm::vec4 nearest = perspective * glm::vec4(0.0f, 0.0f, -(distance - static_cast<float>(radius)), 1.0f);
    const double w = std::max(static_cast<double>(nearest.w), LEAST_W);
    const double pixelsPerUnit = perspective[1][1] * 0.5 * height / w;
    const double pixelsPerSecond = glm::radians(EARTH_TURN_DEGREES_PER_SECOND) * radius * pixelsPerUnit;
    return EARTH_TURN_VISIBLE_PIXELS / pixelsPerSecond;
}

std::size_t EarthGlobe::level(double discPixels) const {
    if(m_level_fixed >= 0) return static_cast<std::size_t>(m_level_fixed);
    std::size_t level = 0;
    while(level + 1 < EARTH_LEVELS && discPixels < EARTH_LEVEL_LARGEST_DISC[level + 1]) ++level;
    return level;
}

void EarthGlobe::levelRange(std::size_t level, GLsizei& first, GLsizei& count) {
    first = 0;
    for(std::size_t coarser = 0; coarser < level; ++coarser) first += earthLevelIndexCount(EARTH_LEVEL_STEPS[coarser]);
    count = earthLevelIndexCount(EARTH_LEVEL_STEPS[level]);
}
