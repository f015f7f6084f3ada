// Preloaded into the real game by measure_pacing.sh, and into the game and
// the bare loop by bench/measure_real.py: notes the time of every
// SDL_RenderPresent (CLOCK_MONOTONIC) so start-up and frame pacing can be
// read from outside, without a change to the game. Writes one nanosecond
// timestamp per line at exit to the file named by PYOKO_PRESENT_LOG.
#include <dlfcn.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

struct SDL_Renderer;

namespace {

constexpr int kCapacity = 1 << 16;
// Preallocated so a present costs a clock read and a store, nothing more.
long long stamps[kCapacity];
int count = 0;

using Present = void (*)(SDL_Renderer*);

}  // namespace

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
    static Present real = reinterpret_cast<Present>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
    real(renderer);
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (count < kCapacity) stamps[count++] = now.tv_sec * 1000000000LL + now.tv_nsec;
}

__attribute__((destructor)) static void writeStamps() {
    const char* path = std::getenv("PYOKO_PRESENT_LOG");
    if (path == nullptr) return;
    std::FILE* file = std::fopen(path, "w");
    if (file == nullptr) return;
    for (int index = 0; index < count; ++index) std::fprintf(file, "%lld\n", stamps[index]);
    std::fclose(file);
}
