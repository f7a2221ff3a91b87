// A reporter that keeps every report it is given, from any thread.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "std/rpt/ztreporter.h"

// Copies each report's texts into strings under a mutex, so records outlive the caller's buffers.
struct RecordedReport {
    std::wstring wstrText;
    int nId;
    std::wstring wstrComponent;
    std::string strFile;
    int nLine;
    int nSeverity;
};

class RecordingReporter : public ZTSTD::Reporter {
public:
    void Report(const wchar_t* szwText, int32_t nId, const wchar_t* szwComponent, const char* szFile, int nLine,
                int nSeverity) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Null texts become empty ones, since a string cannot be built from a null pointer.
        m_vecReports.push_back({szwText ? szwText : L"", nId, szwComponent ? szwComponent : L"",
                                szFile ? szFile : "", nLine, nSeverity});
    }
    std::vector<RecordedReport> Reports() {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The copy is made under the lock, so later reports do not change what the test reads.
        return m_vecReports;
    }

private:
    std::mutex m_mutex;
    std::vector<RecordedReport> m_vecReports;
};
