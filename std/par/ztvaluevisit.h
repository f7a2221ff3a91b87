// The one place that knows which value class each type code stands for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <utility>

#include "std/par/ztparams.h"
#include "std/par/ztparvalue.h"

namespace ZTPAR {

// The value classes in the order of their type codes; EMPTY_T has no class
// of its own.
using ValueClasses = std::tuple<Value, StringValue, BoolValue, IntValue, LongValue, DateTimeValue, DateValue,
                                BinaryValue, FloatValue, DoubleValue, ParamsValue, ArrayValue>;
static_assert(std::tuple_size_v<ValueClasses> == ARRAY_T + 1);

// Calls fn with the value as the class of its type code; EMPTY_T and codes
// no class has reach fn as a plain Value.
template <class F>
void VisitValue(Value* pValue, F&& fn) {
    const int32_t nType = pValue->GetType();
    const bool bKnown = [&]<size_t... I>(std::index_sequence<I...>) {
        return ((nType == static_cast<int32_t>(I) &&
                 (fn(static_cast<std::tuple_element_t<I, ValueClasses>*>(pValue)), true)) ||
                ...);
    }(std::make_index_sequence<std::tuple_size_v<ValueClasses>>{});
    if (!bKnown)
        fn(pValue);
}

// The handlers of one visit, chosen by overload: an exact class before a
// generic handler.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace ZTPAR
