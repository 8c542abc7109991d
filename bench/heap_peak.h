// The largest amount of heap that operator new held at once, for measuring a
// load's peak beside the file's size. Linking heap_peak.cpp into a program
// replaces its global operator new and delete.
#pragma once

#include <cstddef>

namespace yomiku::bench {

// Starts a new measure from the bytes held now.
void ResetHeapPeak();
// The most bytes held at once since ResetHeapPeak, above what was held then.
std::size_t HeapPeakSinceReset();

}  // namespace yomiku::bench
