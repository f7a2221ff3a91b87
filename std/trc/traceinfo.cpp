/*
 * Owns the process tracer and routes trace lines to their outputs. WriteLine works under the
 * tracer's lock: a line goes to the sink, then either to the queue or to the main and extra files,
 * with file writes made under an AppendLock because other processes may append too. StartTraceFile
 * and EndTracing open and close the main file around its header and closing line. Level and queue
 * changes end in RecomputeDerived, which refreshes the atomics read without the lock. Where both
 * are needed, the global lock comes before the tracer's own.
 */
#include "std/trc/traceinfo.h"

#include <windows.h>

#include <cstdlib>
#include <cwchar>
#include <io.h>
#include <string>

#include "std/base/fatal.h"
#include "std/base/ztinitorder.h"
#include "std/trc/traceblocks.h"
#include "std/trc/tracefilelock.h"
#include "std/trc/tracestream.h"
#include "std/trc/traceswitches.h"

namespace {

// Process-wide trace state, in construction order: the global lock, the
// per-module level cache, the tracer. Destroyed in reverse.
struct GlobalTraceLockHolder {
    ZTSTD::TraceCriticalSection m_cs;
    bool m_bAlive = true;
    ~GlobalTraceLockHolder() { m_bAlive = false; }
};
GlobalTraceLockHolder g_globalTraceLock __attribute__((init_priority(ZTSTD_INIT_ORDER_TRACE)));

struct ModuleLevelCache {
    ZTSTD::TraceModuleLevels m_map;
    uint32_t m_nGeneration = 0xFFFFFFFFu;
    bool m_bAlive = true;
    ~ModuleLevelCache() { m_bAlive = false; }
};
ModuleLevelCache g_moduleLevelCache __attribute__((init_priority(ZTSTD_INIT_ORDER_TRACE)));

ZTSTD::TraceInfo* g_pProcessTracer = nullptr;

void FlushProcessTracer() {
    if (ZTSTD::TraceInfo* pTracer = g_pProcessTracer)
        pTracer->Flush();
}

// The fatal stop sits below the tracer and reaches it through this hook.
struct ProcessTracerHolder {
    ProcessTracerHolder() {
        g_pProcessTracer = new ZTSTD::TraceInfo;
        ZTSTD_SetTraceFlushHook(&FlushProcessTracer);
    }
    ~ProcessTracerHolder() {
        // The hook goes first and the pointer is nulled before the delete, so a flush begun during
        // the delete finds no tracer. Construction runs the other way round: the tracer exists
        // before the hook can reach it.
        ZTSTD_SetTraceFlushHook(nullptr);
        ZTSTD::TraceInfo* p = g_pProcessTracer;
        g_pProcessTracer = nullptr;
        delete p;
    }
};
ProcessTracerHolder g_processTracerHolder __attribute__((init_priority(ZTSTD_INIT_ORDER_TRACE)));

constexpr size_t kFileBufferBytes = 8192;
constexpr size_t kUnitTestFileBufferBytes = 131072;


// A line of a stream flushed after every line goes out in one write of its
// UTF-8 bytes and CR LF, the bytes the text-mode stream would write.
void WriteLineThrough(FILE* pFile, const wchar_t* szwText, std::string& strUtf8, bool bSeek) {
    fflush(pFile);  // whatever the stream still holds comes first
    const intptr_t h = _get_osfhandle(_fileno(pFile));
    if (h == -1)
        return;
    const int nChars = static_cast<int>(wcslen(szwText));
    // A UTF-16 unit needs at most three UTF-8 bytes (a surrogate pair takes four for its two
    // units), and two more hold CR LF. A single é gives a buffer of 5 and a write of 4.
    strUtf8.resize(static_cast<size_t>(nChars) * 3 + 2);
    int nBytes = nChars ? WideCharToMultiByte(CP_UTF8, 0, szwText, nChars, strUtf8.data(),
                                              static_cast<int>(strUtf8.size()) - 2, nullptr, nullptr)
                        : 0;
    if (nBytes < 0)
        nBytes = 0;
    strUtf8[static_cast<size_t>(nBytes)] = '\r';
    strUtf8[static_cast<size_t>(nBytes) + 1] = '\n';
    HANDLE hFile = reinterpret_cast<HANDLE>(h);
    // Another process may have appended since this one last held the lock.
    if (bSeek) {
        LARGE_INTEGER zero{};
        SetFilePointerEx(hFile, zero, nullptr, FILE_END);
    }
    DWORD dwWritten = 0;
    WriteFile(hFile, strUtf8.data(), static_cast<DWORD>(nBytes) + 2, &dwWritten, nullptr);
}

}  // namespace

namespace ZTSTDTRC {
ZTSTD::TraceCriticalSection* GlobalTraceLock() {
    return g_globalTraceLock.m_bAlive ? &g_globalTraceLock.m_cs : nullptr;
}
}  // namespace ZTSTDTRC

ZTSTD::TraceInfo* ZTSTD_GetProcessTracer() { return g_pProcessTracer; }

namespace ZTSTD {

TraceInfo::TraceInfo() {
    m_pLock.Attach(new TraceCriticalSection);
    // The burst lock keeps a reference to *m_pLock and its idle thread takes that lock, so m_pLock
    // has to be set first and outlive it.
    m_pBurst = std::make_unique<ZTSTDTRC::BurstAppendLock>(*m_pLock);
}

TraceInfo::~TraceInfo() { EndTracing(true); }

int TraceInfo::GetModuleLevel(const wchar_t* szwModule, bool& bFound) {
    bFound = false;
    const bool bNoName = !szwModule || !*szwModule;
    if (bNoName || !m_bHasModuleLevels.load(std::memory_order_acquire))
        return m_nMaxLevel.load(std::memory_order_relaxed);
    TraceCriticalSection* pGlobal = ZTSTDTRC::GlobalTraceLock();
    if (!pGlobal || !g_moduleLevelCache.m_bAlive)
        return 0;
    TraceCriticalSection::Guard guard(*pGlobal);
    // The generation is read before the map is copied. A SetModuleLevel in between leaves a newer
    // map marked with the older number, which costs one more copy; read afterwards, an old map
    // could pass as current.
    const uint32_t nGeneration = m_nGeneration.load();
    if (g_moduleLevelCache.m_nGeneration != nGeneration) {
        TraceCriticalSection::Guard own(*m_pLock);
        g_moduleLevelCache.m_map = m_mapModuleLevels;
        g_moduleLevelCache.m_nGeneration = nGeneration;
    }
    const auto it = g_moduleLevelCache.m_map.find(szwModule);
    if (it == g_moduleLevelCache.m_map.end())
        return m_nMaxLevel.load(std::memory_order_relaxed);
    bFound = true;
    return it->second;
}

void TraceInfo::WriteLine(int nWriteLevel, const wchar_t* szwText) {
    TraceCriticalSection::Guard guard(*m_pLock);
    // The sink gets the line whatever its level. With a queue attached the files get nothing, and
    // no level is tested here either.
    if (TraceLineSink* pSink = m_pSink.load())
        pSink->OnLine(nWriteLevel, szwText);
    if (m_pQueue) {
        m_pQueue->Write(nWriteLevel, szwText);
        return;
    }
    if (m_pFile && m_nDefaultLevel >= nWriteLevel) {
        ZTSTDTRC::AppendLock lock(m_pFile.Get(), m_pBurst.get());
        // The direct write adds only the final CR LF, so text with a line feed inside goes through
        // the stream, whose text mode translates it.
        if (!(m_nOptions & kOptNoFlush) && !wcschr(szwText, L'\n')) {
            WriteLineThrough(m_pFile.Get(), szwText, m_strUtf8, lock.MustSeek());
        } else {
            fputws(szwText, m_pFile.Get());
            fputwc(L'\n', m_pFile.Get());
            if (!(m_nOptions & kOptNoFlush))
                fflush(m_pFile.Get());
        }
    }
    // Byte-range locks also exclude other handles of the same process. If the burst lock stayed
    // held, the loop below could wait on it forever: the idle thread needs m_pLock to release it,
    // and this thread has that.
    if (!m_vecExtraFiles.empty())
        m_pBurst->Release();  // an extra file may be this file under another handle
    for (ExtraFile& file : m_vecExtraFiles) {
        if (!file.pFile || file.nLevel < nWriteLevel)
            continue;
        ZTSTDTRC::AppendLock lock(file.pFile.Get());
        fputws(szwText, file.pFile.Get());
        fputwc(L'\n', file.pFile.Get());
        if (!(file.nOptions & kOptNoFlush))
            fflush(file.pFile.Get());
    }
    // Rotation waits until the AppendLock objects above are gone. A limit of 0 means none, and the
    // size is compared after the write, so the last line may go past the limit.
    for (ExtraFile& file : m_vecExtraFiles)
        if (file.pFile && file.nSizeLimit && static_cast<uint64_t>(_ftelli64(file.pFile.Get())) > file.nSizeLimit)
            RotateExtraFile(file);
    if (m_bRotate && m_pFile && m_nSizeLimit && static_cast<uint64_t>(_ftelli64(m_pFile.Get())) > m_nSizeLimit)
        RotateTraceFile();
}

void TraceInfo::Flush() {
    if (TraceLineSink* pSink = m_pSink.load())
        pSink->OnFlush();
    if (!m_bActive.load())
        return;
    TraceCriticalSection::Guard guard(*m_pLock);
    if (m_pQueue) {
        m_pQueue->Flush();
        return;
    }
    if (m_pFile) {
        ZTSTDTRC::AppendLock lock(m_pFile.Get(), m_pBurst.get());
        fflush(m_pFile.Get());
    }
}

bool TraceInfo::OpenTraceFile(const wchar_t* szwMode) {
    FILE* pFile = _wfopen(m_wstrFileName.c_str(), szwMode);
    if (!pFile)
        return false;
    const bool bUnitTest = ZTSTDTRC::IsUnitTestModeForTrace();
    // The stream uses this vector as its buffer, so an earlier stream on it must be closed before
    // assign, and the vector has to live until the close. setvbuf must precede the first read or
    // write.
    m_vecFileBuffer.assign(bUnitTest ? kUnitTestFileBufferBytes : kFileBufferBytes, 0);
    setvbuf(pFile, m_vecFileBuffer.data(), _IOFBF, m_vecFileBuffer.size());
    m_pFile.Reset(pFile);
    return true;
}

void TraceInfo::StartTraceFile(int nLevel, const wchar_t* szwFileName) {
    const std::wstring wstrName = szwFileName ? szwFileName : L"";
    {
        TraceCriticalSection::Guard guard(*m_pLock);
        // EndTracing takes m_pLock a second time on this thread, so the lock must be re-entrant.
        // It also zeroes the level and clears the name, so both are set afterwards.
        EndTracing(false);
        m_nDefaultLevel = nLevel;
        m_nOptions = kOptStart;
        const bool bUnitTest = ZTSTDTRC::IsUnitTestModeForTrace();
        if (bUnitTest)
            m_nOptions |= kOptNoFlush;
        if (ZTSTDTRC::IsForceFlushTraces())
            m_nOptions &= ~kOptNoFlush;
        bool bOpen = !wstrName.empty();
        if (bOpen && !bUnitTest && (m_nOptions & kOptBackup))
            MoveFileExW(wstrName.c_str(), (wstrName + L".bak").c_str(), MOVEFILE_REPLACE_EXISTING);
        if (bOpen) {
            m_wstrFileName = wstrName;
            if (OpenTraceFile(L"aN, ccs=UTF-8")) {
                m_nSizeLimit = 0;
                m_bRotate = false;
                if (!m_pQueue)
                    WriteStartBlocks(m_pFile.Get(), !(m_nOptions & kOptNoEnvironment));
            } else {
                m_wstrFileName.clear();
            }
        }
        RecomputeDerived();
    }
    if (m_pQueue) {
        ZTSTDTRC::basic_tracestream<ZTSTDTRC::QueueTracer> out(m_pQueue.Get());
        out << ZTSTDTRC::FormatHeaderLine() << L'\n' << ZTSTDTRC::FormatSystemLine();
        if (!(m_nOptions & kOptNoEnvironment))
            ZTSTDTRC::WriteEnvironmentBlock(out);
    }
}

void TraceInfo::WriteStartBlocks(FILE* pFile, bool bEnvironment) {
    ZTSTDTRC::AppendLock lock(pFile, BurstFor(pFile));
    {
        // The inner scope ends the stream object before fflush, while the append lock is still
        // held.
        ZTSTDTRC::basic_tracestream<ZTSTDTRC::FileTracer> out(pFile);
        out << ZTSTDTRC::FormatHeaderLine() << L'\n' << ZTSTDTRC::FormatSystemLine();
        if (bEnvironment)
            ZTSTDTRC::WriteEnvironmentBlock(out);
    }
    fflush(pFile);
}

void TraceInfo::WriteClosingLine(FILE* pFile) {
    ZTSTDTRC::AppendLock lock(pFile, BurstFor(pFile));
    {
        ZTSTDTRC::basic_tracestream<ZTSTDTRC::FileTracer> out(pFile);
        out << ZTSTDTRC::FormatClosingLine() << L'\n';
    }
    fflush(pFile);
}

void TraceInfo::CloseStream(UniqueStdio& pFile) {
    if (!pFile)
        return;
    bool bClosed = false;
    {
        // A close in no-flush mode still writes what the buffer holds.
        ZTSTDTRC::AppendLock lock(pFile.Get(), BurstFor(pFile.Get()));
        bClosed = pFile.Close();
        // The handle is gone after the close, and its locks with it, so the destructor must not
        // try to unlock it.
        lock.Forget();
    }
    if (!bClosed)
        ZTSTD_FatalStop();
}

void TraceInfo::EndTracing(bool bDestroying) {
    if (m_pQueue && m_bActive.load()) {
        m_pQueue->Write(0, ZTSTDTRC::FormatClosingLine().c_str());
        m_pQueue->Flush();
    }
    {
        TraceCriticalSection::Guard guard(*m_pLock);
        // Must run before CloseStream. It is skipped with a queue, which has been given its
        // closing line above.
        if (m_bActive.load() && m_pFile && !m_pQueue)
            WriteClosingLine(m_pFile.Get());
        m_nDefaultLevel = 0;
        m_wstrFileName.clear();
        CloseStream(m_pFile);
        // Extra files and the queue outlast a restart through StartTraceFile and go only with the
        // tracer.
        if (bDestroying) {
            for (ExtraFile& file : m_vecExtraFiles) {
                if (!file.pFile)
                    continue;
                WriteClosingLine(file.pFile.Get());
                CloseStream(file.pFile);
            }
            m_vecExtraFiles.clear();
            m_pQueue.Release();
        }
        RecomputeDerived();
    }
}

// The caller holds m_pLock. This must follow a change to the main file, the queue, the levels or
// the extra files, as GetModuleLevel and Flush read the results without that lock. With a default
// of 2 and extra files at 5 and 1, the maximum is 5.
void TraceInfo::RecomputeDerived() {
    bool bHasModuleLevels = false;
    for (const auto& entry : m_mapModuleLevels)
        bHasModuleLevels = bHasModuleLevels || entry.second > 0;
    int nMax = m_nDefaultLevel;
    bool bActive = static_cast<bool>(m_pFile) || m_pQueue;
    for (const ExtraFile& file : m_vecExtraFiles) {
        nMax = file.nLevel > nMax ? file.nLevel : nMax;
        bActive = bActive || static_cast<bool>(file.pFile);
    }
    m_nMaxLevel.store(nMax);
    m_bHasModuleLevels.store(bHasModuleLevels, std::memory_order_release);
    m_bActive.store(bActive);
}

void TraceInfo::SetLevelInForce(int nLevel) {
    TraceCriticalSection::Guard guard(*m_pLock);
    m_nDefaultLevel = nLevel;
    RecomputeDerived();
}

std::wstring TraceInfo::GetFileName() {
    TraceCriticalSection::Guard guard(*m_pLock);
    return m_wstrFileName;
}

void TraceInfo::SetModuleLevel(const wchar_t* szwModule, int nLevel) {
    TraceCriticalSection::Guard guard(*m_pLock);
    m_mapModuleLevels[szwModule ? szwModule : L""] = nLevel;
    m_nGeneration.fetch_add(1);
    RecomputeDerived();
}

void TraceInfo::SetQueueSink(TraceQueueSink* pSink) {
    TraceCriticalSection::Guard guard(*m_pLock);
    // The new reference is counted before Attach replaces the old one, so setting the same sink
    // again cannot drop its last reference. Null detaches the queue, and lines go to the files
    // again.
    if (pSink)
        pSink->AddRef();
    m_pQueue.Attach(pSink);
    RecomputeDerived();
}


}  // namespace ZTSTD
