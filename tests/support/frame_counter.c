/* Preloaded into the graphics program by whole-program tests (RunningProgram): after every
 * buffer swap it writes the number of frames presented so far, as a 64-bit integer at offset 0,
 * into the file named by ORV_FRAME_COUNTER, so a test can watch frames come while the program
 * runs. One pwrite per frame; no allocation. Built at test time by RunningProgram. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

typedef struct SDL_Window SDL_Window;

static uint64_t frames = 0;
static int counterFile = -2;

void SDL_GL_SwapWindow(SDL_Window* window)
{
    static void (*real)(SDL_Window*) = NULL;
    if(real == NULL) *(void**)&real = dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    real(window);
    ++frames;
    if(counterFile == -2) {
        const char* path = getenv("ORV_FRAME_COUNTER");
        counterFile = (path != NULL && *path != '\0') ? open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0644) : -1;
    }
    if(counterFile >= 0 && pwrite(counterFile, &frames, sizeof frames, 0) != (ssize_t)sizeof frames) {
        close(counterFile);
        counterFile = -1;
    }
}
