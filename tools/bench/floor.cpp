// The benchmark's floor: the least an SDL2 + OpenGL 3.3 core program with the graphics program's
// window attributes, timers and wait loop can cost. Two variants:
//   orv_bench_floor --fps N clear   clears and swaps, nothing else
//   orv_bench_floor --fps N draw    also draws geometry of the program's size: a textured sphere
//                                   of 41,905 vertices (2048 x 1024 RGB map, mipmapped), 4,671
//                                   sky points and 696 sky lines, with both faces (no culling)
// Escape or closing the window ends it. The first frame is drawn as soon as the window is up.
#include <GL/glew.h>
#include <SDL.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const int WIDTH = 1024;
const int HEIGHT = 768;
// Layers count both poles and each layer holds SLICES + 1 vertices, so the sphere has 145 x 289 =
// 41,905 of them.
const int LAYERS = 145;
const int SLICES = 288;
const int TEXTURE_WIDTH = 2048;
const int TEXTURE_HEIGHT = 1024;
const int SKY_POINTS = 4671;
const int SKY_LINES = 696;
const double PI = 3.14159265358979323846;

// Numbers from SDL_RegisterEvents, carried in user.code of a plain SDL_USEREVENT rather than used
// as event types. main sets both before it adds the timers, whose callbacks read them.
Uint32 g_renderEvent = 0;
Uint32 g_updateEvent = 0;
// True from the moment a render event is queued until the main loop takes it. Atomic because SDL
// runs timer callbacks on a thread of its own.
std::atomic<bool> g_renderPending(false);

// SDL_PushEvent copies the event and may be called from the timer thread, so a local variable is
// enough.
void post(Uint32 code) {
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = SDL_USEREVENT;
    event.user.code = static_cast<Sint32>(code);
    SDL_PushEvent(&event);
}

// The exchange returns the old value, so only the tick that turns the flag from false to true
// posts. When a frame takes longer than the interval, further ticks are dropped instead of piling
// up in the queue. Returning the interval keeps the timer running; 0 would cancel it.
Uint32 renderTick(Uint32 interval, void*) {
    if(!g_renderPending.exchange(true)) post(g_renderEvent);
    return interval;
}

// The main loop draws nothing for this event; it costs one wake-up of the loop per second.
Uint32 updateTick(Uint32 interval, void*) {
    post(g_updateEvent);
    return interval;
}

// Needs a current context with GLEW loaded. A shader that fails to compile ends the process with
// status 1, so the caller only ever receives a compiled one.
GLuint compile(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if(!ok) {
        char log[1024];
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "floor: shader: %s\n", log);
        std::exit(1);
    }
    return shader;
}

GLuint link(const char* vertex, const char* fragment) {
    const GLuint program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER, vertex));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER, fragment));
    // Locations take effect at the next link, so they are bound before it. They match the
    // attribute numbers in arrayOf; naming "coords" is harmless for the sky program, which has no
    // such input.
    glBindAttribLocation(program, 0, "position");
    glBindAttribLocation(program, 1, "coords");
    glLinkProgram(program);
    return program;
}

// Turns the sphere about the y axis without perspective. The scales differ by 4:3 to undo the
// shape of the 1024 x 768 window: 0.117 x 512 and 0.156 x 384 are both about 60 pixels, so the
// disc is round until the window is resized.
const char* const TEXTURED_VERTEX =
    "#version 330\n"
    "in vec3 position; in vec2 coords; uniform float angle; out vec2 st;\n"
    "void main() { float c = cos(angle), s = sin(angle);\n"
    "  vec3 p = vec3(c * position.x + s * position.z, position.y, -s * position.x + c * position.z);\n"
    "  gl_Position = vec4(p.xy * vec2(0.117, 0.156), p.z * 0.1, 1.0); st = coords; }\n";
const char* const TEXTURED_FRAGMENT =
    "#version 330\n"
    "in vec2 st; uniform sampler2D map; out vec4 colour;\n"
    "void main() { colour = texture(map, st); }\n";
// On the unit sphere x and y stay within 0.64 and 0.86 and z lands in 0 to 1, so no sky vertex
// falls outside the clip volume.
const char* const PLAIN_VERTEX =
    "#version 330\n"
    "in vec3 position; uniform float angle;\n"
    "void main() { float c = cos(angle), s = sin(angle);\n"
    "  vec3 p = vec3(c * position.x + s * position.z, position.y, -s * position.x + c * position.z);\n"
    "  gl_Position = vec4(p.xy * vec2(0.64, 0.86), p.z * 0.5 + 0.5, 1.0); }\n";
const char* const PLAIN_FRAGMENT =
    "#version 330\n"
    "out vec4 colour; void main() { colour = vec4(0.9, 0.9, 1.0, 1.0); }\n";

struct Scene {
    GLuint sphereProgram = 0, skyProgram = 0;
    GLuint sphereArray = 0, pointArray = 0, lineArray = 0;
    GLuint texture = 0;
    GLint sphereAngle = -1, skyAngle = -1;
    GLsizei sphereIndices = 0;
};

// Takes interleaved floats: 3 components are a position, 5 add texture coordinates starting at
// byte 12 of a 20-byte stride. glBufferData copies, so the vectors may go once this returns.
GLuint arrayOf(const std::vector<float>& vertices, int components, const std::vector<GLuint>* indices) {
    GLuint array = 0, buffer = 0;
    glGenVertexArrays(1, &array);
    glBindVertexArray(array);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    const GLsizei stride = static_cast<GLsizei>(components * sizeof(float));
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(0);
    if(components == 5) {
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(1);
    }
    if(indices != nullptr) {
        GLuint elements = 0;
        glGenBuffers(1, &elements);
        // The vertex array records this binding, so it must be made while the array is bound; draw
        // then passes a null offset instead of a pointer.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, elements);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices->size() * sizeof(GLuint)),
                     indices->data(), GL_STATIC_DRAW);
    }
    glBindVertexArray(0);
    return array;
}

// Points spread over a sphere by a golden-angle spiral.
void spherePoint(int i, int count, float radius, std::vector<float>& out) {
    // Heights are the middles of `count` equal bands, which have equal areas on a sphere. A count
    // of 4 gives 0.75, 0.25, -0.25 and -0.75, so y never reaches a pole.
    const double y = 1.0 - 2.0 * (i + 0.5) / count;
    const double r = std::sqrt(1.0 - y * y);
    const double a = i * 2.399963229728653;
    out.push_back(static_cast<float>(radius * r * std::cos(a)));
    out.push_back(static_cast<float>(radius * y));
    out.push_back(static_cast<float>(radius * r * std::sin(a)));
}

void build(Scene& scene) {
    scene.sphereProgram = link(TEXTURED_VERTEX, TEXTURED_FRAGMENT);
    scene.skyProgram = link(PLAIN_VERTEX, PLAIN_FRAGMENT);
    scene.sphereAngle = glGetUniformLocation(scene.sphereProgram, "angle");
    scene.skyAngle = glGetUniformLocation(scene.skyProgram, "angle");

    std::vector<float> vertices;
    vertices.reserve(static_cast<size_t>(LAYERS) * (SLICES + 1) * 5);
    for(int i = 0; i < LAYERS; ++i) {
        // Runs from +90 degrees at layer 0 through 0 at layer 72 to -90 at layer 144.
        const double latitude = PI / 2 - PI * i / (LAYERS - 1);
        // The extra column repeats the position of column 0 with s = 1 instead of 0. Without it
        // the last quad would squeeze the whole map backwards into one slice.
        for(int j = 0; j <= SLICES; ++j) {
            const double longitude = 2 * PI * j / SLICES;
            vertices.push_back(static_cast<float>(std::cos(latitude) * std::cos(longitude)));
            vertices.push_back(static_cast<float>(std::sin(latitude)));
            vertices.push_back(static_cast<float>(-std::cos(latitude) * std::sin(longitude)));
            vertices.push_back(static_cast<float>(j) / SLICES);
            vertices.push_back(1.0f - static_cast<float>(i) / (LAYERS - 1));
        }
    }
    std::vector<GLuint> indices;
    for(int i = 0; i + 1 < LAYERS; ++i) {
        for(int j = 0; j < SLICES; ++j) {
            const GLuint a = static_cast<GLuint>((SLICES + 1) * i + j), row = SLICES + 1;
            // Two triangles per quad. With i = 1 and j = 2, a is 291, giving 291, 580, 581 and
            // 291, 581, 292. Next to each pole one of the two collapses to practically no area.
            const GLuint quad[] = {a, a + row, a + row + 1, a, a + row + 1, a + 1};
            indices.insert(indices.end(), quad, quad + 6);
        }
    }
    scene.sphereIndices = static_cast<GLsizei>(indices.size());
    scene.sphereArray = arrayOf(vertices, 5, &indices);

    std::vector<float> points;
    for(int i = 0; i < SKY_POINTS; ++i) spherePoint(i, SKY_POINTS, 1.0f, points);
    scene.pointArray = arrayOf(points, 3, nullptr);
    std::vector<float> lines;
    // GL_LINES joins points in pairs, and successive spiral points lie about 137.5 degrees apart
    // in longitude.
    for(int i = 0; i < 2 * SKY_LINES; ++i) spherePoint(i, 2 * SKY_LINES, 1.0f, lines);
    scene.lineArray = arrayOf(lines, 3, nullptr);

    // A map of the program's size, uploaded once; the pixels are not kept.
    std::vector<unsigned char> pixels(static_cast<size_t>(TEXTURE_WIDTH) * TEXTURE_HEIGHT * 3);
    // Keeps bits 24 to 31 of the product, so the bytes vary but are the same on every run: 0, 158,
    // 60 and so on.
    for(size_t k = 0; k < pixels.size(); ++k) pixels[k] = static_cast<unsigned char>((k * 2654435761u) >> 24);
    glGenTextures(1, &scene.texture);
    glBindTexture(GL_TEXTURE_2D, scene.texture);
    // Rows of RGB bytes are packed without padding; this holds for any width, not just those whose
    // rows are a multiple of 4 bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, TEXTURE_WIDTH, TEXTURE_HEIGHT, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    // The minifying filter below reads every level; without the chain the texture would be
    // incomplete.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);

    glEnable(GL_DEPTH_TEST);
    // Sky depth can reach the cleared value of 1.0, which GL_LESS would reject.
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glPointSize(1.5f);
    glLineWidth(2.0f);
    glEnable(GL_LINE_SMOOTH);
    glGetError(); // wide lines are optional in a core context
}

void draw(const Scene& scene, float angle) {
    glUseProgram(scene.sphereProgram);
    glUniform1f(scene.sphereAngle, angle);
    // The sampler uniform is never set and so reads texture unit 0, which is also the active unit
    // here.
    glBindTexture(GL_TEXTURE_2D, scene.texture);
    glBindVertexArray(scene.sphereArray);
    glDrawElements(GL_TRIANGLES, scene.sphereIndices, GL_UNSIGNED_INT, nullptr);
    glUseProgram(scene.skyProgram);
    glUniform1f(scene.skyAngle, angle * 0.1f);
    glBindVertexArray(scene.pointArray);
    glDrawArrays(GL_POINTS, 0, SKY_POINTS);
    glBindVertexArray(scene.lineArray);
    glDrawArrays(GL_LINES, 0, 2 * SKY_LINES);
    glBindVertexArray(0);
}

} // namespace

// Returns 2 for a bad argument, including --fps without a value, 1 when SDL fails and 0 after a
// normal end. The last of clear and draw wins; clear is the default.
int main(int argc, char* argv[]) {
    int fps = 20;
    bool drawing = false;
    for(int i = 1; i < argc; ++i) {
        if(std::strcmp(argv[i], "--fps") == 0 && i + 1 < argc)
            fps = std::atoi(argv[++i]);
        else if(std::strcmp(argv[i], "draw") == 0)
            drawing = true;
        else if(std::strcmp(argv[i], "clear") == 0)
            drawing = false;
        else {
            std::fprintf(stderr, "usage: orv_bench_floor [--fps N] clear|draw\n");
            return 2;
        }
    }
    // atoi yields 0 for text that is no number; this also guards the division below.
    if(fps <= 0) fps = 20;

    SDL_SetMainReady();
    if(SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "floor: %s\n", SDL_GetError());
        return 1;
    }
    g_renderEvent = SDL_RegisterEvents(1);
    g_updateEvent = SDL_RegisterEvents(1);
    // The graphics program's attributes.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 2);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    // SDL reads the attributes when it creates the window and context, so they must all be set by
    // now.
    SDL_Window* window = SDL_CreateWindow("orv_bench_floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, WIDTH,
                                          HEIGHT, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if(context == nullptr) {
        std::fprintf(stderr, "floor: %s\n", SDL_GetError());
        return 1;
    }
    // SDL holds the screen saver off by default once video is up.
    SDL_EnableScreenSaver();
    // Must precede glewInit, as older GLEW releases otherwise leave core-profile functions
    // unloaded. The glGetError after it discards an error that glewInit can leave behind in a core
    // context.
    glewExperimental = GL_TRUE;
    glewInit();
    glGetError();

    Scene scene;
    if(drawing) build(scene);
    glClearColor(0, 0, 0, 0);

    // Whole milliseconds: 20 gives 50, 60 gives 16 (62.5 ticks a second), and anything above 1000
    // gives 0, raised to 1.
    const Uint32 interval = static_cast<Uint32>(1000 / fps) > 0 ? static_cast<Uint32>(1000 / fps) : 1;
    SDL_AddTimer(interval, renderTick, nullptr);
    SDL_AddTimer(1000, updateTick, nullptr);
    unsigned long frame = 0;
    bool first = true;
    SDL_Event event;
    while(true) {
        bool render = first;
        first = false;
        if(!render) {
            if(SDL_WaitEvent(&event) != 1) continue;
            if(event.type == SDL_QUIT || (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE)) break;
            if(event.type == SDL_USEREVENT && static_cast<Uint32>(event.user.code) == g_renderEvent) {
                // Cleared before drawing, so a tick that arrives during the frame can queue the
                // next one.
                g_renderPending = false;
                render = true;
            }
        }
        if(!render) continue;
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // A hundredth of a radian per frame: a full turn takes about 628 frames, or 31 seconds at
        // 20 fps.
        if(drawing) draw(scene, static_cast<float>(frame) * 0.01f);
        SDL_GL_SwapWindow(window);
        ++frame;
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
