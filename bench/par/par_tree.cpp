/*
 * Builds, looks up and enumerates the benchmark tree through the container's interfaces. ParBuild
 * fills each section from the shared leaf data, puts sections into groups and groups into the
 * root; ParLookUp and ParEnumerate then walk the finished tree and return a tally. The tallies
 * must equal those of the std::map side, so kinds are turned into that side's variant indexes
 * before they are added. The leaf numbering and order of names must also match those in StdBuild.
 */
#include "par_tree.h"

#include <cstdint>

#include "std/par/ztparfactory.h"

namespace ParBench {

using ZTSTD::CPointer;

namespace {

// The std::map side's variant index of each type code.
size_t KindIndex(int32_t nType) {
    // The result has to equal StdValue's index for the same datum, or the tallies part although
    // the trees agree. A change to the order of the variant's alternatives needs a matching change
    // here.
    static const uint8_t kIndex[] = {0, 0, 1, 2, 3, 2, 5, 6, 4, 4, 7, 0};
    // The cast to unsigned and the remainder keep the index within the 12 entries even for a
    // negative or larger type code.
    return kIndex[static_cast<uint32_t>(nType) % sizeof(kIndex)];
}

template <class I, class D>
CPointer<ZTPAR::Value> Made(D datum) {
    CPointer<I> p;
    ZTPAR::CreateValue(datum, &p);
    return CPointer<ZTPAR::Value>(p.Detach());
}

CPointer<ZTPAR::Value> ParLeaf(ZTPAR::ValuesFactory* pFactory, int i) {
    LeafData data;
    FillLeaf(i, data);
    switch (KindOf(i)) {
        case String: return Made<ZTPAR::StringValue>(static_cast<const wchar_t*>(data.szwText));
        // Bool leaves are those with i % 7 == 1: leaf 1 gives false, leaf 8 true.
        case Bool: return Made<ZTPAR::BoolValue>((i & 8) != 0);
        case Int: return Made<ZTPAR::IntValue>(static_cast<int32_t>(i));
        // Widened before the shift, since the result outgrows 32 bits: leaf 99,998 gives
        // 104,855,502,848.
        case Long: return Made<ZTPAR::LongValue>(static_cast<int64_t>(i) << 20);
        case Double: return Made<ZTPAR::DoubleValue>(i * 0.5);
        case Date: return Made<ZTPAR::DateValue>(kDate);
        default: {
            CPointer<ZTPAR::BinaryValue> p;
            pFactory->CreateBinaryValue(&p);
            p->SetValue(static_cast<const void*>(data.bytes), sizeof(data.bytes));
            return CPointer<ZTPAR::Value>(p.Detach());
        }
    }
}

// The nested container of a PARAMS_T entry; still held by the tree.
ZTPAR::Params* Inner(ZTPAR::Params* p, const std::wstring& wstrName) {
    CPointer<ZTPAR::Value> pValue;
    p->GetValue(wstrName.c_str(), &pValue);
    return static_cast<ZTPAR::ParamsValue*>(pValue.Get())->GetValue();
}

// Lives on the stack of ParEnumerate, so AddRef and Release count nothing and must not delete it.
// One instance serves all levels: OnValue calls Walk for a nested container, which enumerates with
// the same callback and adds to the same m_n.
class Walker : public ZTPAR::EnumValuesCallback {
public:
    long AddRef() override { return 1; }
    long Release() override { return 1; }
    bool QueryInterface(const char*, void**) override { return false; }
    bool OnValue(const wchar_t*, ZTPAR::Value* pValue) override {
        const int32_t nType = pValue->GetType();
        // One for the entry plus its kind: a string leaf adds 1, a nested container 8.
        m_n += 1 + KindIndex(nType);
        if (nType == ZTPAR::PARAMS_T)
            Walk(static_cast<ZTPAR::ParamsValue*>(pValue)->GetValue());
        return true;
    }
    void Walk(ZTPAR::Params* p) {
        CPointer<ZTPAR::EnumValues> pEnum;
        p->QueryInterface("ZTPAR::EnumValues", reinterpret_cast<void**>(&pEnum));
        pEnum->Enumerate(this);
    }
    size_t m_n = 0;
};

}  // namespace

CPointer<ZTPAR::Params> ParBuild(const Names& names) {
    CPointer<ZTPAR::ValuesFactory> pFactory;
    ZTPAR_GetValuesFactory(&pFactory);
    CPointer<ZTPAR::Params> pRoot;
    ZTPAR_CreateParams(&pRoot);
    int n = 0;
    for (const auto& g : names.groups) {
        CPointer<ZTPAR::ParamsValue> pGroup;
        pFactory->CreateParamsValue(&pGroup);
        for (const auto& s : names.sections) {
            CPointer<ZTPAR::ParamsValue> pSection;
            pFactory->CreateParamsValue(&pSection);
            // Borrowed from pSection, so it may be used only while that pointer lives. The section
            // is filled before it joins its group.
            ZTPAR::Params* pEntries = pSection->GetValue();
            for (const auto& l : names.leaves)
                pEntries->AddValue(l.c_str(), ParLeaf(pFactory, n++));
            pGroup->GetValue()->AddValue(s.c_str(), pSection);
        }
        pRoot->AddValue(g.c_str(), pGroup);
    }
    return pRoot;
}

size_t ParLookUp(ZTPAR::Params* pRoot, const Names& names, int nFirstGroup) {
    size_t nSum = 0;
    for (size_t ig = 0; ig < names.groups.size(); ++ig) {
        // Wraps round the end: from group 15 the walk takes 15 to 19, then 0 to 14. nFirstGroup
        // must not be negative.
        const auto& g = names.groups[(ig + nFirstGroup) % names.groups.size()];
        ZTPAR::Params* pGroup = Inner(pRoot, g);
        nSum += 7;
        for (const auto& s : names.sections) {
            ZTPAR::Params* pSection = Inner(pGroup, s);
            nSum += 7;
            for (const auto& l : names.leaves) {
                CPointer<ZTPAR::Value> pValue;
                // A name that is not found adds nothing, which would show up as a mismatch only if
                // the other side did find it with a kind above 0.
                if (pSection->GetValueNoThrow(l.c_str(), &pValue))
                    nSum += KindIndex(pValue->GetType());
            }
        }
    }
    return nSum;
}

size_t ParEnumerate(ZTPAR::Params* pRoot) {
    Walker walker;
    walker.Walk(pRoot);
    return walker.m_n;
}

}  // namespace ParBench
