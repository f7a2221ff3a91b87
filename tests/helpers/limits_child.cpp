// Child for the limits tests: started as the program starts, prints one
// row of the limits table ("id name v1 v2 v3 v4 v5", or "none") and the
// product mode, then shuts down as the program does.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "common/ztappinit.h"
#include "std/hstd/zttqpmode.h"
#include "std/limits/ztlimits.h"
#include "std/win32/ztprocargs.h"

namespace {

void PrintLine(const std::string& strLine) {
    const std::string strOut = strLine + "\n";
    DWORD dwWritten = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), strOut.data(), static_cast<DWORD>(strOut.size()), &dwWritten, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    const int nId = argc > 1 ? std::atoi(argv[1]) : 1;
    // The program hands its arguments over before it starts the framework.
    if (ZTSTD_SetProcessArgsFromCommandLine(GetCommandLineW()) < 0)
        return 90;
    ZTSTD_AppToken* pToken = new ZTSTD_AppToken();
    ZTLIM::LimitRow row;
    if (ZTLIM::GetLimit(nId, row)) {
        std::string strLine = std::to_string(row.nId) + " " + row.strName;
        for (int nValue : row.values)
            strLine += " " + std::to_string(nValue);
        PrintLine(strLine);
    } else {
        PrintLine("none");
    }
    PrintLine("mode " + std::to_string(ZTSTD_GetTqpMode()));
    ZTSTD_AppDeinitialize(pToken);
    return 0;
}
