/* Preloaded by redraw.sh into the graphics program and into the peer it is measured against:
 * counts the frames presented (SDL_GL_SwapWindow for the program, glXSwapBuffers or eglSwapBuffers
 * for a plain GLX or EGL program) and times the first frame after two kinds of event, as the program sees them:
 * a key press taken from SDL's queue, and a read of the status segment (the BOINC update, a
 * pread). After every swap it writes eight 64-bit integers at offset 0 of the file named by
 * ORV_BENCH_SWAPS:
 *   0 frames presented
 *   1 key presses answered by a frame, 2 the last one's delay (ns), 3 the largest delay (ns)
 *   4 status reads answered by a frame, 5 the sum of their delays (ns), 6 the largest (ns)
 *   7 status reads that the next read came before any frame (no change shown)
 * One pwrite per frame, no allocation. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

typedef struct SDL_Window SDL_Window;
enum { SDL_KEYDOWN_TYPE = 0x300 };

static uint64_t figures[8];
static uint64_t keyAt = 0;
static uint64_t readAt = 0;
static int outFile = -2;

static uint64_t nowNs(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (uint64_t)now.tv_sec * 1000000000u + (uint64_t)now.tv_nsec;
}

static void publish(void) {
    if(outFile == -2) {
        const char* path = getenv("ORV_BENCH_SWAPS");
        outFile = (path != NULL && *path != '\0') ? open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0644) : -1;
    }
    if(outFile >= 0 && pwrite(outFile, figures, sizeof figures, 0) != (ssize_t)sizeof figures) {
        close(outFile);
        outFile = -1;
    }
}

static void presented(void) {
    const uint64_t now = nowNs();
    ++figures[0];
    if(keyAt != 0) {
        figures[1] += 1;
        figures[2] = now - keyAt;
        if(figures[2] > figures[3]) figures[3] = figures[2];
        keyAt = 0;
    }
    if(readAt != 0) {
        figures[4] += 1;
        figures[5] += now - readAt;
        if(now - readAt > figures[6]) figures[6] = now - readAt;
        readAt = 0;
    }
    publish();
}

void SDL_GL_SwapWindow(SDL_Window* window) {
    static void (*real)(SDL_Window*) = NULL;
    if(real == NULL) *(void**)&real = dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    real(window);
    presented();
}

void glXSwapBuffers(void* display, unsigned long drawable) {
    static void (*real)(void*, unsigned long) = NULL;
    if(real == NULL) *(void**)&real = dlsym(RTLD_NEXT, "glXSwapBuffers");
    real(display, drawable);
    presented();
}

unsigned int eglSwapBuffers(void* display, void* surface) {
    static unsigned int (*real)(void*, void*) = NULL;
    if(real == NULL) *(void**)&real = dlsym(RTLD_NEXT, "eglSwapBuffers");
    const unsigned int done = real(display, surface);
    presented();
    return done;
}

static void noteEvent(int result, const void* event) {
    uint32_t type = 0;
    if(result != 1 || event == NULL) return;
    memcpy(&type, event, sizeof type);
    if(type == SDL_KEYDOWN_TYPE && keyAt == 0) keyAt = nowNs();
}

int SDL_WaitEvent(void* event) {
    static int (*real)(void*) = NULL;
    if(real == NULL) *(void**)&real = dlsym(RTLD_NEXT, "SDL_WaitEvent");
    const int result = real(event);
    noteEvent(result, event);
    return result;
}

int SDL_WaitEventTimeout(void* event, int timeout) {
    static int (*real)(void*, int) = NULL;
    if(real == NULL) *(void**)&real = dlsym(RTLD_NEXT, "SDL_WaitEventTimeout");
    const int result = real(event, timeout);
    noteEvent(result, event);
    return result;
}

int SDL_PollEvent(void* event) {
    static int (*real)(void*) = NULL;
    if(real == NULL) *(void**)&real = dlsym(RTLD_NEXT, "SDL_PollEvent");
    const int result = real(event);
    noteEvent(result, event);
    return result;
}

/* The program reads the status segment with pread at every BOINC update; nothing else of it
 * uses pread in steady state. */
static void noteRead(void) {
    if(readAt != 0) ++figures[7];
    readAt = nowNs();
}

ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
    static ssize_t (*real)(int, void*, size_t, off_t) = NULL;
    if(real == NULL) *(void**)&real = dlsym(RTLD_NEXT, "pread");
    const ssize_t got = real(fd, buffer, count, offset);
    if(offset == 0) noteRead();
    return got;
}

ssize_t pread64(int fd, void* buffer, size_t count, off_t offset) {
    static ssize_t (*real)(int, void*, size_t, off_t) = NULL;
    if(real == NULL) *(void**)&real = dlsym(RTLD_NEXT, "pread64");
    const ssize_t got = real(fd, buffer, count, offset);
    if(offset == 0) noteRead();
    return got;
}
