#include "std/trc/tracefilelock.h"

#include <io.h>

#include <string>

namespace ZTSTDTRC {

namespace {

constexpr DWORD kLockOffsetLow = 0xFFFFFFF0u;
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFFu;
// A writer that died in the middle of an unlocked write must not stall the others for ever.
constexpr DWORD kInFlightWaitMs = 2000;

OVERLAPPED LockRange() {
    OVERLAPPED ov{};
    ov.Offset = kLockOffsetLow;
    ov.OffsetHigh = kLockOffsetHigh;
    return ov;
}

HANDLE OsHandle(FILE* pFile) {
    const intptr_t h = pFile ? _get_osfhandle(_fileno(pFile)) : -1;
    return h == -1 ? nullptr : reinterpret_cast<HANDLE>(h);
}

}  // namespace

void AppendWriters::Join(FILE* pFile) {
    Leave();
    HANDLE hFile = OsHandle(pFile);
    BY_HANDLE_FILE_INFORMATION info;
    if (!hFile || !GetFileInformationByHandle(hFile, &info))
        return;
    // Named by the file's identity, so every spelling of its path meets here.
    wchar_t szwName[64];
    swprintf(szwName, 64, L"Local\\ZTTRC-%08lX-%08lX%08lX", info.dwVolumeSerialNumber, info.nFileIndexHigh,
             info.nFileIndexLow);
    m_hMapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(Shared), szwName);
    if (!m_hMapping)
        return;
    m_pShared = static_cast<Shared*>(MapViewOfFile(m_hMapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(Shared)));
    if (!m_pShared) {
        CloseHandle(m_hMapping);
        m_hMapping = nullptr;
        return;
    }
    m_bPositioned = false;
    InterlockedIncrement(&m_pShared->nJoins);
    if (InterlockedIncrement(&m_pShared->nWriters) > 1) {
        // From now on every writer locks; wait for unlocked writes already under way.
        const DWORD dwStart = GetTickCount();
        while (InterlockedCompareExchange(&m_pShared->nInFlight, 0, 0) != 0 && GetTickCount() - dwStart < kInFlightWaitMs)
            Sleep(0);
    }
}

void AppendWriters::Leave() {
    if (m_pShared) {
        InterlockedDecrement(&m_pShared->nWriters);
        UnmapViewOfFile(m_pShared);
        m_pShared = nullptr;
    }
    if (m_hMapping) {
        CloseHandle(m_hMapping);
        m_hMapping = nullptr;
    }
}

AppendWriters::Scope::Scope(AppendWriters& writers, FILE* pFile) : m_writers(writers) {
    m_hFile = OsHandle(pFile);
    if (!m_hFile)
        return;
    if (Shared* pShared = writers.m_pShared) {
        InterlockedIncrement(&pShared->nInFlight);
        if (InterlockedCompareExchange(&pShared->nWriters, 0, 0) == 1) {
            m_bInFlight = true;  // the only writer: no lock needed
            const LONG nJoins = InterlockedCompareExchange(&pShared->nJoins, 0, 0);
            m_bSeek = !writers.m_bPositioned || nJoins != writers.m_nSeenJoins;
            writers.m_bPositioned = true;
            writers.m_nSeenJoins = nJoins;
            return;
        }
        InterlockedDecrement(&pShared->nInFlight);
    }
    writers.m_bPositioned = false;
    OVERLAPPED ov = LockRange();
    m_bLocked = LockFileEx(m_hFile, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &ov) != FALSE;
}

AppendWriters::Scope::~Scope() {
    if (m_bInFlight && m_writers.m_pShared)
        InterlockedDecrement(&m_writers.m_pShared->nInFlight);
    if (m_bLocked) {
        OVERLAPPED ov = LockRange();
        UnlockFileEx(m_hFile, 0, 1, 0, &ov);
    }
}

}  // namespace ZTSTDTRC
