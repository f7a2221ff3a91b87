/*
 * Reads a text file line by line, as wide text or raw bytes, in the system code page, UTF-8 or
 * either UTF-16 byte order. The constructor opens the path given by the cloud wrapper, which may
 * be a local copy, and picks the encoding from the first bytes. Later reads rely on that choice
 * and on the position left after the mark. Reading moves forward only, and once the end is met
 * further calls return empty lines.
 */
#include "std/conf/zttextfilelinereader.h"

#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "std/base/cpointer.h"
#include "std/base/fatal.h"
#include "std/base/ztunique.h"
#include "std/err/errapi.h"
#include "std/err/errcatch.h"
#include "std/err/errcodes.h"
#include "std/time/ztdbgtime.h"
#include "std/trc/trace.h"
#include "std/io/ztcloudpath.h"
#include "textfilereaderimpl.h"
#include "ztcloudreadwrapper.h"

namespace ZTSTDCONF {

enum Encoding { SystemCodePage = 1, Utf16Le = 2, Utf16Be = 3, Utf8 = 4 };

// The wrapper base is built before the stream opens and destroyed after it closes, so a local copy
// outlives its use.
class CTextFileReader : public ZTSTD::TextFileLineReader, public ZTIO::CloudFileReadWrapper {
public:
    CTextFileReader(const wchar_t* szwPath, bool bUtf8Default, ZTIO::CloudFileReadWrapper::CloudTest pIsInCloud);
    ~CTextFileReader() override;

    bool QueryInterface(const char* szInterface, void** ppObject) override {
        return ZTSTD::QueryInterfaceTable(szInterface, ppObject, this,
                                          {{"ZTSTD::TextFileLineReader", static_cast<ZTSTD::TextFileLineReader*>(this)}});
    }
    void ReadLine(std::wstring& wstrLine) override;
    void ReadLineA(std::string& strLine) override;
    bool IsEof() override { return m_bEof; }

private:
    void DetectEncoding();
    void ReadByteLine(std::string& strLine);
    void ReadWideLine(std::wstring& wstrLine, bool bBigEndian);
    // errno is read here, so nothing that may change it should run between the failed read and
    // this call.
    [[noreturn]] void ThrowReadError(int nLine) const { ZTSTD_ThrowErrnoError(errno, nLine); }

    ZTSTD::UniqueStdio m_file;
    // 0 until detection has run; ReadLine and ReadLineA refuse that value.
    int m_nEncoding = 0;
    // Set by the read that meets the end, which may still return text.
    bool m_bEof = false;
    bool m_bUtf8Default;
};

namespace {

constexpr size_t kStreamBuffer = 32768;

// The 4-byte table: the mark's encoding and length, or 1192 for UTF-32.
struct Detected {
    int nEncoding;
    size_t nMarkLength;
};

Detected Classify(const unsigned char* p, size_t nRead, bool bUtf8Default) {
    if (nRead >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
        return {Utf8, 3};
    // Must come before the UTF-16 test, since FF FE 00 00 also starts with the little-endian mark
    // FF FE.
    if (nRead == 4 && ((p[0] == 0xFF && p[1] == 0xFE && p[2] == 0 && p[3] == 0) ||
                       (p[0] == 0 && p[1] == 0 && p[2] == 0xFE && p[3] == 0xFF)))
        ZTERR_THROW(L"ZTSTD", ZTSTD_ERR::CorruptData, nullptr);
    if (nRead >= 2 && p[0] == 0xFF && p[1] == 0xFE)
        return {Utf16Le, 2};
    if (nRead >= 2 && p[0] == 0xFE && p[1] == 0xFF)
        return {Utf16Be, 2};
    return {bUtf8Default ? Utf8 : SystemCodePage, 0};
}

std::wstring Widen(const std::string& strBytes, UINT nCodePage) {
    // Unchecked on purpose: what does not convert comes out as U+FFFD.
    const int nBytes = static_cast<int>(strBytes.size());
    // The first call only measures; the length has no terminator in it because the byte count is
    // passed explicitly.
    const int nWide = MultiByteToWideChar(nCodePage, 0, strBytes.data(), nBytes, nullptr, 0);
    std::wstring wstrText(nWide > 0 ? static_cast<size_t>(nWide) : 0, L'\0');
    if (nWide > 0)
        MultiByteToWideChar(nCodePage, 0, strBytes.data(), nBytes, wstrText.data(), nWide);
    return wstrText;
}

}  // namespace

CTextFileReader::CTextFileReader(const wchar_t* szwPath, bool bUtf8Default,
                                 ZTIO::CloudFileReadWrapper::CloudTest pIsInCloud)
    : ZTIO::CloudFileReadWrapper(szwPath, pIsInCloud), m_bUtf8Default(bUtf8Default) {
    ZTDBG::CDbgTimeMeasurer3 tm(L"ZTSTDCONF", "ZTSTDCONF::CTextFileReader::CTextFileReader", 4);
    ZTSTDTRC::Trace(4, L"ZTSTDCONF", L"CTextFileReader::CTextFileReader('%ls')\n", m_wstrPath.c_str());
    try {
        // Not inherited by child processes; others may still read and write the file.
        m_file.Reset(_wfopen(PathToRead().c_str(), L"rbN"));
        if (!m_file)
            ZTSTD_ThrowErrnoError(errno, __LINE__);
        // The buffer must be set before the first read; null lets the C library allocate it.
        if (setvbuf(m_file.Get(), nullptr, _IOFBF, kStreamBuffer) != 0)
            ZTSTD_ThrowErrnoError(errno, __LINE__);
        DetectEncoding();
    } catch (...) {
        // The destructor does not run for a failed constructor, so the stream is closed here; the
        // base then removes a local copy, if any. The measurer gets the error before Detach gives
        // it up.
        ZTSTD::CPointer<ZTERR::Error> pError(
            ZTSTD_TRACE_CAUGHT_TWICE(4, L"ZTSTDCONF", "ZTSTDCONF::CTextFileReader::CTextFileReader"));
        m_file.Reset();
        tm.EndWithError(pError);
        ZTERR_RethrowError(pError.Detach());
    }
}

CTextFileReader::~CTextFileReader() {
    ZTDBG::CDbgTimeMeasurer3 tm(L"ZTSTDCONF", "ZTSTDCONF::CTextFileReader::~CTextFileReader", 4);
    m_file.Reset();
    // The local copy goes with the wrapper base, after the stream is closed.
}

void CTextFileReader::DetectEncoding() {
    FILE* pFile = m_file.Get();
    unsigned char abHead[4] = {};
    const size_t nWasRead = fread(abHead, 1, sizeof(abHead), pFile);
    // A short count alone is no error, as the file may hold fewer than four bytes.
    if (nWasRead < sizeof(abHead) && ferror(pFile))
        ThrowReadError(__LINE__);
    const Detected detected = Classify(abHead, nWasRead, m_bUtf8Default);
    m_nEncoding = detected.nEncoding;
    const size_t nBytes2Return = nWasRead - detected.nMarkLength;
    // Goes back to the first byte after the mark: EF BB BF 41 seeks to 3, an unmarked file to 0.
    // The seek also clears the end state a short file leaves behind. It is the assertion's
    // argument, so the macro must evaluate it in every build.
    ZTSTD_ASSERT(0 == fseek(pFile, static_cast<long>(nWasRead - nBytes2Return), SEEK_SET));
}

void CTextFileReader::ReadByteLine(std::string& strLine) {
    FILE* pFile = m_file.Get();
    for (;;) {
        const int c = getc(pFile);
        // Text read before the end stays in strLine: "a\nb" gives "a", then "b" with the end flag
        // set, while "a\n" gives "a", then an empty line with the flag set.
        if (c == EOF) {
            if (ferror(pFile))
                ThrowReadError(__LINE__);
            m_bEof = true;
            return;
        }
        if (c == '\n')
            return;
        // A carriage return is no line end here: it is dropped wherever it stands.
        if (c != 0 && c != '\r')
            strLine.push_back(static_cast<char>(c));
    }
}

void CTextFileReader::ReadWideLine(std::wstring& wstrLine, bool bBigEndian) {
    FILE* pFile = m_file.Get();
    // Read as little-endian; a big-endian file's line ends then read swapped.
    const wchar_t wchCr = bBigEndian ? 0x0D00 : 0x000D;
    const wchar_t wchLf = bBigEndian ? 0x0A00 : 0x000A;
    for (;;) {
        const int nLow = getc(pFile);
        const int nHigh = nLow == EOF ? EOF : getc(pFile);
        if (nHigh == EOF) {
            // A last odd byte is dropped.
            if (ferror(pFile))
                ThrowReadError(__LINE__);
            m_bEof = true;
            return;
        }
        // A big-endian letter A is 00 41, read here as 0x4100 and swapped when stored. The
        // comparisons work on the unswapped value because wchCr and wchLf are swapped too.
        const wchar_t wch = static_cast<wchar_t>(nLow | (nHigh << 8));
        if (wch == wchLf)
            return;
        if (wch != 0 && wch != wchCr)
            wstrLine.push_back(bBigEndian ? static_cast<wchar_t>((wch >> 8) | (wch << 8)) : wch);
    }
}

void CTextFileReader::ReadLineA(std::string& strLine) {
    strLine.clear();
    if (m_bEof)
        return;
    // Bytes go out unconverted, in the file's own encoding, so UTF-16 files are refused.
    if (m_nEncoding != SystemCodePage && m_nEncoding != Utf8)
        ZTERR_THROW(L"ZTSTD", ZTSTD_ERR::CorruptData, nullptr);
    ReadByteLine(strLine);
}

void CTextFileReader::ReadLine(std::wstring& wstrLine) {
    wstrLine.clear();
    if (m_bEof)
        return;
    switch (m_nEncoding) {
    case SystemCodePage:
    case Utf8: {
        std::string strBytes;
        ReadByteLine(strBytes);
        // The whole line is converted at once, so a multi-byte character is not split between
        // calls.
        if (!strBytes.empty())
            wstrLine = Widen(strBytes, m_nEncoding == Utf8 ? CP_UTF8 : CP_ACP);
        return;
    }
    case Utf16Le:
        ReadWideLine(wstrLine, false);
        return;
    case Utf16Be:
        ReadWideLine(wstrLine, true);
        return;
    default:
        ZTERR_THROW(L"ZTSTD", ZTSTD_ERR::CorruptData, nullptr);
    }
}

void CreateTextFileReader(const wchar_t* szwFileName, bool bUtf8Default,
                          ZTIO::CloudFileReadWrapper::CloudTest pIsInCloud, ZTSTD::TextFileLineReader** ppReader) {
    ZTDBG::CDbgTimeMeasurer3 tm(L"ZTSTDCONF", "ZTSTD_CreateTextFileLineReader", 4);
    // Checked before construction, because the wrapper base builds a string from this pointer and
    // needs it non-null.
    if (!szwFileName || !*szwFileName)
        ZTSTD_THROW_BAD_PARAM("szwFileName");
    ZTSTD_CHECK_OUT_PARAM(ppReader);
    *ppReader = new ZTSTD::RcClassImpl<CTextFileReader>(szwFileName, bUtf8Default, pIsInCloud);
}

}  // namespace ZTSTDCONF

void ZTSTD_CreateTextFileLineReader(const wchar_t* szwFileName, bool bUtf8Default,
                                    ZTSTD::TextFileLineReader** ppReader) {
    ZTSTDCONF::CreateTextFileReader(szwFileName, bUtf8Default, ZTSTD_IO::IsCloudPathW, ppReader);
}
