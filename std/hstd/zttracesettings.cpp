/*
 * Works out the trace file name, level, size limit and no-file flag from the debug registry key
 * and the environment. The registry is read first; the environment then supplies a level that is
 * still 0 and a no-file flag that was not found, while the suffixes of both are joined. Results
 * are collected in locals and handed out at the end, so a failure halfway leaves the caller's
 * presets alone. The query runs between initialise and deinitialise, and its errors are traced,
 * not passed on.
 */
#include "std/hstd/zttracesettings.h"

#include <windows.h>

#include <cstdlib>
#include <string>

#include "std/hstd/ztcomponentkey.h"
#include "std/hstd/ztllsuffix.h"
#include "std/base/ztmodes.h"
#include "std/base/fatal.h"
#include "std/base/globallocks.h"
#include "std/base/ztunique.h"
#include "std/conv/ztnumconv.h"
#include "std/err/errcatch.h"
#include "std/hstd/ztinit.h"
#include "std/hstd/ztk8snodeid.h"
#include "std/time/ztdbgtime.h"
#include "std/trc/traceinfo.h"
#include "std/io/ztmodulepath.h"
#include "std/io/ztpath.h"
#include "std/win32/ztregquery.h"

namespace
{
    constexpr uint64_t kMaxTraceSize = 104857600;

    bool IsContainerMode() { return ZTSTD_IsDockerMode(); }

    // An 8-bit variable converted strictly; false when unset, empty or not a number.
    bool EnvInt(const char* szName, int& nValue)
    {
        const char* sz = getenv(szName);
        if (!sz || !*sz)
            return false;
        const std::wstring wstr(sz, sz + strlen(sz));
        return ZTSTD_StrToInt(wstr.c_str(), nValue);
    }

    // Read once per process and kept once it is not empty.
    std::wstring EnvTraceSuffix()
    {
        static std::wstring s_wstr;
        // Covers both the test and the assignment; the returned copy is made before the guard is
        // released.
        ZTSTD::AutoCriticalSection guard(ZTSTD::GlobalCS1());
        if (s_wstr.empty())
        {
            const char* sz = getenv("ZTCSPX_ENV_TRCSUFFIX");
            if (sz)
                s_wstr.assign(sz, sz + strlen(sz));
        }
        return s_wstr;
    }

    // Does nothing while the process has no tracer.
    void FlushTrace()
    {
        if (ZTSTD::TraceInfo* pTracer = ZTSTD_GetProcessTracer())
            pTracer->Flush();
    }

    // The program's file name; empty when the system cannot give it (the
    // default name then falls back to "tracing" in ".\").
    std::wstring ModuleFileNameOrEmpty()
    {
        try
        {
            return ZTSTD_GetModuleFileName();
        }
        ZTERR_CATCH_TRACE(1, L"STPREFIX", "ZTSTD::GetTraceInfo")
        return std::wstring();
    }

    std::wstring DefaultFileName(const std::wstring& wstrTraceDir, const std::wstring& wstrTraceSuffix)
    {
        return ZTSTD::MakeDefaultTraceFileName(wstrTraceDir, ModuleFileNameOrEmpty(), IsContainerMode(),
                                               ZTSTD_GetLlSuffixForNames(), ZTK8S::GetLocalNodeId(), wstrTraceSuffix);
    }

    void QueryTraceSettings(std::wstring& wstrFileName, int& nLevelOut, uint64_t& nSizeLimit, int& nNoFileOut)
    {
        int nLevel = 0;
        int nNoFile = 0;
        bool bNoFileFound = false;
        DWORD dwMaxSizeMb = 0;
        std::wstring wstrTraceSuffix = EnvTraceSuffix();
        std::wstring wstrTraceDir;

        ZTSTD::UniqueKey key;
        if (ZTSTD_OpenDebugKey(*key.Out()) == ERROR_SUCCESS)
        {
            DWORD dwValue = 0;
            if (ZTSTD_RegQueryDword(key.Get(), dwValue, L"TraceLevel") == ERROR_SUCCESS)
                nLevel = static_cast<int>(dwValue);
            if (ZTSTD_RegQueryDword(key.Get(), dwValue, L"NoFile") == ERROR_SUCCESS)
            {
                nNoFile = static_cast<int>(dwValue);
                // Remembers that the value was present, so a registry 0 still wins over the
                // environment, unlike a level of 0.
                bNoFileFound = true;
            }
            ZTSTD_RegQueryDword(key.Get(), dwMaxSizeMb, L"TraceMaxSizeMB");
            std::wstring wstrValue;
            // Appended, not replaced: "a" from the environment and "b" from here give "~ab" in the
            // file name.
            if (RegQueryWString(key.Get(), wstrValue, L"TraceSuffix") == ERROR_SUCCESS)
                wstrTraceSuffix += wstrValue;
            RegQueryWString(key.Get(), wstrTraceDir, L"TraceDir");

            // The two special levels are tested on the raw value, before the clamp to 0..7 below
            // can change it.
            if (static_cast<uint32_t>(nLevel) == ZTSTD::kTraceLevelStop)
            {
                FlushTrace();
                ZTSTD_FatalStop();
            }
            if (static_cast<uint32_t>(nLevel) == ZTSTD::kTraceLevelDump)
            {
                FlushTrace();
                // Without the crash handling nothing would continue after it.
                if (ZTSTD_IsCrashHandlingInstalled())
                    RaiseException(ZTSTD::kTraceDumpException, 0, 0, nullptr);
            }
            // A registry level of 0 counts as not set: with 3 in the environment the level becomes
            // 3.
            if (nLevel == 0)
                EnvInt("ZTCSPX_ENV_TRACELEVEL", nLevel);
        }
        else
        {
            EnvInt("ZTCSPX_ENV_TRACELEVEL", nLevel);
        }
        if (!bNoFileFound && EnvInt("ZTCSPX_ENV_TRC_NOFILE", nNoFile))
            bNoFileFound = true;

        // A registry DWORD of 0xFFFFFFFF arrives here as -1 and becomes 0; 9 becomes 7.
        if (nLevel < 0)
            nLevel = 0;
        if (nLevel >= 8)
            nLevel = 7;
        std::wstring wstrName;
        // Level 0 builds no name, so below neither the name nor the level is written.
        if (nLevel != 0)
            wstrName = DefaultFileName(wstrTraceDir, wstrTraceSuffix);

        // Widened before multiplying, so a large DWORD cannot wrap. 102400 gives exactly the cap
        // of 104857600, and 102401 is cut down to it.
        uint64_t nSize = static_cast<uint64_t>(dwMaxSizeMb) * 1024;
        if (nSize > kMaxTraceSize)
            nSize = kMaxTraceSize;

        if (nLevel != 0)
            nLevelOut = nLevel;
        if (!wstrName.empty())
            wstrFileName = wstrName;
        if (bNoFileFound)
            nNoFileOut = nNoFile;
        // Written even when it is 0, unlike the other three outputs.
        nSizeLimit = nSize;
    }
}

namespace ZTSTD
{
    // Builds the name from its arguments alone. For module "C:\App\run.exe", no trace folder, no
    // container mode, an empty name suffix, node "n1" and trace suffix "x" the result is
    // "C:\App\$run-1103-n1~x.log"; the program's extension is dropped.
    std::wstring MakeDefaultTraceFileName(const std::wstring& wstrTraceDir, const std::wstring& wstrModuleFile,
                                          bool bContainerMode, const std::wstring& wstrSuffixForNames,
                                          const std::wstring& wstrNodeId, const std::wstring& wstrTraceSuffix)
    {
        std::wstring wstrModuleDir, wstrBase, wstrExtension;
        ZTSTD_SplitPath(wstrModuleFile, wstrModuleDir, wstrBase, wstrExtension);
        std::wstring wstrDir = wstrTraceDir.empty() ? wstrModuleDir : wstrTraceDir;
        if (wstrDir.empty())
            wstrDir = L".\\";
        // back() needs a non-empty string, which the fallback above guarantees.
        if (wstrDir.back() != L'\\')
            wstrDir += L'\\';
        if (wstrBase.empty())
            wstrBase = L"tracing";
        std::wstring wstrName =
            wstrDir + (bContainerMode ? L"trace_" : L"$") + wstrBase + wstrSuffixForNames + L"-1103";
        if (!wstrNodeId.empty())
            wstrName += L"-" + wstrNodeId;
        if (!wstrTraceSuffix.empty())
            wstrName += L"~" + wstrTraceSuffix;
        return wstrName + L".log";
    }

    void GetTraceInfo(std::wstring& wstrFileName, int& nLevel, uint64_t& nSizeLimit, int& nNoFile)
    {
        ZTSTD_Initialize();
        {
            // The inner block ends the measurement before deinitialise runs, and the catch keeps a
            // failed query from skipping that call.
            ZTDBG::CDbgTimeMeasurer3 measure(L"STPREFIX", "ZTSTD::GetTraceInfo", 4);
            try
            {
                QueryTraceSettings(wstrFileName, nLevel, nSizeLimit, nNoFile);
            }
            ZTERR_CATCH_TRACE(1, L"STPREFIX", "ZTSTD::GetTraceInfo")
        }
        ZTSTD_Deinitialize();
    }
}

void ZTSTD_GetTraceInfo(std::wstring& wstrFileName, int& nLevel)
{
    // Both values are required by the full query and dropped here.
    uint64_t nSizeLimit = 0;
    int nNoFile = 0;
    ZTSTD::GetTraceInfo(wstrFileName, nLevel, nSizeLimit, nNoFile);
}
