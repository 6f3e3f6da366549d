#pragma once
// The shared thread pool (QtConcurrent's posters, tiles, markers, frames, chunk hashes) sized
// to the cores this process may run on, one left for the UI thread. Qt 6.4 counts every core
// of the machine, also those the process is kept off (taskset, a container's cpuset): fifteen
// decoding threads on two cores left the UI thread a fraction of one, and frames that took
// 5 ms of its time took 40 to 130 ms on the clock.

namespace WorkerThreads {

// The cores the calling thread may run on (the machine's count where that cannot be asked).
int availableCores();
// Sets the global pool's thread count to availableCores() - 1, at least 1.
void fitToCores();

} // namespace WorkerThreads
