/*
 * Trims glibc's heap on request; with other C libraries, does nothing.
 */
#include "FreedMemory.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace FreedMemory {

void release() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace FreedMemory
