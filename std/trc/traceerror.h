// The format engine's own failure: the message goes into the trace line.
#pragma once

#include <exception>

namespace ZTSTDTRC {

class TraceError : public std::exception {
public:
    TraceError(const char* szMessage, const char* szFile, int nLine) noexcept
        : m_szMessage(szMessage), m_szFile(szFile), m_nLine(nLine) {}
    const char* what() const noexcept override { return m_szMessage; }
    const char* File() const noexcept { return m_szFile; }
    int Line() const noexcept { return m_nLine; }

private:
    const char* m_szMessage;
    const char* m_szFile;
    int m_nLine;
};

}  // namespace ZTSTDTRC
