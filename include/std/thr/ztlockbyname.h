// Named in-process locks: every holder of one name shares one object, which
// lives while someone holds it.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "std/base/cpointer.h"
#include "std/base/critsec.h"
#include "std/base/ztbase.h"

namespace ZTSTD {

// The registry side a handle sees: its name leaves when its last holder goes.
class LockedByName : public ZTBase {
public:
    virtual void RemoveName(const std::wstring& wstrName) = 0;
};

// FNV-1a over the name's UTF-16 bytes.
struct LockNameHash {
    size_t operator()(const std::wstring& wstr) const noexcept {
        uint32_t h = 2166136261u;
        for (wchar_t c : wstr) {
            h = (h ^ static_cast<uint8_t>(c & 0xFF)) * 16777619u;
            h = (h ^ static_cast<uint8_t>(static_cast<uint16_t>(c) >> 8)) * 16777619u;
        }
        return h;
    }
};

// A named handle of interface I: its count changes under the registry lock,
// so a handle found in the registry is never one being destroyed.
template <class I>
class LockedBaseImpl : public I {
public:
    LockedBaseImpl(LockedByName* pRegistry, CriticalSection* pRegistryLock, const std::wstring& wstrName)
        : m_wstrName(wstrName) {
        pRegistry->AddRef();
        m_pRegistry.Attach(pRegistry);
        pRegistryLock->AddRef();
        m_pRegistryLock.Attach(pRegistryLock);
    }

    long AddRef() override {
        AutoCriticalSection guard(m_pRegistryLock);
        return ++m_nRefCount;
    }

    long Release() override {
        const CPointer<CriticalSection> pLock = m_pRegistryLock;
        long n = 0;
        {
            AutoCriticalSection guard(pLock);
            n = --m_nRefCount;
            if (n == 0)
                m_pRegistry->RemoveName(m_wstrName);
        }
        if (n == 0)
            delete this;
        return n;
    }

    const std::wstring& Name() const { return m_wstrName; }

protected:
    ~LockedBaseImpl() override = default;

private:
    long m_nRefCount = 1;
    CPointer<LockedByName> m_pRegistry;
    CPointer<CriticalSection> m_pRegistryLock;
    std::wstring m_wstrName;
};

// A named critical section.
class CritSecByNameHandleImpl final : public LockedBaseImpl<CriticalSection> {
public:
    CritSecByNameHandleImpl(LockedByName* pRegistry, CriticalSection* pRegistryLock, const std::wstring& wstrName);
    void Enter() override { m_pOwn->Enter(); }
    void Leave() override { m_pOwn->Leave(); }

private:
    CPointer<CriticalSection> m_pOwn;
};

// Handles of the kinds nobody in this program asks for by name: they carry
// the name and the registry link only.
class NamedHandle : public ZTBase {};
class SemaphoreByNameHandleImpl final : public LockedBaseImpl<NamedHandle> {
    using LockedBaseImpl::LockedBaseImpl;
};
class ReadWriteLockByNameHandleImpl final : public LockedBaseImpl<NamedHandle> {
    using LockedBaseImpl::LockedBaseImpl;
};
class ReentProtectByNameHandleImpl final : public LockedBaseImpl<NamedHandle> {
    using LockedBaseImpl::LockedBaseImpl;
};

// One registry: name to handle (not owning a reference).
template <class THandle>
class LockByNameImpl : public LockedByName {
public:
    LockByNameImpl() { ZTSTD_CreateCriticalSection(&m_pLock); }

    // The handle for the name, created on first request; one reference for
    // the caller.
    THandle* Get(const std::wstring& wstrName) {
        AutoCriticalSection guard(m_pLock);
        const auto it = m_map.find(wstrName);
        if (it != m_map.end()) {
            it->second->AddRef();
            return it->second;
        }
        THandle* pHandle = new THandle(this, m_pLock, wstrName);
        m_map.emplace(wstrName, pHandle);
        return pHandle;
    }

    void RemoveName(const std::wstring& wstrName) override {
        AutoCriticalSection guard(m_pLock);
        m_map.erase(wstrName);
    }

private:
    std::unordered_map<std::wstring, THandle*, LockNameHash> m_map;
    CPointer<CriticalSection> m_pLock;
};

}  // namespace ZTSTD

// Start-up and shut-down of the four registries (each replaces an earlier one).
void ZTSTD_CreateLockByNameRegistries();
void ZTSTD_ReleaseLockByNameRegistries();

// The process's critical section for the name (exact, case-sensitive),
// created on first request; one reference for the caller. ppCritSec must be
// non-null and point to null. Raises "ZTSTD" 1185 ("Object ZTSTD is not
// initialized") outside the framework's run.
void ZTSTD_GetCritSecByName(ZTSTD::CriticalSection** ppCritSec, const wchar_t* szwName);
