// The file storage of the flags needs the lock-file semaphores, which are not
// part of the tree yet. Until they are, this storage refuses every operation
// with "ZTSTD" 1194 inside the operation's own catch, as any failure of a
// flag operation is handled: loads give the default back, saves are dropped,
// the boolean operations answer false, each traced.
#include <new>

#include "std/conf/ztconfigflagsbase.h"
#include "std/conf/ztflagstorages.h"
#include "std/err/errapi.h"
#include "std/err/errcodes.h"

namespace {

#define ZTFILEFLAGS_NAME(op) "`anonymous-namespace'::FileConfigFlagsImpl::" op

[[noreturn]] void NotBuilt() { ZTERR_THROW(L"ZTSTD", ZTSTD_ERR::NotImplemented, nullptr); }

class FileConfigFlagsImpl : public ZTSTD::ConfigFlagsBase<FileConfigFlagsImpl> {
public:
    static constexpr char c_szLoadDoubleName[] =
        "ZTSTD::ConfigFlagsBase<`anonymous-namespace'::FileConfigFlagsImpl>::LoadFlag";
    static constexpr char c_szSaveDoubleName[] =
        "ZTSTD::ConfigFlagsBase<`anonymous-namespace'::FileConfigFlagsImpl>::SaveFlag";

    using ConfigFlagsBase::LoadFlag;
    using ConfigFlagsBase::SaveFlag;

    bool RemoveStorage() override { return Refused(false, ZTFILEFLAGS_NAME("RemoveStorage")); }
    bool RemoveFlag(const wchar_t* szwName) override {
        return Refused(false, szwName, ZTFILEFLAGS_NAME("RemoveFlag"));
    }
    bool IsExistFlag(const wchar_t* szwName) override {
        return Refused(false, szwName, ZTFILEFLAGS_NAME("IsExistFlag"));
    }
    ZTSTD::CPointer<ZTSTD::MemoryChunk> LoadFlag(const wchar_t* szwName, ZTSTD::MemoryChunk* pDefault) override {
        Refused(0, szwName, ZTFILEFLAGS_NAME("LoadFlag"));
        return pDefault && pDefault->GetDataSize()
                   ? ZTSTD_MemoryChunkFromData(pDefault->GetDataPtr(), pDefault->GetDataSize())
                   : ZTSTD::CPointer<ZTSTD::MemoryChunk>();
    }
    std::wstring LoadFlag(const wchar_t* szwName, const wchar_t* szwDefault) override {
        Refused(0, szwName, ZTFILEFLAGS_NAME("LoadFlag"));
        return szwDefault ? szwDefault : L"";
    }
    __int64 LoadFlag(const wchar_t* szwName, __int64 nDefault) override {
        return Refused(nDefault, szwName, ZTFILEFLAGS_NAME("LoadFlag"));
    }
    long LoadFlag(const wchar_t* szwName, long nDefault) override {
        return Refused(nDefault, szwName, ZTFILEFLAGS_NAME("LoadFlag"));
    }
    void SaveFlag(const wchar_t* szwName, ZTSTD::MemoryChunk*) override {
        Refused(0, szwName, ZTFILEFLAGS_NAME("SaveFlag"));
    }
    void SaveFlag(const wchar_t* szwName, const wchar_t*) override {
        Refused(0, szwName, ZTFILEFLAGS_NAME("SaveFlag"));
    }
    void SaveFlag(const wchar_t* szwName, __int64) override { Refused(0, szwName, ZTFILEFLAGS_NAME("SaveFlag")); }
    void SaveFlag(const wchar_t* szwName, long) override { Refused(0, szwName, ZTFILEFLAGS_NAME("SaveFlag")); }

private:
    template <class T>
    static T Refused(T answer, const char* szOperation) {
        return Refused(answer, L"x", szOperation);
    }
    // A bad name is refused as such, every other call as not built.
    template <class T>
    static T Refused(T answer, const wchar_t* szwName, const char* szOperation) {
        try {
            ZTSTD::ConfFlags::CheckFileFlagName(szwName);
            NotBuilt();
        }
        ZTSTD_CATCH_TRACE_TWICE(5, L"ZTFLAGS", szOperation)
        return answer;
    }
};

}  // namespace

ZTSTD::ConfigFlags* ZTSTD::ConfFlags::NewFileStorage(const wchar_t*, const wchar_t*, const wchar_t*, int) {
    return new (std::nothrow) ZTSTD::RcClassImpl<FileConfigFlagsImpl>();
}
