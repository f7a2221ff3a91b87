// Child for the container's claim tests: breaks the claim rules the way its
// arguments name. A claim clash stops through the flushing fatal stop, whose
// hook here ends the process with 7; a change of a read-only container uses
// the plain fatal stop (exit code 1). Returning normally gives 0.
#include <windows.h>

#include <cstring>
#include <functional>
#include <thread>

#include "std/base/cpointer.h"
#include "std/base/fatal.h"
#include "std/par/ztparams.h"
#include "std/par/ztparfactory.h"

namespace {

using ZTSTD::CPointer;
using ZTPAR::Params;
using ZTPAR::Value;

CPointer<Params> NewParams() {
    CPointer<Params> p;
    ZTPAR_CreateParams(&p);
    return p;
}

CPointer<Value> Int(int n) {
    CPointer<ZTPAR::IntValue> p;
    ZTPAR::CreateValue(n, &p);
    // Detach gives up p's reference without releasing it, so the value survives p and passes to
    // the base-class pointer that is returned.
    return CPointer<Value>(p.Detach());
}

CPointer<Value> Nested(Params* pParams) {
    CPointer<ZTPAR::ParamsValue> p;
    ZTPAR::CreateValue(pParams, &p);
    return CPointer<Value>(p.Detach());
}

// Lives on Enumerate's stack, so the reference counting is a stub: AddRef and Release keep no
// count, and no Release can delete it.
class Callback : public ZTPAR::EnumValuesCallback {
public:
    template <class F>
    explicit Callback(F f) : m_f(f) {}
    long AddRef() override { return 1; }
    long Release() override { return 1; }
    bool QueryInterface(const char*, void**) override { return false; }
    bool OnValue(const wchar_t*, Value*) override {
        m_f();
        return true;
    }

private:
    std::function<void()> m_f;
};

// Runs onValue once per value, inside the reader claim that the enumeration holds on p. What
// onValue does to p is therefore what meets that claim.
void Enumerate(Params* p, const std::function<void()>& onValue) {
    CPointer<ZTPAR::EnumValues> pEnum;
    p->QueryInterface("ZTPAR::EnumValues", reinterpret_cast<void**>(&pEnum));
    Callback callback(onValue);
    pEnum->Enumerate(&callback);
}

// The container whose old value's release runs inside a writer claim.
Params* g_pReleasedFrom = nullptr;
const char* g_szInRelease = "";

// Runs while ReplaceValue still holds its writer claim. "read" asks for a reader claim on the same
// container, any other text for a second writer claim.
void OnBufferFreed(void*, void*) {
    if (std::strcmp(g_szInRelease, "read") == 0)
        g_pReleasedFrom->DoesExist(L"a");
    else
        g_pReleasedFrom->AddValue(L"z", Int(0));
}

// Replaces an adopted binary value: its release callback meets the writer.
int ClashInsideWriter(const char* szWhat) {
    // Static, because the binary value keeps the address and hands it to OnBufferFreed later, not
    // during SetValue.
    static char buffer[1];
    CPointer<Params> p = NewParams();
    CPointer<ZTPAR::ValuesFactory> pFactory;
    ZTPAR_GetValuesFactory(&pFactory);
    CPointer<ZTPAR::BinaryValue> pBinary;
    pFactory->CreateBinaryValue(&pBinary);
    pBinary->SetValue(buffer, sizeof(buffer), OnBufferFreed, nullptr);
    p->AddValue(L"a", pBinary);
    // Leaves the container with the last reference. If pBinary kept one, ReplaceValue would not
    // free the old value and the callback would run only after the writer claim had ended.
    pBinary.Release();
    // OnBufferFreed gets no context (nullptr above), so both globals must be set before
    // ReplaceValue. The pointer owns nothing and is good only while p lives.
    g_pReleasedFrom = p;
    g_szInRelease = szWhat;
    p->ReplaceValue(L"a", Int(1));
    return 0;
}

// Makes one change named by szOp after the root became read-only. "nested" goes through pInner, to
// show that the state reaches inner containers; "move-source" has the read-only container as the
// source, with a writable target.
int ChangeReadOnly(const char* szOp) {
    CPointer<Params> pRoot = NewParams();
    CPointer<Params> pInner = NewParams();
    pRoot->AddValue(L"a", Int(1));
    pRoot->AddValue(L"inner", Nested(pInner));
    CPointer<Params> pOther = NewParams();
    pOther->AddValue(L"o", Int(2));
    pRoot->MakeReadOnly();
    // Reading a read-only container is allowed.
    CPointer<Value> pRead;
    pRoot->GetValue(L"a", &pRead);
    if (std::strcmp(szOp, "none") == 0)
        return 0;
    if (std::strcmp(szOp, "add") == 0)
        pRoot->AddValue(L"b", Int(2));
    else if (std::strcmp(szOp, "replace") == 0)
        pRoot->ReplaceValue(L"a", Int(2));
    else if (std::strcmp(szOp, "set") == 0)
        pRoot->SetValue(L"a", Int(2));
    else if (std::strcmp(szOp, "delete-absent") == 0)
        pRoot->DeleteValue(L"absent", false);
    else if (std::strcmp(szOp, "clear") == 0)
        pRoot->Clear();
    else if (std::strcmp(szOp, "copy") == 0)
        pRoot->CopyFrom(pOther);
    else if (std::strcmp(szOp, "move") == 0)
        pRoot->MoveFrom(pOther);
    else if (std::strcmp(szOp, "move-source") == 0)
        pOther->MoveFrom(pRoot);
    else if (std::strcmp(szOp, "nested") == 0)
        pInner->AddValue(L"b", Int(2));
    else
        return 2;
    // Reached only if the change did not stop the process, so 0 here tells the test that the
    // change was let through.
    return 0;
}

// Readers share: three threads inside reader claims at once, then a writer.
int ReadersShare() {
    CPointer<Params> p = NewParams();
    p->AddValue(L"a", Int(1));
    // Manual reset, so the one SetEvent by the third reader releases all three waiting threads and
    // also lets through one that arrives late.
    HANDLE hAllIn = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    volatile LONG nInside = 0;
    auto reader = [&] {
        Enumerate(p, [&] {
            if (InterlockedIncrement(&nInside) == 3)
                SetEvent(hAllIn);
            // Holds this reader claim open until the count has gone 1, 2, 3. The time limit keeps
            // a reader that never arrives from hanging the child.
            WaitForSingleObject(hAllIn, 10000);
            p->DoesExist(L"a");
        });
    };
    std::thread t1(reader), t2(reader), t3(reader);
    t1.join();
    t2.join();
    t3.join();
    CloseHandle(hAllIn);
    // All readers have been joined, so their claims must be gone; one left behind would make this
    // writer clash and end the process with 7.
    p->AddValue(L"b", Int(2));
    return nInside == 3 ? 0 : 5;
}

// A writer on the main thread while another thread is inside a reader claim.
int WriterMeetsReaderThread() {
    CPointer<Params> p = NewParams();
    p->AddValue(L"a", Int(1));
    HANDLE hInside = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread reader([&] {
        Enumerate(p, [&] {
            SetEvent(hInside);
            // Never returns, so the reader claim is certain to be held when the main thread
            // writes.
            Sleep(INFINITE);
        });
    });
    WaitForSingleObject(hInside, 10000);
    p->AddValue(L"b", Int(2));
    // Comes into play only if the write was let through. A join would wait forever, and destroying
    // a joinable thread would call std::terminate.
    reader.detach();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const char* szMode = argc > 1 ? argv[1] : "";
    const char* szArg = argc > 2 ? argv[2] : "";
    ZTPAR_Initialize();
    // Set before any mode runs. TerminateProcess ends the process at once, even while another
    // thread sleeps inside its callback.
    ZTSTD_SetFatalHook([] { TerminateProcess(GetCurrentProcess(), 7); });

    // Stays 2 when the mode is missing or unknown, which keeps a mistyped test apart from a passed
    // one.
    int nResult = 2;
    if (std::strcmp(szMode, "enum-write") == 0) {
        CPointer<Params> p = NewParams();
        p->AddValue(L"a", Int(1));
        Enumerate(p, [&] { p->AddValue(L"b", Int(2)); });
        nResult = 0;
    } else if (std::strcmp(szMode, "enum-read") == 0) {
        CPointer<Params> p = NewParams();
        p->AddValue(L"a", Int(1));
        // Claims three deep on one thread: two enumerations and GetSize inside them, all readers
        // of the same container.
        Enumerate(p, [&] { Enumerate(p, [&] { p->GetSize(); }); });
        nResult = 0;
    } else if (std::strcmp(szMode, "in-writer") == 0) {
        nResult = ClashInsideWriter(szArg);
    } else if (std::strcmp(szMode, "move-self") == 0) {
        CPointer<Params> p = NewParams();
        p->AddValue(L"a", Int(1));
        // Source and target are the same container, so the move needs both of its claims on one
        // object.
        p->MoveFrom(p);
        nResult = 0;
    } else if (std::strcmp(szMode, "thread-writer") == 0) {
        nResult = WriterMeetsReaderThread();
    } else if (std::strcmp(szMode, "readers-share") == 0) {
        nResult = ReadersShare();
    } else if (std::strcmp(szMode, "read-only") == 0) {
        nResult = ChangeReadOnly(szArg);
    }
    // The containers are locals of the blocks and functions above, so they have been released
    // before the module goes down.
    ZTPAR_Deinitialize();
    return nResult;
}
