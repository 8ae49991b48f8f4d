// Growth benchmarks run their sizes one after the other in one process. Between the runs the C
// library may hand the freed heap back to the system (and serve large blocks by mapping pages of
// their own), so that the next run pays for faulting it in again and the ratio of two sizes measures
// the allocator. KeepHeapAcrossRuns asks it to keep what it has (glibc's thresholds; elsewhere
// nothing is done), so that every size meets the heap as the sizes before it left it.
#pragma once

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace officecomp::bench {

inline void KeepHeapAcrossRuns() {
#if defined(__GLIBC__)
  mallopt(M_TRIM_THRESHOLD, 1 << 30); // never give the top of the heap back
  mallopt(M_MMAP_THRESHOLD, 1 << 30); // large blocks from the heap too, not from pages of their own
#endif
}

} // namespace officecomp::bench
