// Child for the cloud-storage test switch, which a process reads once:
// classifies a path twice around a change of the variable and prints
//   switch=<0|1> cloud=<0|1> unmatched=<level-1 "Unmatched path" traces>
//   after=<the switch once the variable was changed>
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>

#include "std/hstd/ztinit.h"
#include "std/io/ztcloudpath.h"
#include "support/trace_capture.h"

int main() {
    // Lines end in "\n" alone, as the tests split them.
    _setmode(_fileno(stdout), _O_BINARY);
    ZTSTD_Initialize();
    int nUnmatched = 0;
    bool bCloud = false;
    {
        TraceCapture capture(5);
        bool bInCloudDir = true;
        bCloud = ZTSTD_IO::IsCloudPath(L"C:\\Data\\x.lock", &bInCloudDir) || bInCloudDir;
        bCloud = ZTSTD_IO::IsCloudPathW(L"c:/data/y.lock") || bCloud;
        for (const CapturedTrace& t : capture.StartingWith(L"%hs: Unmatched path '%ls' !"))
            nUnmatched += t.nLevel == 1 ? 1 : 0;
    }
    const bool bSwitch = ZTSTD_IO::IsCloudStorageTest();
    _putenv(bSwitch ? "ZTSTD_CLOUD_STORAGE_TEST=" : "ZTSTD_CLOUD_STORAGE_TEST=1");
    printf("switch=%d cloud=%d unmatched=%d\nafter=%d\n", bSwitch ? 1 : 0, bCloud ? 1 : 0, nUnmatched,
           ZTSTD_IO::IsCloudStorageTest() ? 1 : 0);
    fflush(stdout);
    ZTSTD_Deinitialize();
    return 0;
}
