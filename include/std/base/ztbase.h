// Reference-counted base interfaces and the templates that implement them.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <utility>

namespace ZTSTD {

// Base of every counted framework object.
class ZTBase {
public:
    virtual long AddRef() = 0;
    virtual long Release() = 0;
    virtual ~ZTBase() = default;
};

// Counted object that can be asked for its other interfaces by 8-bit name.
class ZTBaseQI : public ZTBase {
public:
    virtual bool QueryInterface(const char* szInterface, void** ppObject) = 0;
};

// Raised when a count drops below zero: the object's memory is already gone.
[[noreturn]] void ReportBrokenRefCount();

// One row of an object's interface table: the name and the interface's
// sub-object within the object.
struct InterfaceEntry {
    template <class I>
    InterfaceEntry(const char* szName, I* pInterface)
        : m_szName(szName), m_pInterface(pInterface), m_pBase(pInterface) {}

    const char* m_szName;
    void* m_pInterface;
    ZTBase* m_pBase;
};

// The query rule shared by every implementation: checks ppObject (1187 "ppObject"
// when null or not empty), answers "ZTSTD::ZTBaseQI" with pFirst, then the
// entries in order; a miss stores null and returns false.
bool QueryInterfaceTable(const char* szInterface, void** ppObject, ZTBaseQI* pFirst,
                         std::initializer_list<InterfaceEntry> entries);

// The count of every counting template: 32 bits, starting at 1 (the
// creator's reference). A drop below zero means the object is already gone.
class RefCount {
public:
    long Increment() { return InterlockedIncrement(&m_nCount); }
    long Decrement() {
        const long n = InterlockedDecrement(&m_nCount);
        if (n < 0)
            ReportBrokenRefCount();
        return n;
    }

private:
    volatile LONG m_nCount = 1;
};

// Gives T (an interface or a class) the count and the AddRef/Release bodies.
// The count starts at 1: a new object carries its creator's reference. The
// release that takes it to 0 hands the object to Owner::OnLastRelease, the
// one thing the counting templates do differently.
template <class T, class Owner>
class CountedImpl : public T {
public:
    template <class... A>
    explicit CountedImpl(A&&... args) : T(std::forward<A>(args)...) {}

    long AddRef() override { return m_count.Increment(); }

    long Release() override {
        const long n = m_count.Decrement();
        if (n == 0)
            static_cast<Owner*>(this)->OnLastRelease();
        return n;
    }

protected:
    ~CountedImpl() override = default;

private:
    RefCount m_count;
};

// The count over T; the last release deletes the object.
template <class T, int N = 1>
class ZTBaseImpl : public CountedImpl<T, ZTBaseImpl<T, N>> {
public:
    using CountedImpl<T, ZTBaseImpl<T, N>>::CountedImpl;

protected:
    ~ZTBaseImpl() override = default;

private:
    friend class CountedImpl<T, ZTBaseImpl<T, N>>;
    void OnLastRelease() { delete this; }
};

// The same for a concrete class with several interfaces: the one override
// serves every interface table of T.
template <class T, int N = 1>
class RcClassImpl final : public ZTBaseImpl<T, N> {
public:
    using ZTBaseImpl<T, N>::ZTBaseImpl;

private:
    ~RcClassImpl() override = default;
};

// For objects whose life is held by their owner (stack or member):
// counting does nothing and Release never destroys.
template <class T, int = 1>
class StackRcClassImpl final : public T {
public:
    template <class... A>
    explicit StackRcClassImpl(A&&... args) : T(std::forward<A>(args)...) {}

    long AddRef() override { return 1; }
    long Release() override { return 1; }
};

// Second counting template with the behaviour of RcClassImpl.
template <class T>
class RC final : public ZTBaseImpl<T> {
public:
    using ZTBaseImpl<T>::ZTBaseImpl;

private:
    ~RC() override = default;
};

}  // namespace ZTSTD
