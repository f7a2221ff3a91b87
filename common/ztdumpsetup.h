// Where the crash handler finds the dump tool and puts the dumps, fixed once
// at start-up so that the crash path only reads them.
#pragma once

#include <cstddef>

namespace ZTDUMPER {

constexpr size_t c_nPathChars = 520;
constexpr size_t c_nModuleNameChars = 256;
constexpr size_t c_nSuffixChars = 100;

struct DumpSetup {
    // Empty when no tool lies beside the program: nothing else is run.
    wchar_t szwToolPath[c_nPathChars];
    wchar_t szwDumpFolder[c_nPathChars];
    wchar_t szwModuleName[c_nModuleNameChars];
    wchar_t szwSuffix[c_nSuffixChars];
};

// Run by the start-up under the crash dumper's lock: the suffix from the
// command line ("--stp", else ZTCSPX_ENV_SUFFIX), the program's path; then
// dumping is enabled.
void PrepareDump();
const DumpSetup& GetDumpSetup();

// The pieces, for a given program path and suffix.
void PrepareDumpSetup(const wchar_t* szwProgramPath, const wchar_t* szwSuffix, DumpSetup& setup);
// Letters A-Z, a-z and digits of the file name without its extension, at
// most 255 of them; "module" when none.
void BuildModuleName(const wchar_t* szwFileName, wchar_t* pBuffer, size_t nCapacity);
// A suffix that can be part of a folder name: no path separator, quote,
// control character or other character a file name cannot hold.
bool IsSuffixUsableInPath(const wchar_t* szwSuffix);

}  // namespace ZTDUMPER
