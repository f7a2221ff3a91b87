// Child for the guard against clearing the temporary folder.
//   delpath_guard_child <unit|off> <root|parent|drive|empty|short|inside>
// Every case but "inside" calls the guard alone, so a broken guard wipes
// nothing; "inside" deletes a fresh folder below the root through the
// guarded deletion. Prints "trace: <path>" for the guard's level-1 trace as
// it happens, then "passed" (and "deleted=<0|1>") when the guard let it go.
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "std/hstd/ztinit.h"
#include "std/io/ztdeletepath.h"
#include "std/io/zttmppath.h"
#include "std/trc/traceinfo.h"

namespace {

void Print(const std::wstring& wstr) {
    printf("%ls\n", wstr.c_str());
    fflush(stdout);
}

// Prints the guard's trace before the stop can end the process.
class GuardTracePrinter : public ZTSTD::TraceLineSink {
public:
    void OnTrace(int nLevel, const wchar_t*, const wchar_t* szwFormat, const ZTSTDTRC::TraceArgs& args) override {
        if (nLevel == 1 && std::wcsncmp(szwFormat, L"CheckPathToClear(", 17) == 0 && args.m_nSize == 1)
            Print(std::wstring(L"trace: ") + args.Value<const wchar_t*>(0));
    }
};

std::wstring WithoutTrailingSeparator(std::wstring wstr) {
    if (!wstr.empty() && (wstr.back() == L'\\' || wstr.back() == L'/'))
        wstr.pop_back();
    return wstr;
}

}  // namespace

int main(int argc, char** argv) {
    // Lines end in "\n" alone, as the tests split them.
    _setmode(_fileno(stdout), _O_BINARY);
    if (argc != 3)
        return 2;
    if (std::strcmp(argv[1], "unit") == 0)
        _putenv("ZTCS_UNIT_TEST=1");
    ZTSTD_Initialize();
    GuardTracePrinter printer;
    ZTSTD_GetProcessTracer()->SetLevelInForce(1);
    ZTSTD_GetProcessTracer()->SetLineSink(&printer);

    const std::wstring wstrRoot = ZTSTD::ZTSTDTMP::GetTmpData()->m_wstrSysRoot;
    const std::wstring wstrBare = WithoutTrailingSeparator(wstrRoot);
    const std::string strCase = argv[2];
    std::wstring wstrPath;
    if (strCase == "root")
        wstrPath = wstrRoot;
    else if (strCase == "parent")
        wstrPath = wstrBare.substr(0, wstrBare.find_last_of(L"\\/"));
    else if (strCase == "drive")
        wstrPath = wstrRoot.substr(0, 3);
    else if (strCase == "short")
        wstrPath = wstrBare.substr(0, wstrBare.size() - 1);
    else if (strCase == "inside")
        wstrPath = wstrBare + L"\\ztguard_" + std::to_wstring(GetCurrentProcessId());
    else if (strCase != "empty")
        return 2;

    if (strCase == "inside") {
        CreateDirectoryW(wstrPath.c_str(), nullptr);
        CreateDirectoryW((wstrPath + L"\\sub").c_str(), nullptr);
        HANDLE h = CreateFileW((wstrPath + L"\\sub\\f").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        CloseHandle(h);
        const bool bResult = ZTSTD::DeletePathGuarded(wstrPath.c_str());
        Print(L"passed");
        Print(std::wstring(L"deleted=") +
              (bResult && GetFileAttributesW(wstrPath.c_str()) == INVALID_FILE_ATTRIBUTES ? L"1" : L"0"));
    } else {
        CheckPathToClear(wstrPath.c_str());
        Print(L"passed");
    }
    ZTSTD_GetProcessTracer()->SetLineSink(nullptr);
    ZTSTD_Deinitialize();
    return 0;
}
