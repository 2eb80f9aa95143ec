#pragma once
// The process's heap policy. A game builds and frees the same structures again and again (a
// battle's grid, its fighters, each form), often a few hundred kilobytes at a time; with the C
// library's defaults each free of such a block hands the pages back to the system and the next
// build faults them in again. The game keeps them instead: freed memory up to the limit below
// stays in the heap for the next build.
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ruvo {

inline constexpr int kKeptHeapBytes = 32 * 1024 * 1024;

/// Applies the game's heap policy; call once at the start of main.
inline void ApplyGameHeapPolicy() {
#if defined(__GLIBC__)
  mallopt(M_TRIM_THRESHOLD, kKeptHeapBytes);
  mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);  // blocks below this come from the kept heap
#endif
}

}  // namespace ruvo
