#pragma once

#include <cstdint>
#include <string>

// The process's trace file name and level. An output is written only when it
// has a value (a non-empty name, a non-zero level), so callers preset them.
void ZTSTD_GetTraceInfo(std::wstring& wstrFileName, int& nLevel);

namespace ZTSTD
{
    // The full query: level 0..7 (0 = no trace), the default file name, the
    // size limit in bytes (always written) and the no-file flag (written only
    // when the registry or the environment gives it). Runs before or after
    // the framework's start.
    void GetTraceInfo(std::wstring& wstrFileName, int& nLevel, uint64_t& nSizeLimit, int& nNoFile);

    // The default trace file name: the folder (wstrTraceDir, else the
    // program's folder, else ".\"), "$" or "trace_" in container mode, the
    // program's base name ("tracing" without one), the suffix for names,
    // "-1103", "-" and the node id, "~" and the trace suffix, ".log".
    std::wstring MakeDefaultTraceFileName(const std::wstring& wstrTraceDir, const std::wstring& wstrModuleFile,
                                          bool bContainerMode, const std::wstring& wstrSuffixForNames,
                                          const std::wstring& wstrNodeId, const std::wstring& wstrTraceSuffix);

    // The reserved trace levels.
    constexpr uint32_t kTraceLevelStop = 0xC32D;
    constexpr uint32_t kTraceLevelDump = 0xC32E;
    // Raised for the dump level; the crash handling writes a dump and goes on.
    constexpr unsigned long kTraceDumpException = 0x22849FDF;
}
