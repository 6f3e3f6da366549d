#pragma once
// What the allocator holds free goes back to the system. glibc keeps memory freed by other
// threads in their arenas and the top of the heap once it has been touched: after ten
// uploads (tool runs, transfer threads, progress rows) the resident size stayed 2 to 3 MiB
// above where it stood before, though the heap in use was back.

namespace FreedMemory {

void release();

} // namespace FreedMemory
