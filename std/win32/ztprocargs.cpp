/*
 * Takes one snapshot of the process arguments and environment at start-up and serves it to later
 * callers. The arguments come in ready-made or are split from a command line into two global
 * buffers, then get ANSI copies beside the wide ones. The snapshot is set once and not replaced,
 * so the pointers handed out stay valid while it lives.
 */
#include "std/win32/ztprocargs.h"

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "std/base/fatal.h"
#include "std/base/ztinitorder.h"
#include "std/base/ztunique.h"
#include "std/conv/ztconv.h"
#include "std/thr/ztcmdline.h"

ZTSTD::GuardedBuffer<wchar_t*> ZTSTD::g_bufProcessArgv
    __attribute__((init_priority(ZTSTD_INIT_ORDER_PROCESS_ARGS)));
ZTSTD::WideBuffer ZTSTD::g_bufProcessArgChars __attribute__((init_priority(ZTSTD_INIT_ORDER_PROCESS_ARGS)));

namespace
{
    struct ProcessArgs
    {
        int nArgc = 0;
        // Borrowed, not copied: the caller's array must outlive the snapshot.
        wchar_t** ppwArgv = nullptr;
        std::vector<std::string> vecAnsi;
        // Points into the strings of vecAnsi, which must not change once these are taken.
        std::vector<char*> vecAnsiPtrs;
        std::map<std::wstring, std::wstring> mapEnv;
    };

    // Set once on the main thread during start-up, read afterwards.
    std::unique_ptr<ProcessArgs> g_pProcessArgs __attribute__((init_priority(ZTSTD_INIT_ORDER_PROCESS_ARGS)));
}

void ZTSTD::ParseEnvironmentBlock(const wchar_t* pBlock, std::map<std::wstring, std::wstring>& mapResult)
{
    mapResult.clear();
    if (!pBlock)
        return;
    // The block is a run of terminated strings closed by an empty one. An entry splits at its
    // first equals sign, so "B=x=y" gives B the value "x=y".
    for (const wchar_t* p = pBlock; *p; p += wcslen(p) + 1)
    {
        const std::wstring wstrEntry(p);
        const size_t nEq = wstrEntry.find(L'=');
        if (nEq == std::wstring::npos)
            mapResult[wstrEntry].clear();
        else
            mapResult[wstrEntry.substr(0, nEq)] = wstrEntry.substr(nEq + 1);
    }
}

void ZTSTD_SetProcessArgs(int argc, wchar_t** argv)
{
    if (g_pProcessArgs)
        ZTSTD_FatalStop();

    auto pArgs = std::make_unique<ProcessArgs>();
    pArgs->nArgc = argc;
    pArgs->ppwArgv = argv;
    const int nArgs = (argv && argc > 0) ? argc : 0;
    pArgs->vecAnsi.reserve(static_cast<size_t>(nArgs));
    for (int i = 0; i < nArgs; ++i)
        pArgs->vecAnsi.emplace_back(ZTSTD_NonNullText(ZTSTD_AnsiFromWide(argv[i]).Get()));
    // Pointers are taken only after every string is in place, since a vector that reallocates
    // would move the strings and leave earlier pointers dangling.
    for (std::string& str : pArgs->vecAnsi)
        pArgs->vecAnsiPtrs.push_back(str.data());
    pArgs->vecAnsiPtrs.push_back(nullptr);

    const ZTSTD::UniqueEnvironmentBlock pEnv(GetEnvironmentStringsW());
    ZTSTD::ParseEnvironmentBlock(pEnv.Get(), pArgs->mapEnv);

    // Published last, so the getters see either no snapshot or a complete one.
    g_pProcessArgs = std::move(pArgs);
}

int ZTSTD_SetProcessArgsFromCommandLine(const wchar_t* szwCmdLine)
{
    int nArgs = 0;
    int nChars = 0;
    // The first pass only counts, the second fills buffers of that size. For "prog a b" nArgs is 4
    // with the null entry, and 3 is returned.
    ZTSTD_SplitCommandLine(szwCmdLine, nullptr, nullptr, &nArgs, &nChars);
    if (!ZTSTD::g_bufProcessArgv.Allocate(static_cast<size_t>(nArgs)) ||
        !ZTSTD::g_bufProcessArgChars.Allocate(static_cast<size_t>(nChars)))
        return -1;
    ZTSTD_SplitCommandLine(szwCmdLine, ZTSTD::g_bufProcessArgv.Get(), ZTSTD::g_bufProcessArgChars.Get(), &nArgs,
                           &nChars);
    // The splitter counts the terminating null entry.
    ZTSTD_SetProcessArgs(nArgs - 1, ZTSTD::g_bufProcessArgv.Get());
    return nArgs - 1;
}

bool ZTSTD_GetProcessArgs(int& argc, wchar_t**& argvW, char**& argvA)
{
    if (!g_pProcessArgs)
        return false;
    argc = g_pProcessArgs->nArgc;
    argvW = g_pProcessArgs->ppwArgv;
    argvA = g_pProcessArgs->vecAnsiPtrs.data();
    return true;
}

// Null means no snapshot or no such name; a variable with an empty value gives an empty string
// instead. Later changes to the environment do not show here.
const wchar_t* ZTSTD_GetEnvSnapshotValue(const wchar_t* szwName)
{
    if (!szwName || !g_pProcessArgs)
        return nullptr;
    const auto it = g_pProcessArgs->mapEnv.find(szwName);
    return it == g_pProcessArgs->mapEnv.end() ? nullptr : it->second.c_str();
}
