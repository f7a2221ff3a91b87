// Typed argument descriptors that a trace call hands to the tracer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace ZTSTDTRC {

// Kind codes of the descriptors.
enum TraceKind : int32_t {
    TK_INT32 = 1,
    TK_UINT32 = 2,
    TK_INT64_ALT = 3,
    TK_INT64 = 4,
    TK_UINT8 = 5,
    TK_DOUBLE = 6,
    TK_CHAR = 7,
    TK_WCHAR = 8,
    TK_STR = 9,
    TK_WSTR = 10,
    TK_PTR = 11,
};

// Kinds, value pointers (the values stay with the caller), count, next index.
struct TraceArgs {
    const int32_t* m_pKinds;
    const void* const* m_ppValues;
    size_t m_nSize;
    size_t m_nIndex;

    int32_t Kind(size_t i) const { return i < m_nSize ? m_pKinds[i] : 0; }
    template <class T>
    const T& Value(size_t i) const { return *static_cast<const T*>(m_ppValues[i]); }
};

// The stored form of an argument type: the value a descriptor points at.
template <class T, class = void>
struct TraceStore {
    static_assert(sizeof(T) == 0, "type cannot be traced; cast it");
};

#define ZTSTDTRC_STORE(T, S, K)                          \
    template <>                                          \
    struct TraceStore<T> {                               \
        using type = S;                                  \
        static constexpr int32_t kind = K;               \
    };
ZTSTDTRC_STORE(int, int32_t, TK_INT32)
ZTSTDTRC_STORE(long, int32_t, TK_INT32)
ZTSTDTRC_STORE(short, int32_t, TK_INT32)
ZTSTDTRC_STORE(bool, int32_t, TK_INT32)
ZTSTDTRC_STORE(unsigned int, uint32_t, TK_UINT32)
ZTSTDTRC_STORE(unsigned long, uint32_t, TK_UINT32)
ZTSTDTRC_STORE(unsigned short, uint32_t, TK_UINT32)
ZTSTDTRC_STORE(long long, int64_t, TK_INT64)
ZTSTDTRC_STORE(unsigned long long, uint64_t, TK_INT64)
ZTSTDTRC_STORE(unsigned char, uint8_t, TK_UINT8)
ZTSTDTRC_STORE(double, double, TK_DOUBLE)
ZTSTDTRC_STORE(float, double, TK_DOUBLE)
ZTSTDTRC_STORE(char, char, TK_CHAR)
ZTSTDTRC_STORE(signed char, char, TK_CHAR)
ZTSTDTRC_STORE(wchar_t, wchar_t, TK_WCHAR)
ZTSTDTRC_STORE(char*, const char*, TK_STR)
ZTSTDTRC_STORE(const char*, const char*, TK_STR)
ZTSTDTRC_STORE(wchar_t*, const wchar_t*, TK_WSTR)
ZTSTDTRC_STORE(const wchar_t*, const wchar_t*, TK_WSTR)
ZTSTDTRC_STORE(std::nullptr_t, const void*, TK_PTR)
#undef ZTSTDTRC_STORE

template <class T>
struct TraceStore<T*, std::enable_if_t<!std::is_same_v<std::remove_cv_t<T>, char> &&
                                       !std::is_same_v<std::remove_cv_t<T>, wchar_t>>> {
    using type = const void*;
    static constexpr int32_t kind = TK_PTR;
};

template <class T>
struct TraceStore<T, std::enable_if_t<std::is_enum_v<T>>> : TraceStore<std::underlying_type_t<T>> {};

// Arrays and references reach the tables in their decayed form.
template <class T>
using TraceStoreOf = TraceStore<std::remove_cv_t<std::decay_t<T>>>;

}  // namespace ZTSTDTRC
