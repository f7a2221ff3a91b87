// Child for the heap-string and string-pool tests: misuses or outlives the
// shared heap the way its argument names, then ends with exit code 291 (an
// answer the user gave) unless the framework stopped it.
#include <windows.h>

#include <cstring>

#include "std/hstd/ztinit.h"
#include "std/memory/ztheapstring.h"
#include "std/memory/ztguardbuf.h"
#include "std/strpool/ztstrpool.h"

namespace {

constexpr int kAnswer = 291;

// Released by the exit handlers, after the framework went down.
ZTPAR_STRPOOL::PooledString g_lateName;
ZTSTD::HeapString g_lateText;

}  // namespace

int main(int argc, char** argv) {
    const char* szMode = argc > 1 ? argv[1] : "";
    ZTSTD_Initialize();

    if (std::strcmp(szMode, "double-free") == 0) {
        wchar_t* szw = ZTSTD_AllocHeapString(L"", 0);
        wchar_t* szwCopy = szw;
        ZTSTD_FreeHeapString(szw);
        ZTSTD_FreeHeapStringRaw(szwCopy);
    } else if (std::strcmp(szMode, "not-heap-string") == 0) {
        static wchar_t s_szwPlain[16] = L"plain";
        ZTSTD_FreeHeapStringRaw(s_szwPlain + 4);
    } else if (std::strcmp(szMode, "negative-length") == 0) {
        // Damaged length with an intact magic.
        wchar_t* szw = ZTSTD_AllocHeapString(L"abc", 3);
        reinterpret_cast<ZTSTD::HeapStringHeader*>(szw)[-1].nLength = -1;
        ZTSTD_FreeHeapStringRaw(szw);
    } else if (std::strcmp(szMode, "over-release") == 0) {
        // A count already given back (its block kept, so the check is what
        // stops the process and not a freed read).
        ZTPAR_STRPOOL::CountedString* p = ZTPAR_STRPOOL::StringsPool::AddString(L"name");
        ZTPAR_STRPOOL::ShareCountedString(p);
        ZTPAR_STRPOOL::ReleaseCountedString(p);
        InterlockedDecrement(&p->nRefCount);
        ZTPAR_STRPOOL::ReleaseCountedString(p);
    } else if (std::strcmp(szMode, "buffer-overrun") == 0) {
        ZTSTD::WideBuffer buf;
        buf.Allocate(4);
        wmemcpy(buf.Get(), L"abcde", 5);
        buf.Free();
    } else if (std::strcmp(szMode, "outlive") == 0) {
        // Holders that outlive the pool and the heap: freed in the exit
        // handlers after the last shut-down, the answer must stay.
        g_lateName = ZTPAR_STRPOOL::PooledString::Make(L"late");
        ZTPAR_STRPOOL::PooledString shared = g_lateName;
        g_lateText = ZTSTD::HeapString(L"late text");
        ZTSTD_Deinitialize();
        shared.Reset();
        return kAnswer;
    } else if (std::strcmp(szMode, "outlive-pool") == 0) {
        // The pool goes first; the heap is still up when the holder lets go.
        ZTPAR_STRPOOL::PooledString name = ZTPAR_STRPOOL::PooledString::Make(L"name");
        ZTPAR_STRPOOL::PooledString second = name;
        ZTPAR_STRPOOL_DestroyProcessPool();
        second.Reset();
        name.Reset();
    }

    ZTSTD_Deinitialize();
    return kAnswer;
}
