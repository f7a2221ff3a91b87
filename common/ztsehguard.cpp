/*
 * Links a stack frame into the thread's 32-bit x86 exception chain, whose head is at fs:[0], makes
 * the call and unlinks the frame. An exception in between reaches the handler, which passes it to
 * the filter.
 */
#include "common/ztsehguard.h"

#include <intrin.h>

namespace ZTDUMPER {
namespace {

struct GuardFrame {
    // The two fields the system walks, in its order.
    GuardFrame* pNext;
    EXCEPTION_DISPOSITION(__cdecl* pHandler)(EXCEPTION_RECORD*, void*, CONTEXT*, void*);
    GuardFilter pFilter;
    void* pFilterArgument;
};

extern "C" EXCEPTION_DISPOSITION __cdecl GuardFrameHandler(EXCEPTION_RECORD* pRecord, void* pFrame,
                                                           CONTEXT* pContext, void* /*pDispatcher*/) {
    // Unwinding calls the handler again for the same exception; the filter runs only in the search
    // pass.
    if (pRecord->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND))
        return ExceptionContinueSearch;
    // The system passes back the address linked at fs:[0], so the cast recovers the filter fields.
    GuardFrame* pGuard = static_cast<GuardFrame*>(pFrame);
    EXCEPTION_POINTERS info = {pRecord, pContext};
    pGuard->pFilter(&info, pGuard->pFilterArgument);
    return ExceptionContinueSearch;
}

}  // namespace

void RunGuarded(GuardedCall pCall, void* pCallArgument, GuardFilter pFilter, void* pFilterArgument) {
    volatile GuardFrame frame = {};
    frame.pHandler = GuardFrameHandler;
    frame.pFilter = pFilter;
    frame.pFilterArgument = pFilterArgument;
    frame.pNext = reinterpret_cast<GuardFrame*>(__readfsdword(0));
    // Linked last, because the handler may run from here on and needs every field set.
    __writefsdword(0, static_cast<DWORD>(reinterpret_cast<uintptr_t>(&frame)));
    asm volatile("" ::: "memory");
    pCall(pCallArgument);
    asm volatile("" ::: "memory");
    __writefsdword(0, static_cast<DWORD>(reinterpret_cast<uintptr_t>(frame.pNext)));
}

}  // namespace ZTDUMPER
