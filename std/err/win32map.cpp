/*
 * Translates NTSTATUS values to Win32 codes and Win32 codes to the module's own message codes. A
 * nonzero status must lie in one of the listed runs before the system's translation is asked, and
 * 0x80004005 stands for no answer throughout. Win32ErrorToStdCode first sends 0xC0 values through
 * that translation, then maps the result through a fixed switch.
 */
#include <windows.h>

#include "std/err/errcodes.h"

namespace {

constexpr DWORD kNoMapping = 0x80004005;

struct StatusRun {
    DWORD dwFirst;
    DWORD dwLast;
};

// The NTSTATUS values that have a Win32 code: anything outside these runs
// (0xC0000000 among them) has none.
constexpr StatusRun kStatusRuns[] = {
    {0x00000000, 0x00000000}, {0x00000103, 0x00000121}, {0x40000002, 0x40000370}, {0x40020056, 0x40020056},
    {0x400200AF, 0x400200AF}, {0x80000002, 0x80000289}, {0x80090300, 0x80096004}, {0x80130001, 0x80130005},
    {0xC0000001, 0xC000038D}, {0xC0020001, 0xC0020063}, {0xC0030001, 0xC0030061}, {0xC00A0001, 0xC00A0036},
    {0xC0130001, 0xC0130016}, {0xC0150001, 0xC015000E},
};

bool InStatusRuns(DWORD dwStatus) {
    // Both ends count as inside: 0x00000103 and 0x00000121 match, 0x00000122 doesn't.
    for (const StatusRun& run : kStatusRuns)
        if (dwStatus >= run.dwFirst && dwStatus <= run.dwLast)
            return true;
    return false;
}

using NtToDosFn = ULONG(WINAPI*)(LONG);

NtToDosFn LoadSystemTranslation() {
    HMODULE hNtdll = GetModuleHandleW(L"ntdll.dll");
    if (!hNtdll)
        return nullptr;
    // The NoTeb variant is preferred because the other also records the status in the thread's own
    // data.
    FARPROC p = GetProcAddress(hNtdll, "RtlNtStatusToDosErrorNoTeb");
    if (!p)
        p = GetProcAddress(hNtdll, "RtlNtStatusToDosError");
    return reinterpret_cast<NtToDosFn>(reinterpret_cast<void*>(p));
}

bool IsNtStatusError(DWORD dwCode) { return (dwCode >> 24) == 0xC0; }

}  // namespace

DWORD NtStatusToWin32Error(DWORD dwStatus) {
    if (dwStatus == 0)
        return 0;
    if (!InStatusRuns(dwStatus))
        return kNoMapping;
    // Resolved once per process; a failed lookup is remembered too, and leaves later nonzero
    // statuses unmapped.
    static const NtToDosFn pTranslate = LoadSystemTranslation();
    if (!pTranslate)
        return kNoMapping;
    const ULONG nWin32 = pTranslate(static_cast<LONG>(dwStatus));
    // The system answers ERROR_MR_MID_NOT_FOUND for the gaps inside the runs.
    if (nWin32 == ERROR_MR_MID_NOT_FOUND)
        return kNoMapping;
    return nWin32;
}

int Win32ErrorToStdCode(DWORD dwCode) {
    // 0xC0000022 becomes Win32 error 5 and then 1184. A status with no translation keeps its value
    // and ends in the default, 1181.
    if (IsNtStatusError(dwCode)) {
        const DWORD dwWin32 = NtStatusToWin32Error(dwCode);
        if (dwWin32 != kNoMapping)
            dwCode = dwWin32;
    }
    switch (dwCode) {
        case 0:
        case kNoMapping:
            return 1182;
        case 1:
            return 1194;
        case 2:
            return 1186;
        case 3:
            return 1205;
        case 4:
            return 1213;
        case 5:
            return 1184;
        case 6:
            return 1189;
        case 8:
            return 1183;
        case 14:
        case 39:
        case 112:
            return 1215;
        case 20:
            return 1209;
        case 80:
        case 183:
            return 1208;
        case 87:
            return 1187;
        case 111:
            return 1218;
        case 145:
            return 1219;
        case 234:
            return 1190;
        case 258:
            return 1197;
        case 267:
            return 1210;
        case 998:
            return 1196;
        case 1117:
            return 1206;
        // Codes without a row of their own get 1181, whose text has room for the number.
        default:
            return 1181;
    }
}
