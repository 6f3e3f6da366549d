#pragma once
// One scenario of the load benchmark in this process: "feed", "map" or "uploads", with every
// answer of the emulator delayed by delayMs. Prints its figures and a "summary " line.

#include <QString>

namespace LoadBench {

int runScenario(int &argc, char **argv, const QString &scenario, int delayMs);

} // namespace LoadBench
