/* Linked into the sanitizer build only. Leak reports are made at process exit, after SDL and
 * the GL driver have unloaded the libraries they opened; their allocation stacks then point
 * into unmapped code and cannot be attributed (or narrowly suppressed). Keeping every opened
 * library mapped until exit makes each report name its library. */
#include <stddef.h>

/* Replaces the C library's dlclose for the whole process (exported from the executable). */
int dlclose(void* handle) {
    (void)handle;
    return 0;
}
