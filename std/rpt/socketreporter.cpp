#include <winsock2.h>

#include "std/rpt/ztsocketreporter.h"

#include <utility>

ZTGSR::SocketReporter::SocketReporter(const wchar_t* szwInstanceName)
    : SocketReporter(szwInstanceName, ReadSocketTarget()) {}

ZTGSR::SocketReporter::SocketReporter(const wchar_t* szwInstanceName, SocketTarget target)
    : m_pPrevious(ZTSTD_GetGlobalReporter()),
      m_wstrInstanceName(szwInstanceName ? szwInstanceName : L""),
      m_target(std::move(target)) {}

ZTGSR::SocketReporter::~SocketReporter() {
    // Without a reporter to hand back, the place is cleared all the same
    // while it still names this one: it must not outlive the object.
    if (m_pPrevious || ZTSTD_GetGlobalReporter() == this)
        ZTSTD_SetGlobalReporter(m_pPrevious);
}

void ZTGSR::SocketReporter::Report(const wchar_t* szwText, int32_t nId, const wchar_t* szwComponent,
                                   const char* szFile, int nLine, int nSeverity) {
    SendReport(m_target, szwText, nId, m_wstrInstanceName.c_str(), nSeverity);
    if (m_pPrevious)
        m_pPrevious->Report(szwText, nId, szwComponent, szFile, nLine, nSeverity);
}
