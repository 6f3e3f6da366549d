#pragma once
// How the process's allocator treats the large, short-lived blocks of pictures: decoded
// posters on the cache's workers, video frames and their conversions on the player's
// threads. glibc's default moves its mmap threshold up to the size of every large block
// freed, so later posters and frames (0.5-4 MB) come from the malloc arenas, one per thread
// that ever allocated, and freed ones stay resident there: each closed way page left about
// a megabyte behind. A fixed threshold keeps every such block its own mapping, returned
// when freed, and few arenas keep the small remainder together. Elsewhere: nothing.

namespace MemoryPolicy {

// Once per process, before the first poster or player; later calls do nothing.
void useForPictures();

// Hands the allocator's free pages back to the system: glibc keeps what other threads freed
// in their arenas, and the top of the heap once touched, resident.
void giveBack();

// The same on a later turn of the event loop (after a way page with its player went, once
// its objects' deferred deletions ran).
void giveBackLater();

} // namespace MemoryPolicy
