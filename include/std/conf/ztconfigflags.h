// Named, typed configuration flags of one product, version and section, kept
// as registry values or as one file per flag. No flag operation raises: a
// failed load gives the default back, a failed save or removal is traced and
// dropped, the boolean operations answer false.
#pragma once

#include <string>

#include "std/base/cpointer.h"
#include "std/base/ztbase.h"
#include "std/memory/ztmemchunk.h"

namespace ZTSTD {

class ConfigFlags : public ZTBase {
public:
    virtual bool RemoveStorage() = 0;
    virtual bool RemoveFlag(const wchar_t* szwName) = 0;
    // A new chunk, or null when there are no bytes; never the default itself.
    virtual CPointer<MemoryChunk> LoadFlag(const wchar_t* szwName, MemoryChunk* pDefault) = 0;
    virtual double LoadFlag(const wchar_t* szwName, double dDefault) = 0;
    virtual std::wstring LoadFlag(const wchar_t* szwName, const wchar_t* szwDefault) = 0;
    virtual __int64 LoadFlag(const wchar_t* szwName, __int64 nDefault) = 0;
    virtual long LoadFlag(const wchar_t* szwName, long nDefault) = 0;
    virtual void SaveFlag(const wchar_t* szwName, MemoryChunk* pChunk) = 0;
    virtual void SaveFlag(const wchar_t* szwName, double dValue) = 0;
    virtual void SaveFlag(const wchar_t* szwName, const wchar_t* szwValue) = 0;
    virtual void SaveFlag(const wchar_t* szwName, __int64 nValue) = 0;
    virtual void SaveFlag(const wchar_t* szwName, long nValue) = 0;
    virtual bool IsExistFlag(const wchar_t* szwName) = 0;
    ~ConfigFlags() override = default;
};

// A flag name: non-null, non-empty, no character below 32 and none of
// \ / : * ? " < > | (it becomes a file name in the file storage).
bool IsValidConfigFlagName(const wchar_t* szwName);

// A double as the flags store it: classic locale, six significant digits.
std::wstring ConfigFlagDoubleText(double dValue);

// The facts the choice of medium reads.
struct ConfigFlagsMediumFacts {
    std::wstring wstrSuffix;
    int nTqpMode = 4;
    int nClusterMode = 0;
    bool bCloudStorageTest = false;
    bool bAaCluster = false;
};
// Files unless the suffix is exactly "ZTTST"; files for product mode 1 or 2,
// cluster mode 2, the cloud-storage test or an active-active cluster node;
// else the registry.
bool UseFileConfigFlags(const ConfigFlagsMediumFacts& facts);
// The same with this process's facts.
bool UseFileConfigFlags();

// The registry key (below HKEY_LOCAL_MACHINE) of a storage: the component
// key of product and version, then "\" and the section when it has one.
std::wstring ConfigFlagsRegistryKey(const wchar_t* szwProduct, const wchar_t* szwVersion, const wchar_t* szwSection);

}  // namespace ZTSTD

// The factory: ppConfigFlags non-null and empty ("ZTSTD" 1187); the medium as
// UseFileConfigFlags chooses it. The caller owns the reference.
void ZTSTD_CreateConfigFlags(const wchar_t* szwProduct, const wchar_t* szwVersion, const wchar_t* szwSection,
                             ZTSTD::ConfigFlags** ppConfigFlags, int nRootKind);
// The given medium; product and version non-empty (1187), no memory 1183. A
// reference already in *ppConfigFlags is released.
void ZTSTD_CreateConfigFlagsStorage(ZTSTD::ConfigFlags** ppConfigFlags, bool bFile, const wchar_t* szwProduct,
                                    const wchar_t* szwVersion, const wchar_t* szwSection, int nRootKind);
// ".core", ".independent", the section; root kind 2 and 0.
ZTSTD::CPointer<ZTSTD::ConfigFlags> ZTSTD_CreateCoreConfigFlags(const wchar_t* szwSection);
ZTSTD::CPointer<ZTSTD::ConfigFlags> ZTSTD_CreateCoreConfigFlags0(const wchar_t* szwSection);
// Section "external" of ".core", ".independent" in the registry, whatever
// the choice of medium.
void ZTSTD_CreateExternalConfigFlags(ZTSTD::ConfigFlags** ppConfigFlags);
