/* Preloaded into the graphics program by record.sh: counts heap allocations (malloc, calloc,
 * realloc and the aligned forms; operator new comes through malloc) of the whole process and of
 * its main thread, and the frames presented (buffer swaps). Main-thread allocations made directly
 * by the GL driver or the X libraries (Mesa, LLVM, GLX, Xlib, xcb) are told apart from the rest
 * by the caller's address. At every swap after the first ORV_ALLOC_WARMUP_FRAMES it keeps the
 * counts and the time; at exit it writes, into the file ORV_ALLOC_REPORT, one line:
 *   frames seconds allocations main-thread-allocations main-thread-allocations-outside-the-driver
 *   frames-without-an-allocation-outside-the-driver
 * all counted from the end of the warm-up to the last swap (start-up and shut-down left out). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdatomic.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

typedef struct SDL_Window SDL_Window;

extern void* __libc_malloc(size_t);
extern void* __libc_calloc(size_t, size_t);
extern void* __libc_realloc(void*, size_t);
extern void* __libc_memalign(size_t, size_t);

static atomic_ulong allAllocations;
/* Only the main thread writes these. */
static unsigned long mainAllocations, mainOutsideDriver;
static pid_t mainThread;

/* Code ranges of the GL driver and the X libraries, read once the program runs. */
#define MAX_RANGES 64
static struct { unsigned long from, to; } driver[MAX_RANGES];
static int driverRanges = 0;

static int inDriver(unsigned long address) {
    for(int i = 0; i < driverRanges; ++i)
        if(address >= driver[i].from && address < driver[i].to) return 1;
    return 0;
}

static void readDriverRanges(void) {
    static const char* const names[] = {"swrast_dri", "libLLVM", "libGLX", "libGLdispatch",
                                        "libglapi",   "libX11",  "libxcb", NULL};
    FILE* maps = fopen("/proc/self/maps", "r");
    if(maps == NULL) return;
    char line[512];
    while(driverRanges < MAX_RANGES && fgets(line, sizeof line, maps) != NULL) {
        unsigned long from, to;
        char permissions[8];
        if(sscanf(line, "%lx-%lx %7s", &from, &to, permissions) != 3 || permissions[2] != 'x') continue;
        for(int i = 0; names[i] != NULL; ++i) {
            if(strstr(line, names[i]) != NULL) {
                driver[driverRanges].from = from;
                driver[driverRanges].to = to;
                ++driverRanges;
                break;
            }
        }
    }
    fclose(maps);
}

static void count(unsigned long caller) {
    atomic_fetch_add_explicit(&allAllocations, 1, memory_order_relaxed);
    if(mainThread != 0 && (pid_t)syscall(SYS_gettid) == mainThread) {
        ++mainAllocations;
        if(!inDriver(caller)) ++mainOutsideDriver;
    }
}

#define CALLER ((unsigned long)__builtin_return_address(0))
void* malloc(size_t size) {
    count(CALLER);
    return __libc_malloc(size);
}
void* calloc(size_t n, size_t size) {
    count(CALLER);
    return __libc_calloc(n, size);
}
void* realloc(void* p, size_t size) {
    count(CALLER);
    return __libc_realloc(p, size);
}
void* memalign(size_t alignment, size_t size) {
    count(CALLER);
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
    count(CALLER);
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** p, size_t alignment, size_t size) {
    count(CALLER);
    *p = __libc_memalign(alignment, size);
    return *p != NULL ? 0 : 12 /* ENOMEM */;
}

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

static unsigned long frames, warmUp = 60, cleanFrames, previousOutside;
static unsigned long startAll, startMain, startOutside, lastAll, lastMain, lastOutside;
static double startTime, lastTime;

__attribute__((constructor)) static void start(void) {
    mainThread = getpid();
    const char* text = getenv("ORV_ALLOC_WARMUP_FRAMES");
    if(text != NULL) warmUp = strtoul(text, NULL, 10);
}

void SDL_GL_SwapWindow(SDL_Window* window) {
    static void (*real)(SDL_Window*) = NULL;
    if(real == NULL) *(void**)&real = dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    real(window);
    ++frames;
    /* Snapshots after the swap, so each counted interval runs from one swap to the next. */
    const unsigned long all = atomic_load_explicit(&allAllocations, memory_order_relaxed);
    if(frames == 1) readDriverRanges();
    if(frames == warmUp) {
        startAll = all;
        startOutside = mainOutsideDriver;
        startMain = mainAllocations;
        startTime = now();
    }
    lastAll = all;
    lastMain = mainAllocations;
    lastOutside = mainOutsideDriver;
    if(frames > warmUp && mainOutsideDriver == previousOutside) ++cleanFrames;
    previousOutside = mainOutsideDriver;
    lastTime = now();
}

__attribute__((destructor)) static void report(void) {
    const char* path = getenv("ORV_ALLOC_REPORT");
    if(path == NULL || frames <= warmUp) return;
    FILE* file = fopen(path, "w");
    if(file == NULL) return;
    fprintf(file, "%lu %.3f %lu %lu %lu %lu\n", frames - warmUp, lastTime - startTime, lastAll - startAll,
            lastMain - startMain, lastOutside - startOutside, cleanFrames);
    fclose(file);
}
