/* Preloaded into the graphics program by bench.sh: notes when the first frame is presented
 * (the first buffer swap returns) and, at exit, how many frames were presented. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

typedef struct SDL_Window SDL_Window;

static unsigned long frames = 0;

static void writeLine(const char* variable, const char* text) {
    const char* path = getenv(variable);
    if(path == NULL || *path == '\0') return;
    FILE* file = fopen(path, "w");
    if(file == NULL) return;
    fputs(text, file);
    fclose(file);
}

void SDL_GL_SwapWindow(SDL_Window* window) {
    static void (*real)(SDL_Window*) = NULL;
    if(real == NULL) *(void**)&real = dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    real(window);
    if(frames++ == 0) {
        struct timespec now;
        char text[64];
        clock_gettime(CLOCK_REALTIME, &now);
        snprintf(text, sizeof text, "%lld.%09ld\n", (long long)now.tv_sec, now.tv_nsec);
        writeLine("ORV_BENCH_FIRST_FRAME", text);
    }
}

__attribute__((destructor)) static void reportFrames(void) {
    char text[32];
    snprintf(text, sizeof text, "%lu\n", frames);
    writeLine("ORV_BENCH_FRAMES", text);
}
