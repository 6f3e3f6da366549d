#pragma once
// How the process's allocator treats the large, short-lived blocks of pictures: decoded
// posters on the cache's workers, video frames and their conversions on the player's
// threads. glibc's default moves its mmap threshold up to the size of every large block
// freed, so later posters and frames (0.5-4 MB) come from the malloc arenas, one per thread
// that ever allocated, and freed ones stay resident there: each closed way page left about
// a megabyte behind. A fixed threshold keeps every such block its own mapping, returned
// when freed, and few arenas keep the small remainder together. Elsewhere: nothing.
// The cost is a fresh mapping, faulted in, for every such block made anew, so nothing that
// repaints at the video's rate may make one: the player converts and scales frames into
// memory it keeps, and the sale panel over it keeps its shadow. Playing then faults in no
// pages at all. Without the fixed threshold (arenas only) the feed's decodes fault less over
// a session, but 5-7 MB more stay resident at the feed and the way page (docs/measurements.md).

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
