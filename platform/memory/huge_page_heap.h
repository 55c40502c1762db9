// Lets the heap's first megabytes be backed by huge pages where the kernel
// offers them (transparent huge pages in "madvise" or "always" mode).
#pragma once

namespace kivra {

// Call once, first thing in main. Fresh memory costs a page fault per 4 KB
// touched, and on a virtual machine each fault is a trip to the host: an
// outline of a large document touches a few megabytes of small strings, and
// those faults took longer than reading the document. With 2 MB pages the
// same memory costs a few faults. Harmless where huge pages are off.
void PreferHugePagesForTheHeap();

}  // namespace kivra
