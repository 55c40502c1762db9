// Lets the heap's first megabytes be backed by huge pages where the kernel
// offers them (transparent huge pages in "madvise" or "always" mode). Used
// by kivra-outline, where it was measured to pay; the window gains nothing
// measurable from it and does not call it.
#pragma once

namespace kivra {

// Call once, first thing in main. Fresh memory costs a page fault per 4 KB
// touched, and on a virtual machine each fault is a trip to the host: an
// outline of a large document touches a few megabytes of small strings, and
// those faults took longer than reading the document. With 2 MB pages the
// same memory costs a few faults (on a 100 MB document about 200 minor
// faults instead of 3,100). Harmless where huge pages are off; does nothing
// outside glibc, or when the environment has KIVRA_HUGE_PAGES=0.
void PreferHugePagesForTheHeap();

}  // namespace kivra
