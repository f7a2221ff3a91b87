// Flags as values of one registry key below HKEY_LOCAL_MACHINE. Each
// operation opens and closes the key it needs, so a storage may be kept for
// the life of the process and shared between threads.
#include <windows.h>

#include <cstring>
#include <new>

#include "std/base/ztunique.h"
#include "std/conf/ztflagsguard.h"
#include "std/conf/ztflagstorages.h"
#include "std/conf/ztstoragebase.h"
#include "std/err/errapi.h"
#include "std/err/errcatch.h"
#include "std/time/ztdbgtime.h"
#include "std/trc/trace.h"
#include "std/win32/ztregquery.h"

namespace {

using ZTSTD::ConfFlags::CheckFlagName;
using ZTSTD::ConfFlags::HexText;

// The class as the traces name it.
#define ZTFLAGS_CLASS "`anonymous-namespace'::RegistryConfigFlagsImpl"
// op must be a string literal, since the compiler joins it to the class text.
#define ZTFLAGS_NAME(op) ZTFLAGS_CLASS "::" op

// A failed registry call raises its code, mapped, from where it was made.
#define ZTFLAGS_CHECK(call)                                        \
    do {                                                           \
        const LONG nResult_ = (call);                              \
        if (nResult_ != ERROR_SUCCESS)                             \
            ZTSTD_THROW_WIN32(static_cast<DWORD>(nResult_));       \
    } while (0)

// The first failing call ends the walk; its code is the result.
LONG DeleteKeyTree(HKEY hParent, const wchar_t* szwSubKey) {
    {
        // The inner block closes this handle before RegDeleteKeyW below deletes the key.
        ZTSTD::UniqueKey key;
        LONG nResult = RegOpenKeyExW(hParent, szwSubKey, 0, KEY_READ | KEY_WRITE, key.Out());
        if (nResult != ERROR_SUCCESS)
            return nResult;
        for (;;) {
            wchar_t szwChild[1041];
            // Set anew on each pass, because the call replaces the buffer size with the length of
            // the name it found.
            DWORD cchChild = 1041;
            // The index stays 0 because each pass deletes the child it found. With A, B and C,
            // deleting A moves B to 0; a rising index would skip it.
            nResult = RegEnumKeyExW(key.Get(), 0, szwChild, &cchChild, nullptr, nullptr, nullptr, nullptr);
            if (nResult == ERROR_NO_MORE_ITEMS)
                break;
            if (nResult != ERROR_SUCCESS)
                return nResult;
            // Children go first: RegDeleteKeyW refuses a key that still has subkeys.
            nResult = DeleteKeyTree(key.Get(), szwChild);
            if (nResult != ERROR_SUCCESS)
                return nResult;
        }
    }
    return RegDeleteKeyW(hParent, szwSubKey);
}

// The base class traces integer loads and all saves here and calls back into the private methods
// below; binary and text loads are overridden whole and trace themselves. The only state is the
// constant key path, so operations share no handle and need no lock.
class RegistryConfigFlagsImpl : public ZTSTD::ConfFlags::StorageBase<RegistryConfigFlagsImpl> {
public:
    static constexpr char kLoadDoubleName[] = "ZTSTD::ConfigFlagsBase<" ZTFLAGS_CLASS ">::LoadFlag";
    static constexpr char kSaveDoubleName[] = "ZTSTD::ConfigFlagsBase<" ZTFLAGS_CLASS ">::SaveFlag";

    explicit RegistryConfigFlagsImpl(std::wstring wstrKey) : m_wstrKey(std::move(wstrKey)) {}

    using StorageBase::LoadFlag;
    using StorageBase::SaveFlag;

    bool RemoveStorage() override {
        ZTDBG::CDbgTimeMeasurer3 measure(L"ZTFLAGS", ZTFLAGS_NAME("RemoveStorage"), 5);
        return ZTFLAGS_OP_OR_FALSE(ZTFLAGS_NAME("RemoveStorage"), [&] {
            {
                ZTSTD::UniqueKey key;
                ZTFLAGS_CHECK(RegOpenKeyExW(HKEY_LOCAL_MACHINE, m_wstrKey.c_str(), 0, KEY_READ | KEY_WRITE, key.Out()));
            }
            // A walk that stops halfway is not rolled back: the answer is false, yet the subkeys
            // deleted until then stay deleted.
            ZTFLAGS_CHECK(DeleteKeyTree(HKEY_LOCAL_MACHINE, m_wstrKey.c_str()));
            return true;
        });
    }

    bool RemoveFlag(const wchar_t* szwName) override {
        return ZTFLAGS_OP_OR_FALSE(ZTFLAGS_NAME("RemoveFlag"), szwName, [&] {
            CheckFlagName(szwName);
            const ZTSTD::UniqueKey key = Open(KEY_READ | KEY_WRITE);
            // Removing a flag that does not exist fails here, so the answer is false and the
            // failure is traced.
            ZTFLAGS_CHECK(RegDeleteValueW(key.Get(), szwName));
            return true;
        });
    }

    bool IsExistFlag(const wchar_t* szwName) override {
        return ZTFLAGS_OP_OR_FALSE(ZTFLAGS_NAME("IsExistFlag"), szwName, [&] {
            CheckFlagName(szwName);
            const ZTSTD::UniqueKey key = Open(KEY_READ);
            DWORD cbData = 0;
            // Only the size is asked for. A missing value answers false without raising, while a
            // missing key raises in Open. A value of zero bytes counts as absent, but an empty
            // text saved here exists, as its terminator takes two bytes.
            return RegQueryValueExW(key.Get(), szwName, nullptr, nullptr, nullptr, &cbData) == ERROR_SUCCESS &&
                   cbData != 0;
        });
    }

    ZTSTD::CPointer<ZTSTD::MemoryChunk> LoadFlag(const wchar_t* szwName, ZTSTD::MemoryChunk* pDefault) override {
        ZTSTD::CPointer<ZTSTD::MemoryChunk> pResult;
        try {
            // The default is copied before the name is checked, so that every later failure, a bad
            // name included, still returns it.
            if (pDefault && pDefault->GetDataSize())
                pResult = ZTSTD_MemoryChunkFromData(pDefault->GetDataPtr(), pDefault->GetDataSize());
            CheckFlagName(szwName);
            const ZTSTD::UniqueKey key = Open(KEY_READ);
            DWORD dwType = 0;
            DWORD cbData = 0;
            ZTFLAGS_CHECK(RegQueryValueExW(key.Get(), szwName, nullptr, &dwType, nullptr, &cbData));
            if (cbData == 0) {
                // A stored empty value wins over the default, which is dropped.
                pResult.Release();
            } else {
                // Raised before pResult is replaced, so a flag of another type, such as a text,
                // gives the default.
                if (dwType != REG_BINARY)
                    ZTSTD_THROW_WIN32(ERROR_BAD_CONFIGURATION);
                ZTSTD::CPointer<ZTSTD::MemoryChunk> pRead;
                ZTSTD_AllocMemoryChunk(cbData, &pRead);
                // cbData goes in as the buffer's capacity. If the value has grown since the first
                // query, the call fails with ERROR_MORE_DATA and the default is returned.
                ZTFLAGS_CHECK(RegQueryValueExW(key.Get(), szwName, nullptr, nullptr,
                                               static_cast<BYTE*>(pRead->GetDataPtr()), &cbData));
                // The value may have shrunk between the two queries.
                pResult = ZTSTD_MemoryChunkFromData(pRead->GetDataPtr(), cbData);
            }
        }
        ZTSTD_CATCH_TRACE_TWICE(5, L"ZTFLAGS", ZTFLAGS_NAME("LoadFlag"))
        TraceText(L"LoadFlag", szwName, HexText(pResult).c_str());
        return pResult;
    }

    std::wstring LoadFlag(const wchar_t* szwName, const wchar_t* szwDefault) override {
        std::wstring wstrResult = szwDefault ? szwDefault : L"";
        try {
            CheckFlagName(szwName);
            const ZTSTD::UniqueKey key = Open(KEY_READ);
            std::wstring wstrValue;
            ZTFLAGS_CHECK(RegQueryWString(key.Get(), wstrValue, szwName));
            // Reached only after a complete read; until then wstrResult holds the default, with
            // null turned into an empty text.
            wstrResult.swap(wstrValue);
        }
        ZTSTD_CATCH_TRACE_TWICE(5, L"ZTFLAGS", ZTFLAGS_NAME("LoadFlag"))
        TraceText(L"LoadFlag", szwName, wstrResult.c_str());
        return wstrResult;
    }

private:
    // StorageBase reaches the private load and save methods through its Self().
    friend class StorageBase;

    // Never creates the key: loading from a storage that was never saved to fails here, and the
    // caller's catch turns that into the default.
    ZTSTD::UniqueKey Open(REGSAM samDesired) const {
        ZTSTD::UniqueKey key;
        ZTFLAGS_CHECK(RegOpenKeyExW(HKEY_LOCAL_MACHINE, m_wstrKey.c_str(), 0, samDesired, key.Out()));
        return key;
    }

    // The value's bytes as they lie, whatever its type: shorter data is
    // zero-extended, longer data fails.
    template <class TInt>
    TInt LoadInteger(const wchar_t* szwName, TInt nDefault) const {
        try {
            CheckFlagName(szwName);
            const ZTSTD::UniqueKey key = Open(KEY_READ);
            // The zero start supplies the upper bytes of a shorter value: -1 saved as long and
            // loaded as __int64 gives 0xFFFFFFFF, that is 4294967295. An 8-byte value loaded as
            // long does not fit and gives the default.
            TInt nValue = 0;
            DWORD cbData = sizeof(nValue);
            ZTFLAGS_CHECK(RegQueryValueExW(key.Get(), szwName, nullptr, nullptr, reinterpret_cast<BYTE*>(&nValue),
                                           &cbData));
            return nValue;
        }
        ZTSTD_CATCH_TRACE_TWICE(5, L"ZTFLAGS", ZTFLAGS_NAME("LoadFlag"))
        return nDefault;
    }

    // All saves end here. A failure is traced and goes no further, so the caller is not told that
    // the value was not stored.
    void Save(const wchar_t* szwName, DWORD dwType, const void* pData, DWORD cbData) const {
        try {
            CheckFlagName(szwName);
            ZTSTD::UniqueKey key;
            // Opens the key or creates it with any missing parents, so the first save brings the
            // storage into being.
            ZTFLAGS_CHECK(RegCreateKeyExW(HKEY_LOCAL_MACHINE, m_wstrKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                          KEY_READ | KEY_WRITE, nullptr, key.Out(), nullptr));
            ZTFLAGS_CHECK(RegSetValueExW(key.Get(), szwName, 0, dwType, static_cast<const BYTE*>(pData), cbData));
        }
        ZTSTD_CATCH_TRACE_TWICE(5, L"ZTFLAGS", ZTFLAGS_NAME("SaveFlag"))
    }

    void SaveInteger(const wchar_t* szwName, __int64 nValue) const {
        Save(szwName, REG_QWORD, &nValue, sizeof(nValue));
    }

    void SaveInteger(const wchar_t* szwName, long nValue) const {
        const DWORD dwValue = static_cast<DWORD>(nValue);
        Save(szwName, REG_DWORD, &dwValue, sizeof(dwValue));
    }

    void SaveBytes(const wchar_t* szwName, const void* pData, size_t nSize) const {
        // A null or empty chunk is stored as a value of zero bytes, which loads as no chunk and
        // which IsExistFlag reports as absent.
        Save(szwName, REG_BINARY, pData, static_cast<DWORD>(nSize));
    }

    void SaveText(const wchar_t* szwName, const wchar_t* szwValue) const {
        const wchar_t* szwText = szwValue ? szwValue : L"";
        // The size is in bytes and includes the terminator: "ab" takes (2 + 1) * 2 = 6.
        Save(szwName, REG_SZ, szwText, static_cast<DWORD>((lstrlenW(szwText) + 1) * sizeof(wchar_t)));
    }

    const std::wstring m_wstrKey;
};

}  // namespace

ZTSTD::ConfigFlags* ZTSTD::ConfFlags::NewRegistryStorage(const std::wstring& wstrKey) {
    // nothrow covers the object's own allocation only. Copying the key text can still throw
    // std::bad_alloc, which the factory catches and treats like null.
    return new (std::nothrow) ZTSTD::RcClassImpl<RegistryConfigFlagsImpl>(wstrKey);
}
