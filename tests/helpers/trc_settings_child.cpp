// Reads the trace settings and prints the level: what a process sees when an
// administrator sets one of the reserved levels.
#include <cstdio>
#include <string>

#include "std/hstd/zttracesettings.h"

int main() {
    std::wstring wstrName;
    int nLevel = 0;
    ZTSTD_GetTraceInfo(wstrName, nLevel);
    printf("level %d\n", nLevel);
    return 10 + nLevel;
}
