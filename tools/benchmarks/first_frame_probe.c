/* Measures a window run up to its first frame: preloaded into varnplot, it
 * notes the time when the process starts and, at the first SDL_RenderPresent
 * (the first picture handed to the window system), prints the milliseconds
 * since then and the peak resident memory so far, then ends the process.
 * Used by tools/measure-window.sh; not part of the program. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static struct timespec started;

__attribute__((constructor)) static void note_start(void) { clock_gettime(CLOCK_MONOTONIC, &started); }

static long peak_kb(void) {
    FILE* status = fopen("/proc/self/status", "r");
    char line[256];
    long kb = -1;
    if (!status) return -1;
    while (fgets(line, sizeof line, status))
        if (strncmp(line, "VmHWM:", 6) == 0) kb = strtol(line + 6, NULL, 10);
    fclose(status);
    return kb;
}

void SDL_RenderPresent(void* renderer) {
    void (*real)(void*) = NULL;
    void* symbol = dlsym(RTLD_NEXT, "SDL_RenderPresent");
    memcpy(&real, &symbol, sizeof real); /* ISO C has no object-to-function cast */
    if (real) real(renderer);
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const double ms =
        (double)(now.tv_sec - started.tv_sec) * 1e3 + (double)(now.tv_nsec - started.tv_nsec) / 1e6;
    fprintf(stderr, "first-frame %.1f ms, peak %ld KB\n", ms, peak_kb());
    fflush(stderr);
    _exit(0);
}
