// Cloud-path classification as the file layer consults it. A test switch
// turns it on; the classification table is created empty, so with the switch
// on every path is traced as unmatched and handled as a disk path.
#pragma once

#include <regex>
#include <string>
#include <vector>

namespace ZTSTD_IO {

// ZTSTD_CLOUD_STORAGE_TEST set to a non-empty value, read now.
bool IsCloudStorageTestI();
// The same, read at the first query of the process and kept.
bool IsCloudStorageTest();

// Whether szwPath lies in cloud storage: false with the switch off or no
// table. *pbInCloudDir (when given) tells whether it lies inside a cloud folder.
bool IsCloudPath(const wchar_t* szwPath, bool* pbInCloudDir = nullptr);
bool IsCloudPathW(const std::wstring& wstrPath);

// The classification table: a disk pattern wins over a cloud pattern.
class FctMaskStorage {
public:
    struct Mask {
        std::wstring wstrPattern;
        std::wregex re;
    };

    // True for a cloud path; *pbMatchedCloud tells whether a cloud pattern
    // matched at all (a disk path inside a cloud folder). A whole-path match
    // of the normalised path counts.
    bool Match(const wchar_t* szwPath, bool* pbMatchedCloud) const;

    std::vector<Mask> m_vecCloud;
    std::vector<Mask> m_vecDisk;
};

// The cluster's data mount folder from the "ztfoc" flags, normalised; empty
// when unset or unreadable.
std::wstring Init_SetupFileSemMirroringDir_ReadFlag();

}  // namespace ZTSTD_IO

// The module's counted start and stop, under the initialisation lock: the
// first start installs an empty table, the last stop removes it.
void ZTIO_Initialize();
void ZTIO_Deinitialize();
