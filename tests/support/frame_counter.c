/* Preloaded into the graphics program by whole-program tests (RunningProgram): after every
 * buffer swap it writes the number of frames presented so far, as a 64-bit integer at offset 0,
 * into the file named by ORV_FRAME_COUNTER, so a test can watch frames come while the program
 * runs. One pwrite per frame; no allocation. Built at test time by RunningProgram.
 *
 * Beside the count (FrameClock.h reads them): at offset 8 the frames that no render timer event
 * led to (the first frame, a redraw when the window is shown again), written with the count;
 * at 16 the CLOCK_MONOTONIC time in nanoseconds of the first SDL_AddTimer call after the event
 * codes are registered (the loop's BOINC update timer; a timer of the start-up comes before), at
 * 24 that of the first frame, at 32 that timer's first interval in milliseconds. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

typedef struct SDL_Window SDL_Window;
typedef uint32_t (*TimerCallback)(uint32_t interval, void* param);

/* The parts of SDL_Event read here: the type, and a user event's code (SDL_UserEvent). */
enum { USER_EVENT = 0x8000 };
typedef struct {
    uint32_t type;
    uint32_t timestamp;
    uint32_t windowID;
    int32_t code;
} EventHead;

static uint64_t frames = 0;
static uint64_t unpaced = 0;
static int counterFile = -2;
static uint32_t renderEventCode = 0;
static int registered = 0;
/* True while the last event the program took was its render event. */
static int paced = 0;

static uint64_t monotonicNanoseconds(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (uint64_t)now.tv_sec * 1000000000u + (uint64_t)now.tv_nsec;
}

static int counter(void) {
    if(counterFile == -2) {
        const char* path = getenv("ORV_FRAME_COUNTER");
        counterFile = (path != NULL && *path != '\0') ? open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0644) : -1;
    }
    return counterFile;
}

static void put(const void* data, size_t size, off_t offset) {
    if(counter() >= 0 && pwrite(counterFile, data, size, offset) != (ssize_t)size) {
        close(counterFile);
        counterFile = -1;
    }
}

void SDL_GL_SwapWindow(SDL_Window* window) {
    static void (*real)(SDL_Window*) = NULL;
    if(real == NULL) *(void**)&real = dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    real(window);
    ++frames;
    if(!paced) ++unpaced;
    paced = 0;
    if(frames == 1) {
        const uint64_t now = monotonicNanoseconds();
        put(&now, sizeof now, 24);
    }
    const uint64_t counts[2] = {frames, unpaced};
    put(counts, sizeof counts, 0);
}

/* The program registers its render event first. */
uint32_t SDL_RegisterEvents(int numevents) {
    static uint32_t (*real)(int) = NULL;
    if(real == NULL) *(void**)&real = dlsym(RTLD_NEXT, "SDL_RegisterEvents");
    const uint32_t code = real(numevents);
    if(!registered) {
        registered = 1;
        renderEventCode = code;
    }
    return code;
}

int SDL_WaitEvent(void* event) {
    static int (*real)(void*) = NULL;
    if(real == NULL) *(void**)&real = dlsym(RTLD_NEXT, "SDL_WaitEvent");
    const int result = real(event);
    if(result == 1 && event != NULL) {
        EventHead head;
        memcpy(&head, event, sizeof head);
        paced = head.type == USER_EVENT && registered && (uint32_t)head.code == renderEventCode;
    }
    return result;
}

int SDL_AddTimer(uint32_t interval, TimerCallback callback, void* param) {
    static int (*real)(uint32_t, TimerCallback, void*) = NULL;
    static int added = 0;
    if(real == NULL) *(void**)&real = dlsym(RTLD_NEXT, "SDL_AddTimer");
    if(!added && registered) {
        added = 1;
        const uint64_t now = monotonicNanoseconds();
        const uint64_t milliseconds = interval;
        put(&now, sizeof now, 16);
        put(&milliseconds, sizeof milliseconds, 32);
    }
    return real(interval, callback, param);
}
