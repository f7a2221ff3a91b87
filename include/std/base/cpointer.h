// Smart pointers and owning holders of the framework.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>

namespace ZTSTD {

template <class T>
concept RefCounted = requires(T* p) {
    p->AddRef();
    p->Release();
};

// Intrusive pointer for counted T; for a T without a count (a container, an
// ObjectLock, a module holder) the same name is an owning holder that deletes
// its object. Which form applies is decided where a member is used, so T may
// be incomplete where the holder is declared.
template <class T>
class CPointer {
public:
    CPointer() noexcept = default;

    // Takes over the creator's reference: no AddRef.
    explicit CPointer(T* p) noexcept : m_p(p) {}

    CPointer(const CPointer& other) noexcept : m_p(other.m_p) {
        static_assert(RefCounted<T>, "an owning holder cannot be copied");
        if (m_p)
            m_p->AddRef();
    }

    CPointer(CPointer&& other) noexcept : m_p(other.m_p) { other.m_p = nullptr; }

    CPointer& operator=(const CPointer& other) noexcept {
        static_assert(RefCounted<T>, "an owning holder cannot be copied");
        T* pOld = m_p;
        if (other.m_p)
            other.m_p->AddRef();
        m_p = other.m_p;
        if (pOld)
            pOld->Release();
        return *this;
    }

    CPointer& operator=(CPointer&& other) noexcept {
        if (this != std::addressof(other)) {
            T* pOld = m_p;
            m_p = other.m_p;
            other.m_p = nullptr;
            Free(pOld);
        }
        return *this;
    }

    ~CPointer() { Free(m_p); }

    // Stores the held pointer into *pp with a reference of its own.
    bool CopyTo(T** pp) const noexcept {
        static_assert(RefCounted<T>, "CopyTo needs a counted object");
        if (!pp)
            return false;
        *pp = m_p;
        if (m_p)
            m_p->AddRef();
        return true;
    }

    // Hands the held pointer out without releasing it.
    T* Detach() noexcept {
        T* p = m_p;
        m_p = nullptr;
        return p;
    }

    // Takes over p (its reference or its ownership); frees what was held.
    void Attach(T* p) noexcept {
        T* pOld = m_p;
        m_p = p;
        Free(pOld);
    }

    // Releases (or deletes) the held object and empties the holder.
    void Release() noexcept { Attach(nullptr); }
    void Reset() noexcept { Attach(nullptr); }

    T* Get() const noexcept { return m_p; }
    T* operator->() const noexcept { return m_p; }
    T& operator*() const noexcept { return *m_p; }
    operator T*() const noexcept { return m_p; }

    // Out-parameter form: the framework's creators require it to be empty.
    T** operator&() noexcept { return &m_p; }
    T** GetAddressOf() noexcept { return &m_p; }

private:
    static void Free(T* p) noexcept {
        if (!p)
            return;
        if constexpr (RefCounted<T>)
            p->Release();
        else
            delete p;
    }

    T* m_p = nullptr;
};

// The one owner behind CAutoPtr and CArrayPointer: move-only, frees what it
// holds with the given deleter.
template <class T, class Deleter>
class COwnedPointer {
public:
    COwnedPointer() noexcept = default;
    explicit COwnedPointer(T* p) noexcept : m_p(p) {}
    COwnedPointer(const COwnedPointer&) = delete;
    COwnedPointer& operator=(const COwnedPointer&) = delete;
    COwnedPointer(COwnedPointer&& other) noexcept : m_p(other.Detach()) {}
    COwnedPointer& operator=(COwnedPointer&& other) noexcept {
        if (this != std::addressof(other))
            Attach(other.Detach());
        return *this;
    }
    ~COwnedPointer() { Deleter()(m_p); }

    void Attach(T* p) noexcept {
        T* pOld = m_p;
        m_p = p;
        Deleter()(pOld);
    }
    T* Detach() noexcept {
        T* p = m_p;
        m_p = nullptr;
        return p;
    }

    T* Get() const noexcept { return m_p; }
    explicit operator bool() const noexcept { return m_p != nullptr; }

private:
    T* m_p = nullptr;
};

// Owning pointer that deletes its object.
template <class T>
class CAutoPtr : public COwnedPointer<T, std::default_delete<T>> {
public:
    using COwnedPointer<T, std::default_delete<T>>::COwnedPointer;

    void Free() noexcept { this->Attach(nullptr); }
    T* operator->() const noexcept { return this->Get(); }
    T& operator*() const noexcept { return *this->Get(); }
};

// Lets an owning pointer live in a standard container: copying moves the
// ownership, as the containers of the framework expect.
template <class P>
class ZTAdapt {
public:
    ZTAdapt() = default;
    explicit ZTAdapt(P&& p) noexcept : m_T(std::move(p)) {}
    ZTAdapt(const ZTAdapt& other) noexcept : m_T(std::move(other.m_T)) {}
    ZTAdapt(ZTAdapt&& other) noexcept : m_T(std::move(other.m_T)) {}
    ZTAdapt& operator=(const ZTAdapt& other) noexcept {
        m_T = std::move(other.m_T);
        return *this;
    }
    ZTAdapt& operator=(ZTAdapt&& other) noexcept {
        m_T = std::move(other.m_T);
        return *this;
    }

    P& Get() noexcept { return m_T; }
    const P& Get() const noexcept { return m_T; }
    operator P&() noexcept { return m_T; }

    mutable P m_T;
};

// Owns an array and deletes it with the array form.
template <class T>
class CArrayPointer : public COwnedPointer<T, std::default_delete<T[]>> {
public:
    using COwnedPointer<T, std::default_delete<T[]>>::COwnedPointer;
    CArrayPointer() noexcept = default;
    explicit CArrayPointer(std::size_t n) : COwnedPointer<T, std::default_delete<T[]>>(new T[n]()) {}

    T& operator[](std::size_t i) const noexcept { return this->Get()[i]; }
};

}  // namespace ZTSTD
