// The string table of one read: equal texts share one string value.
#pragma once

#include <cstddef>
#include <string_view>
#include <unordered_map>

#include "std/base/cpointer.h"
#include "std/base/ztbase.h"
#include "std/par/ztparfactory.h"

namespace ZTPAR {

class PooledStrings : public ZTSTD::ZTBase {
public:
    // ppVal must be non-null and empty ("ZTSTD" 1187 "ppVal"); null text is "".
    virtual void GetStringValue(const wchar_t* szwText, Value** ppVal) = 0;
};

class PooledStringsImpl : public PooledStrings {
public:
    explicit PooledStringsImpl(ValuesFactory* pFactory) : m_pFactory(pFactory) { pFactory->AddRef(); }
    void GetStringValue(const wchar_t* szwText, Value** ppVal) override;

private:
    struct TextHash {
        size_t operator()(std::wstring_view text) const noexcept {
            size_t h = 0;
            for (const wchar_t u : text)
                h = h * 5 + static_cast<uint16_t>(u);
            return h;
        }
    };
    // The key is the text held by the value itself.
    std::unordered_map<std::wstring_view, ZTSTD::CPointer<StringValue>, TextHash> m_map;
    ZTSTD::CPointer<ValuesFactory> m_pFactory;
};

}  // namespace ZTPAR
