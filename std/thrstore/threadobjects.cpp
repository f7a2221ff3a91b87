/*
 * Implements a table of reference-counted objects found by name. Lookups wrap the caller's text in
 * a borrowed PooledString and so copy nothing, while Add stores an owned copy that outlives the
 * caller's buffer. The table does no locking, so one instance must not be used by several threads
 * at once.
 */
#include "std/thrstore/threadobjects.h"

#include <cstdint>
#include <cwchar>
#include <new>
#include <unordered_map>

#include "std/err/errapi.h"
#include "std/err/errcodes.h"
#include "std/strpool/ztstrpool.h"
#include "std/thrstore/ztthreadstore.h"
#include "std/trc/trace.h"

namespace THRST {

namespace {

using ZTPAR_STRPOOL::PooledString;

// Hash and comparison both go through GetText, so a borrowed name finds the entry stored under an
// owned name with the same text.
struct NameHash {
    size_t operator()(const PooledString& name) const { return HashObjectName(name.GetText()); }
};

// Exact, case-sensitive comparison of the code units.
struct NameEqual {
    bool operator()(const PooledString& a, const PooledString& b) const {
        return std::wcscmp(a.GetText(), b.GetText()) == 0;
    }
};

bool IsInternalName(const wchar_t* szwName) {
    return std::wcsncmp(szwName, kInternalPrefix, std::wcslen(kInternalPrefix)) == 0;
}

}  // namespace

class ThreadObjectsImpl : public ThreadObjects {
public:
    bool Find(const wchar_t* szwName, ZTSTD::ZTBase** ppObj) override {
        auto it = m_objects.find(PooledString::Borrow(szwName));
        if (it == m_objects.end())
            return false;
        // With a null ppObj the call only tests whether the name exists.
        if (ppObj)
            it->second.CopyTo(ppObj);
        return true;
    }

    bool Add(const wchar_t* szwName, ZTSTD::ZTBase* pObj) override {
        // An existing entry is kept, and pObj gains no reference when the result is false.
        if (m_objects.count(PooledString::Borrow(szwName)))
            return false;
        if (pObj)
            pObj->AddRef();
        // Takes over the reference just added, so it is dropped again if the insertion throws. A
        // null object is stored under its name as well.
        ZTSTD::CPointer<ZTSTD::ZTBase> pHeld(pObj);
        m_objects.emplace(PooledString::Make(szwName), std::move(pHeld));
        return true;
    }

    void Remove(const wchar_t* szwName, ZTSTD::ZTBase** ppObj) override {
        auto it = m_objects.find(PooledString::Borrow(szwName));
        if (it == m_objects.end())
            return;
        // The reference leaves the map before the entry is erased. It then passes to the caller or
        // is dropped on return, when the table no longer knows the name. For an unknown name
        // *ppObj is left as it was.
        ZTSTD::CPointer<ZTSTD::ZTBase> pObj(it->second.Detach());
        m_objects.erase(it);
        if (ppObj)
            *ppObj = pObj.Detach();
    }

    // Only reports the remaining objects, passing over internal names; their references go when
    // the map is destroyed.
    void Cleanup() override {
        int nReported = 0;
        for (const auto& [name, pObj] : m_objects) {
            if (IsInternalName(name.GetText()))
                continue;
            ZTSTDTRC::Trace(1, L"THRST", L"TLS cleanup: object %p ('%ls') will be cleaned",
                            static_cast<const void*>(pObj.Get()), name.GetText());
            ++nReported;
        }
        if (nReported > 0)
            ZTSTDTRC::Trace(1, L"THRST", L"TLS cleanup: %d objects deleted", nReported);
    }

private:
    std::unordered_map<PooledString, ZTSTD::CPointer<ZTSTD::ZTBase>, NameHash, NameEqual> m_objects;
};

unsigned long HashObjectName(const wchar_t* szwName) {
    uint32_t h = 0;
    // Arithmetic wraps at 32 bits. "ab" gives 97 * 5 + 98 = 583, and a null or empty name gives 0.
    for (const wchar_t* p = szwName; p && *p; ++p)
        h = h * 5 + static_cast<uint16_t>(*p);
    return h;
}

ZTSTD::CPointer<ThreadObjects> CreateThreadObjects() {
    auto* pObjects = new (std::nothrow) ZTSTD::RcClassImpl<ThreadObjectsImpl>();
    if (!pObjects)
        ZTERR_THROW(L"ZTSTD", ZTSTD_ERR::OutOfMemory, nullptr);
    return ZTSTD::CPointer<ThreadObjects>(pObjects);
}

}  // namespace THRST
