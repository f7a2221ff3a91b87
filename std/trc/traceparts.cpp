// Extra outputs and size-limited part files. Nothing in this program sets
// them up; the tracer consults them on every line.
#include <windows.h>

#include <cwchar>

#include "std/base/fatal.h"
#include "std/trc/traceinfo.h"

namespace ZTSTD {

namespace {

// "%WINDIR%\Temp\" expanded; the text as written when the system cannot.
// The tracer sits below the platform wrappers, so it expands for itself.
std::wstring ExpandWindowsTemp() {
    static const wchar_t kText[] = L"%WINDIR%\\Temp\\";
    std::wstring wstr(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ExpandEnvironmentStringsW(kText, wstr.data(), static_cast<DWORD>(wstr.size()));
        if (n == 0)
            return kText;
        if (n <= wstr.size()) {
            wstr.resize(n - 1);
            return wstr;
        }
        wstr.resize(n);
    }
}

// Expanded once per process.
const std::wstring& WindowsTempFolder() {
    static const std::wstring s_wstr = ExpandWindowsTemp();
    return s_wstr;
}

std::wstring BaseNameOf(const std::wstring& wstrPath) {
    const size_t nPos = wstrPath.find_last_of(L"\\/");
    return nPos == std::wstring::npos ? wstrPath : wstrPath.substr(nPos + 1);
}

FILE* OpenTruncated(const std::wstring& wstrName, std::vector<char>& vecBuffer) {
    FILE* pFile = _wfopen(wstrName.c_str(), L"wN, ccs=UTF-8");
    if (pFile) {
        vecBuffer.assign(8192, 0);
        setvbuf(pFile, vecBuffer.data(), _IOFBF, vecBuffer.size());
    }
    return pFile;
}

}  // namespace

void TraceInfo::AddExtraFile(int nLevel, uint32_t nOptions, const wchar_t* szwName, uint32_t nSizeLimit) {
    TraceCriticalSection::Guard guard(*m_pLock);
    ExtraFile file{nLevel, nOptions, szwName ? szwName : L"", nSizeLimit, {}, {}, false};
    file.pFile.Reset(_wfopen(file.wstrName.c_str(), L"aN, ccs=UTF-8"));
    if (file.pFile) {
        file.vecBuffer.assign(8192, 0);
        setvbuf(file.pFile.Get(), file.vecBuffer.data(), _IOFBF, file.vecBuffer.size());
        WriteStartBlocks(file.pFile.Get(), false);
    }
    m_vecExtraFiles.push_back(std::move(file));
    RecomputeDerived();
}

void TraceInfo::RotateExtraFile(ExtraFile& file) {
    WriteClosingLine(file.pFile.Get());
    CloseStream(file.pFile);
    const std::wstring wstrName =
        WindowsTempFolder() + BaseNameOf(file.wstrName) + (file.bPart ? L".part1" : L".part2");
    file.bPart = !file.bPart;
    file.pFile.Reset(OpenTruncated(wstrName, file.vecBuffer));
    if (file.pFile) {
        WriteStartBlocks(file.pFile.Get(), false);
    }
}

void TraceInfo::RotateTraceFile() {
    // The part mark is the extension of the name's stem: stem.part1.ext.
    const size_t nSlash = m_wstrFileName.find_last_of(L"\\/");
    const size_t nStart = nSlash == std::wstring::npos ? 0 : nSlash + 1;
    size_t nDot = m_wstrFileName.find_last_of(L'.');
    if (nDot == std::wstring::npos || nDot < nStart)
        nDot = m_wstrFileName.size();
    const size_t nMark = nDot >= 6 ? nDot - 6 : std::wstring::npos;
    const bool bPart1 = nMark != std::wstring::npos && nMark >= nStart &&
                        m_wstrFileName.compare(nMark, 6, L".part1") == 0;
    const bool bPart2 = nMark != std::wstring::npos && nMark >= nStart &&
                        m_wstrFileName.compare(nMark, 6, L".part2") == 0;
    ZTSTD_ASSERT(bPart1 || bPart2);
    WriteClosingLine(m_pFile.Get());
    CloseStream(m_pFile);
    m_wstrFileName[nMark + 5] = bPart1 ? L'2' : L'1';
    m_pFile.Reset(OpenTruncated(m_wstrFileName, m_vecFileBuffer));
    if (m_pFile) {
        WriteStartBlocks(m_pFile.Get(), false);
    }
    RecomputeDerived();
}

}  // namespace ZTSTD
