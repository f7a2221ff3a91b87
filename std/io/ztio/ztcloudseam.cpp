// Stand-in until the classification table and its switch are built: the
// switch reads off, every path is a disk path.
#include "std/io/ztcloudpath.h"

bool ZTSTD_IO::IsCloudStorageTest() { return false; }

bool ZTSTD_IO::IsCloudPath(const wchar_t* /*szwPath*/, bool* pbInCloudDir) {
    if (pbInCloudDir)
        *pbInCloudDir = false;
    return false;
}
