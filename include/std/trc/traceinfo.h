// The process tracer: decides which trace lines are written and where.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "std/base/cpointer.h"
#include "std/base/ztbase.h"
#include "std/base/ztunique.h"
#include "std/trc/traceargs.h"
#include "std/trc/tracefilelock.h"
#include "std/trc/tracelock.h"

namespace ZTSTD {

// Sees each trace call the tracer accepts and each line it writes (tests).
class TraceLineSink {
public:
    virtual void OnTrace(int nLevel, const wchar_t* szwModule, const wchar_t* szwFormat,
                         const ZTSTDTRC::TraceArgs& args) = 0;
    virtual void OnLine(int /*nWriteLevel*/, const wchar_t* /*szwLine*/) {}
    virtual void OnFlush() {}

protected:
    ~TraceLineSink() = default;
};

// In-memory sink that takes every line instead of the trace file.
class TraceQueueSink : public ZTBase {
public:
    virtual void Write(int nLevel, const wchar_t* szwText) = 0;
    virtual void Flush() = 0;
};

// Module names hash as h = h * 5 + c over their UTF-16 units.
struct TraceModuleHash {
    size_t operator()(const std::wstring& wstr) const noexcept {
        uint32_t h = 0;
        for (wchar_t c : wstr)
            h = h * 5 + static_cast<uint16_t>(c);
        return h;
    }
};
using TraceModuleLevels = std::unordered_map<std::wstring, int, TraceModuleHash>;

class TraceInfo {
public:
    static constexpr uint32_t kOptNoFlush = 0x100;
    static constexpr uint32_t kOptBackup = 0x80;
    static constexpr uint32_t kOptNoEnvironment = 0x200;
    static constexpr uint32_t kOptStart = 0x17;

    TraceInfo();
    ~TraceInfo();
    TraceInfo(const TraceInfo&) = delete;
    TraceInfo& operator=(const TraceInfo&) = delete;

    // The level in force for the module; found is set when it came from a
    // per-module entry.
    int GetModuleLevel(const wchar_t* szwModule, bool& bFound);
    // Builds and writes one line. Never throws.
    void Write(int nLevel, const wchar_t* szwModule, const wchar_t* szwFormat, ZTSTDTRC::TraceArgs& args);
    // One finished line to every output whose level admits it.
    void WriteLine(int nWriteLevel, const wchar_t* szwText);
    void Flush();
    // Starts (or restarts) the trace file; a null or empty name, or a file
    // that cannot be opened, leaves the tracer without one.
    void StartTraceFile(int nLevel, const wchar_t* szwFileName);

    // Facilities this program leaves idle.
    void SetModuleLevel(const wchar_t* szwModule, int nLevel);
    void AddExtraFile(int nLevel, uint32_t nOptions, const wchar_t* szwName, uint32_t nSizeLimit);
    void SetQueueSink(TraceQueueSink* pSink);
    // Rotation wants a name marked ".part1" or ".part2" before its extension;
    // an unmarked name is an assertion failure here (raised to the caller,
    // once), and its parts are then the name with a mark added.
    void SetSizeLimit(uint64_t nLimit, bool bRotate);

    // Test controls: the default level without a file, and an observing sink.
    void SetLevelInForce(int nLevel);
    void SetLineSink(TraceLineSink* pSink) { m_pSink.store(pSink); }
    std::wstring GetFileName();

private:
    struct ExtraFile {
        int nLevel;
        uint32_t nOptions;
        std::wstring wstrName;
        uint32_t nSizeLimit;
        std::vector<char> vecBuffer;
        UniqueStdio pFile;  // after its buffer, so it is closed first
        bool bPart;
    };

    void EndTracing(bool bDestroying);
    void RecomputeDerived();
    void WriteStartBlocks(FILE* pFile, bool bEnvironment);
    void WriteClosingLine(FILE* pFile);
    void CloseStream(UniqueStdio& pFile);
    // The write lock for one operation on the stream; the trace file's is held across bursts.
    ZTSTDTRC::BurstAppendLock* BurstFor(FILE* pFile) { return pFile && pFile == m_pFile.Get() ? m_pBurst.get() : nullptr; }
    void RotateExtraFile(ExtraFile& file);
    void RotateTraceFile();
    bool OpenTraceFile(const wchar_t* szwMode);

    std::atomic<bool> m_bActive{false};
    std::atomic<bool> m_bHasModuleLevels{false};
    int m_nDefaultLevel = 0;
    std::atomic<int> m_nMaxLevel{0};
    uint64_t m_nSizeLimit = 0;
    bool m_bRotate = false;
    uint32_t m_nOptions = 0;
    std::vector<char> m_vecFileBuffer;
    UniqueStdio m_pFile;  // after its buffer, so it is closed first
    std::string m_strUtf8;  // scratch of the line being written, under the tracer lock
    std::wstring m_wstrFileName;
    TraceModuleLevels m_mapModuleLevels;
    CAutoPtr<TraceCriticalSection> m_pLock;
    std::unique_ptr<ZTSTDTRC::BurstAppendLock> m_pBurst;  // the trace file's write lock, under m_pLock
    std::atomic<uint32_t> m_nGeneration{0};
    std::vector<ExtraFile> m_vecExtraFiles;
    CPointer<TraceQueueSink> m_pQueue;

    std::atomic<TraceLineSink*> m_pSink{nullptr};
};

}  // namespace ZTSTD

// The process tracer; null before it exists and after it is gone.
ZTSTD::TraceInfo* ZTSTD_GetProcessTracer();
