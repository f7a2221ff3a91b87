// The reporter that sends every report as one JSON line over a connection of
// its own to the collector named by the settings, then hands it on to the
// reporter it replaced.
#pragma once

#include <string>

#include "std/base/ztnoncopyable.h"
#include "std/rpt/ztreporter.h"
#include "std/rpt/ztsocketreport.h"

namespace ZTGSR {

class SocketReporter : public ZTSTD::Reporter, ZTSTD::NonCopyable {
public:
    // Wraps the global reporter in place now; the settings are read once, here.
    explicit SocketReporter(const wchar_t* szwInstanceName);
    // The same with a target given instead of read.
    SocketReporter(const wchar_t* szwInstanceName, SocketTarget target);
    // Hands the global place back to the reporter it wrapped.
    ~SocketReporter() override;

    void Report(const wchar_t* szwText, int32_t nId, const wchar_t* szwComponent, const char* szFile, int nLine,
                int nSeverity) override;

    ZTSTD::Reporter* Previous() const { return m_pPrevious; }

private:
    ZTSTD::Reporter* m_pPrevious;
    std::wstring m_wstrInstanceName;
    SocketTarget m_target;
};

}  // namespace ZTGSR
