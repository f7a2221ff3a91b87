// A lock helper child (locks_child, filesem_child) holding a lock until released or killed.
#pragma once

#include <windows.h>

#include <atomic>
#include <map>
#include <optional>
#include <string>

#include "std/base/ztunique.h"
#include "tests/driver/child_process.h"

namespace locks_test {

inline std::wstring UniqueName(const wchar_t* szwTag) {
    static std::atomic<int> s_nNext{0};
    return std::wstring(L"ztlocks_") + szwTag + L"_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
           std::to_wstring(++s_nNext);
}

class Holder {
public:
    // szwKind "smart" (a smart file lock) or "sem" (the general lock-file
    // factory), "hold" for filesem_child; env: variables changed in the
    // child's environment; szwChild: the helper run.
    Holder(const wchar_t* szwKind, bool bShared, const std::wstring& wstrLock,
           const std::map<std::wstring, std::wstring>& env = {}, const wchar_t* szwChild = L"locks_child.exe")
        : m_wstrReady(UniqueName(L"ready")),
          m_wstrRelease(UniqueName(L"release")),
          m_hReady(CreateEventW(nullptr, TRUE, FALSE, m_wstrReady.c_str())),
          m_hRelease(CreateEventW(nullptr, TRUE, FALSE, m_wstrRelease.c_str())) {
        agentdrv::StartOptions options;
        options.arguments = std::wstring(szwKind) + (bShared ? L" shared " : L" exclusive ") +
                            agentdrv::QuoteArgument(wstrLock) + L" " + m_wstrReady + L" " + m_wstrRelease;
        options.environment = env;
        m_child.emplace(agentdrv::OwnModuleDir() + szwChild, options);
        m_bHolding = WaitForSingleObject(m_hReady.Get(), 20000) == WAIT_OBJECT_0;
    }
    bool IsHolding() const { return m_bHolding; }
    // Lets go and ends; its exit code.
    DWORD Release() {
        SetEvent(m_hRelease.Get());
        return m_child->Wait(20000).value_or(0xDEAD);
    }
    void Kill() {
        m_child->Kill();
        m_child->Wait(20000);
    }

private:
    std::wstring m_wstrReady;
    std::wstring m_wstrRelease;
    ZTSTD::UniqueHandle m_hReady;
    ZTSTD::UniqueHandle m_hRelease;
    std::optional<agentdrv::ChildProcess> m_child;
    bool m_bHolding = false;
};

}  // namespace locks_test
