/*
 * Gathers a container's value names by asking it for its enumeration interface and running a
 * stack-held callback that appends each name to the caller's vector.
 */
#include "std/par/ztgetparamsnames.h"

#include "std/base/cpointer.h"
#include "std/base/fatal.h"
#include "std/base/ztbase.h"

namespace ZTPAR {

namespace {

// Lives on the caller's stack for one enumeration, uncounted.
class GetParamsNamesImpl : public EnumValuesCallback {
public:
    explicit GetParamsNamesImpl(std::vector<const wchar_t*>& vecNames) : m_vecNames(vecNames) {}

    bool QueryInterface(const char* szInterface, void** ppObject) override {
        return ZTSTD::QueryInterfaceTable(szInterface, ppObject, this, {{"ZTPAR::EnumValuesCallback", this}});
    }
    bool OnValue(const wchar_t* szwName, Value* /*pValue*/) override {
        m_vecNames.push_back(szwName);
        return true;
    }

private:
    std::vector<const wchar_t*>& m_vecNames;
};

}  // namespace

void GetParamsNames(Params* pParams, std::vector<const wchar_t*>& vecNames) {
    vecNames.clear();
    if (!pParams)
        return;
    ZTSTD::CPointer<EnumValues> pEnumValues;
    pParams->QueryInterface("ZTPAR::EnumValues", reinterpret_cast<void**>(&pEnumValues));
    if (!pEnumValues)
        ZTSTD_THROW_ASSERTION("pEnumValues");
    // The size and the enumeration are two separate calls, so the size serves only to reserve
    // room; push_back keeps the result right even if the container's size changed in between.
    vecNames.reserve(pParams->GetSize());
    ZTSTD::StackRcClassImpl<GetParamsNamesImpl> callback(vecNames);
    pEnumValues->Enumerate(&callback);
}

}  // namespace ZTPAR
