// Cloud-path classification as the file layer consults it. This program
// registers no cloud patterns: the test switch reads off and every path is a
// disk path.
#pragma once

namespace ZTSTD_IO {

// The cloud-storage test switch.
bool IsCloudStorageTest();

// Whether szwPath lies in cloud storage; *pbInCloudDir (when given) tells
// whether it lies inside a cloud folder.
bool IsCloudPath(const wchar_t* szwPath, bool* pbInCloudDir = nullptr);

}  // namespace ZTSTD_IO
