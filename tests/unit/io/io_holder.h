// The file holder child (io_holder_child) holding a path in one way for a
// while: "hold", "hold-read", "map", "delete-later".
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "std/base/ztunique.h"
#include "tests/driver/child_process.h"

namespace io_test {

class Holder {
public:
    // Returns once the child holds wstrPath (IsHolding) or gave up waiting;
    // the child lets go by itself after nMs.
    Holder(const wchar_t* szwMode, const std::wstring& wstrPath, DWORD nMs)
        : m_wstrEvent(L"ztio_holder_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                      std::to_wstring(GetTickCount())),
          m_hReady(CreateEventW(nullptr, TRUE, FALSE, m_wstrEvent.c_str())) {
        agentdrv::StartOptions options;
        options.arguments = std::wstring(szwMode) + L" " + agentdrv::QuoteArgument(wstrPath) + L" " +
                            std::to_wstring(nMs) + L" " + m_wstrEvent;
        m_child.emplace(agentdrv::OwnModuleDir() + L"io_holder_child.exe", options);
        m_bHolding = WaitForSingleObject(m_hReady.Get(), 20000) == WAIT_OBJECT_0;
        m_dwHeldAt = GetTickCount();
    }

    bool IsHolding() const { return m_bHolding; }
    DWORD HeldFor() const { return GetTickCount() - m_dwHeldAt; }
    DWORD ExitCode() { return m_child->Wait(20000).value_or(0xDEAD); }
    void Kill() {
        m_child->Kill();
        m_child->Wait(20000);
    }

private:
    std::wstring m_wstrEvent;
    ZTSTD::UniqueHandle m_hReady;
    std::optional<agentdrv::ChildProcess> m_child;
    bool m_bHolding = false;
    DWORD m_dwHeldAt = 0;
};

}  // namespace io_test
