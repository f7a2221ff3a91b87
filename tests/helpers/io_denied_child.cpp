// Run as a user the file system refuses (see tests/build/io-nobody):
//   io_denied_child <fixture folder>
// The folder holds open\ro.txt (read-only), open\rw.txt and closed\ (a
// folder this user cannot enter) with inner.txt. Permanent denials must fail
// at the first denial, after one probe, without retrying. Prints one line per
// check; the exit code counts the failed checks.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <functional>
#include <string>

#include "std/base/cpointer.h"
#include "std/err/error.h"
#include "std/hstd/ztinit.h"
#include "std/io/ztfile.h"
#include "std/io/ztfsops.h"
#include "support/trace_capture.h"

namespace {

int g_nFailed = 0;

void Check(bool bOk, const char* szWhat) {
    std::printf("%s: %s\n", bOk ? "ok" : "FAILED", szWhat);
    if (!bOk)
        ++g_nFailed;
}

// The code of the raised error, 0 when nothing was raised.
int RaisedCode(const std::function<void()>& call, int* pSubcode = nullptr) {
    try {
        call();
    } catch (ZTERR::Error* pRaw) {
        ZTSTD::CPointer<ZTERR::Error> pError(pRaw);
        if (pSubcode)
            *pSubcode = pError->GetErrorSubcode();
        return pError->GetId();
    }
    return 0;
}

}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc != 2)
        return 100;
    const std::wstring wstrFixture = argv[1];
    ZTSTD_Initialize();
    {
        TraceCapture capture(5);
        const DWORD dwStart = GetTickCount();
        int nSubcode = 0;
        const int nCode = RaisedCode(
            [&] { ZTSTD::FileCreate2((wstrFixture + L"\\open\\ro.txt").c_str(), 1, 2, 0, true); }, &nSubcode);
        Check(nCode == 1181 && nSubcode == 5, "a read-only file opened for writing raises Win32 error 5");
        Check(GetTickCount() - dwStart < 1000, "... within a second");
        Check(capture.StartingWith(L"%hs: '%ls' has read-only attribute").size() == 1, "... with the read-only trace");
        Check(capture.StartingWith(L"Error ERROR_ACCESS_DENIED (attempt").empty(), "... before any retry");
    }
    {
        TraceCapture capture(5);
        const DWORD dwStart = GetTickCount();
        const int nCode = RaisedCode([&] { ZTSTD_IfExists3((wstrFixture + L"\\closed\\inner.txt").c_str(), true); });
        Check(nCode == 1181, "existence inside a closed folder raises");
        Check(GetTickCount() - dwStart < 1000, "... within a second");
        Check(capture.StartingWith(L"%hs: wstrName='%ls', bReadOnly=%u").size() == 1, "... after one probe");
        Check(capture.StartingWith(L"Error ERROR_ACCESS_DENIED (attempt").empty(), "... before any retry");
    }
    {
        const int nCode = RaisedCode([&] {
            ZTSTD::CPointer<ZTSTD::File> pFile =
                ZTSTD::FileCreate2((wstrFixture + L"\\open\\rw.txt").c_str(), 1, 2, 0, true);
            pFile->Write("y", 1);
        });
        Check(nCode == 0, "a writable file of this user opens for writing");
    }
    ZTSTD_Deinitialize();
    LocalFree(argv);
    return g_nFailed;
}
