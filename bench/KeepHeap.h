// Growth benchmarks run their sizes one after the other in one process, and each size must pay for
// its own work, not for the allocator's leftovers of the size before it:
// - Between the runs the C library may hand the freed heap back to the system (and serve large
//   blocks by mapping pages of their own), so that the next run pays for faulting it in again.
// - glibc keeps freed small blocks (of 128 bytes or less) on "fast" lists and merges them with their
//   neighbours only later, all at once, when a large block is freed or asked for. Destroying 10,000
//   components ends with freeing the owner's lists of 80 KB, which sets off that merge of 20,000 blocks
//   inside the timed destruction; the lists of 1,000 components are smaller than the threshold, so
//   there the merge falls into the next untimed build. The ratio of the two sizes then measured when
//   the allocator does its deferred work, not the library.
// KeepHeapAcrossRuns asks glibc to keep what it has and to merge each block when it is freed (no fast
// lists; its per-thread cache of a few blocks of each size stays), so every size meets the heap as the
// sizes before it left it and pays for its own frees. Elsewhere nothing is done.
#pragma once

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace officecomp::bench {

inline void KeepHeapAcrossRuns() {
#if defined(__GLIBC__)
  mallopt(M_TRIM_THRESHOLD, 1 << 30); // never give the top of the heap back
  mallopt(M_MMAP_THRESHOLD, 1 << 30); // large blocks from the heap too, not from pages of their own
  mallopt(M_MXFAST, 0);               // every free does its own merging at once
#endif
}

} // namespace officecomp::bench
