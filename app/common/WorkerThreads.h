#pragma once
// The client's own thread pool for its background work (posters, tiles, markers, answers,
// chunk hashes), sized to the cores this process may run on, one left for the UI thread.
// Not Qt's global pool: Qt's raster painting splits large fills and scaled image draws over
// that one and the UI thread waits for the pieces, so a poster decoding there held up a
// frame of the map for as long as the decode took (70 to 250 ms seen on two cores).
// Qt 6.4 also counts every core of the machine, those the process is kept off too (taskset,
// a container's cpuset): fifteen decoding threads on two cores left the UI thread a fraction
// of one.

class QThreadPool;

namespace WorkerThreads {

// The cores the calling thread may run on (the machine's count where that cannot be asked).
int availableCores();
// The client's pool: availableCores() - 1 threads, at least 1.
QThreadPool *pool();
// At start: both pools fitted to availableCores(), the client's as above and Qt's global
// one (its painting's helpers; the UI thread waits for them) to availableCores().
void fitToCores();

} // namespace WorkerThreads
