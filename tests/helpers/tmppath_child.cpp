// Child for the temporary-folder tests: prints (UTF-8, one per line) the
// temporary root, the per-user folder name and its path, with the instance
// suffix given as the only argument (none without).
#include <windows.h>

#include <string>

#include "std/base/cpointer.h"
#include "std/hstd/ztinit.h"
#include "std/hstd/ztllsuffix.h"
#include "std/io/zttmppath.h"

namespace {

void PrintLine(const std::wstring& wstrLine) {
    const std::wstring wstrOut = wstrLine + L"\n";
    const int nBytes = WideCharToMultiByte(CP_UTF8, 0, wstrOut.data(), static_cast<int>(wstrOut.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string strOut(static_cast<size_t>(nBytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wstrOut.data(), static_cast<int>(wstrOut.size()), strOut.data(), nBytes, nullptr,
                        nullptr);
    DWORD dwWritten = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), strOut.data(), static_cast<DWORD>(strOut.size()), &dwWritten, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1)
        ZTSTD::SetLlSuffix(std::wstring(argv[1], argv[1] + std::char_traits<char>::length(argv[1])).c_str());
    ZTSTD_Initialize();
    {
        const ZTSTD::CPointer<ZTSTD::ZTSTDTMP::TmpData> pData = ZTSTD::ZTSTDTMP::GetTmpData();
        PrintLine(pData->m_wstrSysRoot);
        PrintLine(pData->m_wstrUserId);
        PrintLine(pData->m_wstrUserPath);
    }
    ZTSTD_Deinitialize();
    return 0;
}
