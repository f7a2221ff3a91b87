// Child for the binary-form tests that need a fresh process: what a read of
// hostile input costs in memory, and how deep nesting fares on a thread with
// a 256 KiB stack (an overflow would end this process, not the test's).
//
//   parbin_child peak-nested      100,000 nested arrays
//   parbin_child peak-claimed     compressed counts of 0x0FFFFFFF elements
//   parbin_child depth            limit, limit + 1 and 100,000 levels, both ways
//   parbin_child bad-wipe-header  frees a wiped zlib block whose header was
//                                 overwritten: the fatal stop ends with 1
//
// Exit code: the peak forms give the raised code (1192 expected) when the peak
// working set grew by at most 16 MiB, else 0x0B000000 plus the growth in MiB;
// the depth form gives 0 when every case behaved, else the number of the
// first case that did not (or 0x0DEAD when the thread died).
#include <windows.h>
#include <psapi.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "std/base/cpointer.h"
#include "std/base/ztunique.h"
#include "std/err/error.h"
#include "std/par/ztparfactory.h"
#include "std/par/ztparser.h"
#include "std/par/ztparstreams.h"
#include "support/zlib_prefixed.h"
#include "std/par/ztzlibmem.h"

namespace {

using Bytes = std::vector<uint8_t>;
using ZTSTD::CPointer;

constexpr int kLimit = 128;

void Add(Bytes& b, std::initializer_list<uint8_t> more) { b.insert(b.end(), more); }
void AddU32(Bytes& b, uint32_t n) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(n >> (8 * i)));
}

// One entry "v" holding nLevels arrays, each the only element of the one around it.
Bytes NestedArrays(int nLevels) {
    const char szMarker[] = "<!--ZTPARBIN -->";
    Bytes b(szMarker, szMarker + 16);
    for (uint32_t n : {28u, 1u, 1u, 1u, 1u})
        AddU32(b, n);
    Add(b, {'v', 0});
    for (int i = 0; i < nLevels; ++i) {
        Add(b, {12});
        AddU32(b, 1);
    }
    Add(b, {0});
    return b;
}

Bytes Deflate(const Bytes& plain) {
    return test_support::DeflateZlibPrefixed(plain, 9, 9);
}

// Arrays and binary data that claim 0x0FFFFFFF elements or bytes, each
// inside a compressed input that holds only a few of them.
std::vector<Bytes> ClaimedInputs() {
    std::vector<Bytes> inputs;
    for (uint8_t tag : {12, 8}) {
        const char szMarker[] = "<!--ZTPARBIN -->";
        Bytes b(szMarker, szMarker + 16);
        for (uint32_t n : {28u, 1u, 1u, 1u, 1u})
            AddU32(b, n);
        Add(b, {'v', 0, tag});
        AddU32(b, 0x0FFFFFFF);
        b.insert(b.end(), 3000, tag == 12 ? 0 : 0x41);
        inputs.push_back(Deflate(b));
    }
    return inputs;
}

int Read(const Bytes& input) {
    try {
        CPointer<ZTPAR::Params> pParams;
        uint32_t dwFlags = 0;
        ZTPAR_DeserializeFromMemory(input.data(), static_cast<uint32_t>(input.size()), &dwFlags, &pParams, nullptr);
        return 0;
    } catch (ZTERR::Error* pError) {
        const int nCode = pError->GetId();
        pError->Release();
        return nCode;
    }
}

SIZE_T PeakWorkingSet() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return counters.PeakWorkingSetSize;
}

int Peak(const std::vector<Bytes>& inputs) {
    const SIZE_T nBefore = PeakWorkingSet();
    int nCode = 0;
    for (const Bytes& input : inputs) {
        const int n = Read(input);
        if (n != 1192)
            return n;
        nCode = n;
    }
    const SIZE_T nGrowthMiB = (PeakWorkingSet() - nBefore) >> 20;
    return nGrowthMiB <= 16 ? nCode : static_cast<int>(0x0B000000 + nGrowthMiB);
}

CPointer<ZTPAR::Params> NestedTree(int nLevels) {
    CPointer<ZTPAR::ValuesFactory> pFactory;
    ZTPAR_GetValuesFactory(&pFactory);
    CPointer<ZTPAR::Value> pInner;
    for (int i = 0; i < nLevels; ++i) {
        CPointer<ZTPAR::ArrayValue> pArray;
        pFactory->CreateArrayValue(&pArray);
        pArray->SetSize(1);
        pArray->SetAt(0, pInner);
        pInner.Attach(pArray.Detach());
    }
    CPointer<ZTPAR::Params> pParams;
    ZTPAR_CreateParams(&pParams);
    pParams->AddValue(L"v", pInner);
    return pParams;
}

int Write(ZTPAR::Params* pParams, Bytes* pOut) {
    try {
        ZTPAR::CMemoryWriteStream stream;
        const ZTPAR::SerFormat format{12, 1, ZTPAR_SF_BINARY};
        ZTPAR_SerializeToStream(&stream, &format, pParams, nullptr);
        pOut->resize(stream.GetLength());
        stream.CopyTo(pOut->data(), stream.GetLength());
        return 0;
    } catch (ZTERR::Error* pError) {
        const int nCode = pError->GetId();
        pError->Release();
        return nCode;
    }
}

DWORD WINAPI DepthCases(void*) {
    Bytes written;
    if (Write(NestedTree(kLimit), &written) != 0 || written != NestedArrays(kLimit))
        return 1;
    if (Read(NestedArrays(kLimit)) != 0)
        return 2;
    if (Read(NestedArrays(kLimit + 1)) != 1192)
        return 3;
    if (Read(NestedArrays(100000)) != 1192)
        return 4;
    if (Write(NestedTree(kLimit + 1), &written) != 1192)
        return 5;
    if (Read(Deflate(NestedArrays(100000))) != 1192)
        return 6;
    return 0;
}

int Depth() {
    ZTSTD::UniqueHandle hThread(
        CreateThread(nullptr, 256 * 1024, DepthCases, nullptr, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
    if (!hThread)
        return 0x0DEAD;
    WaitForSingleObject(hThread.Get(), INFINITE);
    DWORD dwCode = 0x0DEAD;
    GetExitCodeThread(hThread.Get(), &dwCode);
    return static_cast<int>(dwCode);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return 0x0BAD;
    ZTPAR_Initialize();
    const std::string mode = argv[1];
    int nResult = 0x0BAD;
    if (mode == "peak-nested")
        nResult = Peak({NestedArrays(100000)});
    else if (mode == "peak-claimed")
        nResult = Peak(ClaimedInputs());
    else if (mode == "depth")
        nResult = Depth();
    else if (mode == "bad-wipe-header") {
        void* pBlock = ZTPAR::WipingZlibAlloc(nullptr, 4, 4);
        static_cast<uint32_t*>(pBlock)[-2] ^= 1;
        ZTPAR::WipingZlibFree(nullptr, pBlock);
        nResult = 0;
    }
    ZTPAR_Deinitialize();
    return nResult;
}
