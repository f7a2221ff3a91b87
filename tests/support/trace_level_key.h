// TraceLevel under the component's Debug key, as an administrator sets it,
// removed again with the object. The key is machine-wide, so the tests that
// use it run alone (_Serial).
#pragma once

#include <windows.h>

#include <string>

#include "std/base/ztunique.h"
#include "std/hstd/ztcomponentkey.h"

namespace testsupport {

class ScopedTraceLevel {
public:
    ScopedTraceLevel() = default;
    explicit ScopedTraceLevel(DWORD dwLevel) { Set(dwLevel); }
    ~ScopedTraceLevel() { RegDeleteKeyW(HKEY_LOCAL_MACHINE, m_wstrKey.c_str()); }
    ScopedTraceLevel(const ScopedTraceLevel&) = delete;
    ScopedTraceLevel& operator=(const ScopedTraceLevel&) = delete;

    // False when the key cannot be made or the value not written.
    bool Set(DWORD dwLevel) {
        ZTSTD::UniqueKey key;
        m_bSet = RegCreateKeyExW(HKEY_LOCAL_MACHINE, m_wstrKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                 key.Out(), nullptr) == ERROR_SUCCESS &&
                 RegSetValueExW(key.Get(), L"TraceLevel", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dwLevel),
                                sizeof(dwLevel)) == ERROR_SUCCESS;
        return m_bSet;
    }
    bool IsSet() const { return m_bSet; }

private:
    std::wstring m_wstrKey = ZTSTD_GetComponentRegKey(L"1103", L"1.0.0.0") + L"\\Debug";
    bool m_bSet = false;
};

}  // namespace testsupport
