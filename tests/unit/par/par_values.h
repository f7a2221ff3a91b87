// The containers and values the parameter tests build. Free of the test
// framework, so the fuzz harness builds its trees with them too.
#pragma once

#include <cstdint>
#include <vector>

#include "std/base/cpointer.h"
#include "std/par/ztparams.h"
#include "std/par/ztparfactory.h"

inline ZTSTD::CPointer<ZTPAR::Params> NewParams() {
    ZTSTD::CPointer<ZTPAR::Params> p;
    ZTPAR_CreateParams(&p);
    return p;
}

template <class I, class D>
ZTSTD::CPointer<ZTPAR::Value> NewValue(D datum) {
    ZTSTD::CPointer<I> p;
    ZTPAR::CreateValue(datum, &p);
    return ZTSTD::CPointer<ZTPAR::Value>(p.Detach());
}

inline ZTSTD::CPointer<ZTPAR::Value> Int(int32_t n) { return NewValue<ZTPAR::IntValue>(n); }
inline ZTSTD::CPointer<ZTPAR::Value> Str(const wchar_t* szw) { return NewValue<ZTPAR::StringValue>(szw); }
inline ZTSTD::CPointer<ZTPAR::Value> Nested(ZTPAR::Params* p) { return NewValue<ZTPAR::ParamsValue>(p); }

inline ZTSTD::CPointer<ZTPAR::ValuesFactory> Factory() {
    ZTSTD::CPointer<ZTPAR::ValuesFactory> p;
    ZTPAR_GetValuesFactory(&p);
    return p;
}

// A copy of the bytes.
inline ZTSTD::CPointer<ZTPAR::Value> Binary(const std::vector<uint8_t>& bytes) {
    ZTSTD::CPointer<ZTPAR::BinaryValue> p;
    Factory()->CreateBinaryValue(&p);
    p->SetValue(static_cast<const void*>(bytes.data()), bytes.size());
    return ZTSTD::CPointer<ZTPAR::Value>(p.Detach());
}

// Empty holders are null elements.
inline ZTSTD::CPointer<ZTPAR::Value> Array(std::vector<ZTSTD::CPointer<ZTPAR::Value>> elements) {
    ZTSTD::CPointer<ZTPAR::ArrayValue> p;
    Factory()->CreateArrayValue(&p);
    p->SetSize(elements.size());
    for (size_t i = 0; i < elements.size(); ++i)
        p->SetAt(i, elements[i]);
    return ZTSTD::CPointer<ZTPAR::Value>(p.Detach());
}
