/*
 * Works out the tool path, dump folder, module name and suffix from the program's path and command
 * line. PrepareDump gathers both inputs and has PrepareDumpSetup fill the one shared g_setup,
 * which GetDumpSetup hands out by reference. There is no lock on it here, so it must be filled
 * before a crash reads it.
 */
#include "common/ztdumpsetup.h"

#include <windows.h>

#include <cstdlib>
#include <cwchar>
#include <string>

#include "common/ztcrashstate.h"
#include "common/ztfixedtext.h"
#include "std/base/fatal.h"
#include "std/hstd/ztllsuffix.h"
#include "std/io/ztfilename.h"
#include "std/win32/ztprocargs.h"

namespace ZTDUMPER {
namespace {

// Before PrepareDump the dump folder is the current one and the tool path is empty, so no tool is
// started.
DumpSetup g_setup = {{}, {L'.', L'\\'}, {}, {}};

bool IsPathSeparator(wchar_t ch) { return ch == L'\\' || ch == L'/' || ch == L':'; }

}  // namespace

const DumpSetup& GetDumpSetup() { return g_setup; }

bool IsSuffixUsableInPath(const wchar_t* szwSuffix) { return ZTSTD::IsUsableFileName(szwSuffix); }

void BuildModuleName(const wchar_t* szwFileName, wchar_t* pBuffer, size_t nCapacity) {
    FixedText name(pBuffer, nCapacity);
    // Only the last dot starts the extension: my-app.v2.exe gives myappv2. A name without a dot is
    // read to its end.
    const wchar_t* pEnd = szwFileName ? std::wcsrchr(szwFileName, L'.') : nullptr;
    for (const wchar_t* p = szwFileName; p && *p && p != pEnd; ++p) {
        const bool bKept = (*p >= L'A' && *p <= L'Z') || (*p >= L'a' && *p <= L'z') || (*p >= L'0' && *p <= L'9');
        if (bKept && name.Length() < kModuleNameChars - 1)
            name.Append(*p);
    }
    if (name.Length() == 0)
        name.Append(L"module");
}

void PrepareDumpSetup(const wchar_t* szwProgramPath, const wchar_t* szwSuffix, DumpSetup& setup) {
    FixedText suffix(setup.szwSuffix, kSuffixChars);
    suffix.Append(szwSuffix);

    // Drive and directory end with the last separator; the file name follows.
    const wchar_t* szwPath = szwProgramPath ? szwProgramPath : L"";
    // Ends up one past the last separator: for C:\app\srv.exe it points at srv.exe. Without a
    // separator the whole path is the file name.
    const wchar_t* pFile = szwPath;
    for (const wchar_t* p = szwPath; *p; ++p)
        if (IsPathSeparator(*p))
            pFile = p + 1;
    BuildModuleName(pFile, setup.szwModuleName, kModuleNameChars);

    FixedText folder(setup.szwDumpFolder, kPathChars);
    for (const wchar_t* p = szwPath; p != pFile; ++p)
        folder.Append(*p);
    FixedText tool(setup.szwToolPath, kPathChars);
    // Must come before the next append, while folder still holds just the program's directory. The
    // doubled backslash this can leave is read by Windows as one.
    tool.Append(folder.Get()).Append(L"\\ztdumper.exe");

    folder.Append(L"\\~dumps");
    // A suffix that would leave the folder or split the name gets no part in it.
    if (IsSuffixUsableInPath(setup.szwSuffix))
        folder.Append(L'_').Append(setup.szwSuffix);
    folder.Append(L'\\');

    // Only beside the program: a tool in the current folder is whatever lies there.
    if (tool.IsCut() || GetFileAttributesW(setup.szwToolPath) == INVALID_FILE_ATTRIBUTES)
        setup.szwToolPath[0] = L'\0';
}

void PrepareDump() {
    int argc = 0;
    const wchar_t* const* argv = nullptr;
    // The run time fills __wargv only for a wide start-up; otherwise the arguments are fetched
    // separately.
    if (__wargv) {
        argc = __argc;
        argv = __wargv;
    } else {
        wchar_t** argvW = nullptr;
        char** argvA = nullptr;
        if (!ZTSTD_GetProcessArgs(argc, argvW, argvA))
            ZTSTD_FatalStop();
        argv = argvW;
    }
    const std::wstring wstrSuffix = ZTSTD_GetSuffixFromCommandLine(argc, argv);

    wchar_t szwProgram[MAX_PATH + 1] = {};
    // The size passed is one less than the zeroed buffer's, so the text stays terminated even when
    // the path is cut.
    GetModuleFileNameW(nullptr, szwProgram, MAX_PATH);
    PrepareDumpSetup(szwProgram, wstrSuffix.c_str(), g_setup);
    SetDumpingEnabled(true);
}

}  // namespace ZTDUMPER
