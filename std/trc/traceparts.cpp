// Extra outputs and size-limited part files. Nothing in this program sets
// them up; the tracer consults them on every line.
//
// Rotation runs inside the line writer, under both trace locks: nothing there
// may trace, raise or assert. What could (the folder expansion, the name
// check) happens when the output is set up.
#include <windows.h>

#include <cwchar>

#include "std/base/fatal.h"
#include "std/trc/traceinfo.h"

namespace ZTSTD {

namespace {

constexpr size_t kPartMarkLength = 6;  // ".part1", ".part2"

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

// Where the extension of the name's last part starts (its end without one).
size_t ExtensionStart(const std::wstring& wstrName) {
    const size_t nSlash = wstrName.find_last_of(L"\\/");
    const size_t nStart = nSlash == std::wstring::npos ? 0 : nSlash + 1;
    const size_t nDot = wstrName.find_last_of(L'.');
    return nDot == std::wstring::npos || nDot < nStart ? wstrName.size() : nDot;
}

// The position of the part mark, the extension of the name's stem
// (stem.part1.ext); npos when the name has none.
size_t PartMarkPosition(const std::wstring& wstrName) {
    const size_t nSlash = wstrName.find_last_of(L"\\/");
    const size_t nStart = nSlash == std::wstring::npos ? 0 : nSlash + 1;
    const size_t nDot = ExtensionStart(wstrName);
    if (nDot < nStart + kPartMarkLength)
        return std::wstring::npos;
    const size_t nMark = nDot - kPartMarkLength;
    if (wstrName.compare(nMark, kPartMarkLength, L".part1") == 0 ||
        wstrName.compare(nMark, kPartMarkLength, L".part2") == 0)
        return nMark;
    return std::wstring::npos;
}

// The other part's name; an unmarked name counts as the first part.
std::wstring OtherPartName(const std::wstring& wstrName) {
    std::wstring wstrOther = wstrName;
    const size_t nMark = PartMarkPosition(wstrName);
    if (nMark == std::wstring::npos) {
        wstrOther.insert(ExtensionStart(wstrName), L".part2");
        return wstrOther;
    }
    wchar_t& cDigit = wstrOther[nMark + kPartMarkLength - 1];
    cDigit = cDigit == L'1' ? L'2' : L'1';
    return wstrOther;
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
    if (nSizeLimit)
        WindowsTempFolder();  // the parts' folder is expanded here, never inside a line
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

void TraceInfo::SetSizeLimit(uint64_t nLimit, bool bRotate) {
    bool bPartMarked = true;
    {
        TraceCriticalSection::Guard guard(*m_pLock);
        m_nSizeLimit = nLimit;
        m_bRotate = bRotate;
        if (bRotate && m_pFile)
            bPartMarked = PartMarkPosition(m_wstrFileName) != std::wstring::npos;
    }
    // Outside the locks: the assertion flushes the trace and traces the error.
    ZTSTD_ASSERT(bPartMarked);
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
    WriteClosingLine(m_pFile.Get());
    CloseStream(m_pFile);
    m_wstrFileName = OtherPartName(m_wstrFileName);
    m_pFile.Reset(OpenTruncated(m_wstrFileName, m_vecFileBuffer));
    if (m_pFile) {
        WriteStartBlocks(m_pFile.Get(), false);
    } else {
        m_wstrFileName.clear();
    }
    RecomputeDerived();
}

}  // namespace ZTSTD
