#pragma once

#include <map>
#include <string>

#include "std/memory/ztguardbuf.h"

namespace ZTSTD
{
    // Where the application splits its command line (pointer array and
    // character buffer); they live for the whole process because the stored
    // argument vector points into them.
    extern GuardedBuffer<wchar_t*> g_bufProcessArgv;
    extern WideBuffer g_bufProcessArgChars;
}

// Stores the process arguments (and an ANSI copy of them), then takes the
// snapshot of the environment. A second call stops the process.
void ZTSTD_SetProcessArgs(int argc, wchar_t** argv);

// Splits the command line into the buffers above and stores the result as
// the process arguments. Returns the argument count (the program name
// included), or -1 when the buffers could not be had: nothing is stored then.
int ZTSTD_SetProcessArgsFromCommandLine(const wchar_t* szwCmdLine);

// The stored arguments; false (outputs untouched) before ZTSTD_SetProcessArgs.
bool ZTSTD_GetProcessArgs(int& argc, wchar_t**& argvW, char**& argvA);

// The variable's value in the snapshot; null for a null or absent name or
// before the snapshot was taken. Names compare exactly.
const wchar_t* ZTSTD_GetEnvSnapshotValue(const wchar_t* szwName);

namespace ZTSTD
{
    // Fills the snapshot map from a block of "name=value" entries ending with
    // an empty entry. Kept apart so the parsing can be checked on its own.
    void ParseEnvironmentBlock(const wchar_t* pBlock, std::map<std::wstring, std::wstring>& mapResult);
}
