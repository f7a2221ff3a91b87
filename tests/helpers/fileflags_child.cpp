// Child for the file storage of the configuration flags across processes.
// Every mode uses the file storage of ".core", ".independent" and the given
// section, root kind 0, below the data root of its environment.
//   fileflags_child writer <section> <ready event>
//     saves the flag "big" as pattern A, then B, and so on until killed.
//   fileflags_child once <section>
//     saves "big" as pattern A and "after" as 1.
//   fileflags_child reader <section> <stop event>
//     loads "big" until the stop event is set; prints
//     "reads=<n> bad=<n> a=<n> b=<n>": how often it read neither pattern.
//   fileflags_child saver <section> <id> <n>
//     saves p<id>_<k> = k for k below n, loads them back, prints "lost=<n>".
//   fileflags_child mirror <suffix> <lock>
//     with the instance suffix set before the framework starts, prints
//     "name=<locked file>" for the lock.
// Exit codes: 0 done, 2 bad arguments, 5 a framework error.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "std/base/cpointer.h"
#include "std/base/ztunique.h"
#include "std/conf/ztconfigflags.h"
#include "std/err/error.h"
#include "std/hstd/ztinit.h"
#include "std/hstd/ztllsuffix.h"
#include "std/io/ztfilesem.h"
#include "std/memory/ztmemchunk.h"
#include "tests/support/lock_children.h"

namespace {

constexpr size_t kPatternSize = 256 * 1024;

std::string Pattern(bool bSecond) {
    std::string str(kPatternSize, '\0');
    for (size_t i = 0; i < str.size(); ++i)
        str[i] = static_cast<char>(bSecond ? (i * 17 + 200) ^ 0x5A : i * 31 + 7);
    return str;
}

using lock_children::PrintLine;

ZTSTD::CPointer<ZTSTD::ConfigFlags> Storage(const wchar_t* szwSection) {
    ZTSTD::CPointer<ZTSTD::ConfigFlags> p;
    ZTSTD_CreateConfigFlagsStorage(&p, true, L".core", L".independent", szwSection, 0);
    return p;
}

void SavePattern(ZTSTD::ConfigFlags* pFlags, const std::string& strPattern) {
    pFlags->SaveFlag(L"big", ZTSTD_MemoryChunkFromData(strPattern.data(), strPattern.size()).Get());
}

// What the writer and the reader of the big flag share: the section's
// storage and the two patterns the writer alternates.
struct PatternFlags {
    explicit PatternFlags(const wchar_t* szwSection) : pFlags(Storage(szwSection)) {}

    const ZTSTD::CPointer<ZTSTD::ConfigFlags> pFlags;
    const std::string strA = Pattern(false);
    const std::string strB = Pattern(true);
};

int Writer(const wchar_t* szwSection, const wchar_t* szwReady) {
    ZTSTD::UniqueHandle hReady(OpenEventW(EVENT_MODIFY_STATE, FALSE, szwReady));
    if (!hReady)
        return 2;
    const PatternFlags flags(szwSection);
    SetEvent(hReady.Get());
    for (;;) {
        SavePattern(flags.pFlags, flags.strA);
        SavePattern(flags.pFlags, flags.strB);
    }
}

int Once(const wchar_t* szwSection) {
    const ZTSTD::CPointer<ZTSTD::ConfigFlags> pFlags = Storage(szwSection);
    SavePattern(pFlags, Pattern(false));
    pFlags->SaveFlag(L"after", 1L);
    return 0;
}

int Reader(const wchar_t* szwSection, const wchar_t* szwStop) {
    ZTSTD::UniqueHandle hStop(OpenEventW(SYNCHRONIZE, FALSE, szwStop));
    if (!hStop)
        return 2;
    const PatternFlags flags(szwSection);
    unsigned nReads = 0, nBad = 0, nA = 0, nB = 0;
    while (WaitForSingleObject(hStop.Get(), 0) == WAIT_TIMEOUT) {
        const ZTSTD::CPointer<ZTSTD::MemoryChunk> p =
            flags.pFlags->LoadFlag(L"big", static_cast<ZTSTD::MemoryChunk*>(nullptr));
        ++nReads;
        const bool bSized = p && p->GetDataSize() == kPatternSize;
        if (bSized && std::memcmp(p->GetDataPtr(), flags.strA.data(), kPatternSize) == 0)
            ++nA;
        else if (bSized && std::memcmp(p->GetDataPtr(), flags.strB.data(), kPatternSize) == 0)
            ++nB;
        else
            ++nBad;
        Sleep(1);
    }
    PrintLine(L"reads=" + std::to_wstring(nReads) + L" bad=" + std::to_wstring(nBad) + L" a=" +
              std::to_wstring(nA) + L" b=" + std::to_wstring(nB));
    return 0;
}

int Saver(const wchar_t* szwSection, const std::wstring& wstrId, int nCount) {
    const ZTSTD::CPointer<ZTSTD::ConfigFlags> pFlags = Storage(szwSection);
    for (int k = 0; k < nCount; ++k)
        pFlags->SaveFlag((L"p" + wstrId + L"_" + std::to_wstring(k)).c_str(), static_cast<long>(k));
    int nLost = 0;
    for (int k = 0; k < nCount; ++k)
        nLost += pFlags->LoadFlag((L"p" + wstrId + L"_" + std::to_wstring(k)).c_str(), -1L) != k;
    PrintLine(L"lost=" + std::to_wstring(nLost));
    return 0;
}

int Mirror(const wchar_t* szwLock) {
    ZTSTD::CPointer<ZTSTD::FileSemaphoreNoReadLock> pSem;
    ZTSTD_CreateFileSemaphoreNoReadLock(szwLock, &pSem);
    PrintLine(std::wstring(L"name=") + pSem->GetFileName());
    return 0;
}

int Run(int argc, wchar_t** argv) {
    const std::wstring wstrMode = argc > 1 ? argv[1] : L"";
    if (wstrMode == L"writer" && argc == 4)
        return Writer(argv[2], argv[3]);
    if (wstrMode == L"once" && argc == 3)
        return Once(argv[2]);
    if (wstrMode == L"reader" && argc == 4)
        return Reader(argv[2], argv[3]);
    if (wstrMode == L"saver" && argc == 5)
        return Saver(argv[2], argv[3], _wtoi(argv[4]));
    if (wstrMode == L"mirror" && argc == 4)
        return Mirror(argv[3]);
    return 2;
}

// The mirror folders are chosen while the framework starts, under the suffix.
void BeforeStart(int argc, wchar_t** argv) {
    if (argc == 4 && std::wstring(argv[1]) == L"mirror")
        ZTSTD::SetLlSuffix(argv[2]);
}

}  // namespace

int main() {
    return lock_children::ChildMain(Run, BeforeStart);
}
