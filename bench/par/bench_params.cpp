// The parameter container against a std::map tree doing the same work: build
// 100,000 leaves of mixed kinds three containers deep, look every name up,
// enumerate everything, clone the whole tree. Prints times and ratios.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "std/base/cpointer.h"
#include "std/err/error.h"
#include "std/par/ztparams.h"
#include "std/par/ztparfactory.h"

namespace {

using ZTSTD::CPointer;

constexpr int c_nGroups = 20;
constexpr int c_nSections = 50;
constexpr int c_nLeaves = 100;  // 20 x 50 x 100 = 100,000 leaves
constexpr int c_nRounds = 5;

struct Names {
    std::vector<std::wstring> groups, sections, leaves;
};

Names MakeNames() {
    Names names;
    wchar_t szw[32];
    for (int i = 0; i < c_nGroups; ++i) {
        swprintf(szw, 32, L"group_%02d", i);
        names.groups.push_back(szw);
    }
    for (int i = 0; i < c_nSections; ++i) {
        swprintf(szw, 32, L"Section%02d", i);
        names.sections.push_back(szw);
    }
    for (int i = 0; i < c_nLeaves; ++i) {
        swprintf(szw, 32, L"value.%03d.name", (i * 37) % c_nLeaves);
        names.leaves.push_back(szw);
    }
    return names;
}

// ---- the std::map tree ----

struct StdTree;
struct Box {
    std::unique_ptr<StdTree> p;
    Box() = default;
    explicit Box(std::unique_ptr<StdTree> q) : p(std::move(q)) {}
    Box(const Box& other);
    Box(Box&&) noexcept = default;
    Box& operator=(Box&&) noexcept = default;
};
using StdValue =
    std::variant<std::wstring, bool, int32_t, int64_t, double, std::string, std::vector<uint8_t>, Box>;
struct StdTree {
    std::map<std::wstring, StdValue> entries;
};
Box::Box(const Box& other) : p(other.p ? std::make_unique<StdTree>(*other.p) : nullptr) {}

StdValue StdLeaf(int i) {
    switch (i % 7) {
        case 0: return std::wstring(L"text of a string value ") + std::to_wstring(i);
        case 1: return (i & 8) != 0;
        case 2: return static_cast<int32_t>(i);
        case 3: return static_cast<int64_t>(i) << 20;
        case 4: return i * 0.5;
        case 5: return std::string("2024-05-17");
        default: return std::vector<uint8_t>(16, static_cast<uint8_t>(i));
    }
}

std::unique_ptr<StdTree> StdBuild(const Names& names) {
    auto pRoot = std::make_unique<StdTree>();
    int n = 0;
    for (const auto& g : names.groups) {
        auto pGroup = std::make_unique<StdTree>();
        for (const auto& s : names.sections) {
            auto pSection = std::make_unique<StdTree>();
            for (const auto& l : names.leaves)
                pSection->entries.emplace(l, StdLeaf(n++));
            pGroup->entries.emplace(s, Box(std::move(pSection)));
        }
        pRoot->entries.emplace(g, Box(std::move(pGroup)));
    }
    return pRoot;
}

size_t StdLookUp(const StdTree& root, const Names& names) {
    size_t nFound = 0;
    for (const auto& g : names.groups) {
        const StdTree& group = *std::get<Box>(root.entries.find(g)->second).p;
        for (const auto& s : names.sections) {
            const StdTree& section = *std::get<Box>(group.entries.find(s)->second).p;
            for (const auto& l : names.leaves)
                nFound += section.entries.find(l) != section.entries.end();
        }
    }
    return nFound;
}

size_t StdEnumerate(const StdTree& tree) {
    size_t n = 0;
    for (const auto& entry : tree.entries) {
        ++n;
        if (const Box* pBox = std::get_if<Box>(&entry.second))
            n += StdEnumerate(*pBox->p);
    }
    return n;
}

// ---- the parameter container ----

CPointer<ZTPAR::Value> ParLeaf(ZTPAR::ValuesFactory* pFactory, int i, const std::wstring& wstrText) {
    CPointer<ZTPAR::Value> pValue;
    switch (i % 7) {
        case 0: { CPointer<ZTPAR::StringValue> p; ZTPAR::CreateValue(wstrText.c_str(), &p); pValue.Attach(p.Detach()); break; }
        case 1: { CPointer<ZTPAR::BoolValue> p; ZTPAR::CreateValue((i & 8) != 0, &p); pValue.Attach(p.Detach()); break; }
        case 2: { CPointer<ZTPAR::IntValue> p; ZTPAR::CreateValue(static_cast<int32_t>(i), &p); pValue.Attach(p.Detach()); break; }
        case 3: { CPointer<ZTPAR::LongValue> p; ZTPAR::CreateValue(static_cast<int64_t>(i) << 20, &p); pValue.Attach(p.Detach()); break; }
        case 4: { CPointer<ZTPAR::DoubleValue> p; ZTPAR::CreateValue(i * 0.5, &p); pValue.Attach(p.Detach()); break; }
        case 5: { CPointer<ZTPAR::DateValue> p; ZTPAR::CreateValue("2024-05-17", &p); pValue.Attach(p.Detach()); break; }
        default: {
            CPointer<ZTPAR::BinaryValue> p;
            pFactory->CreateBinaryValue(&p);
            const std::vector<uint8_t> bytes(16, static_cast<uint8_t>(i));
            p->SetValue(static_cast<const void*>(bytes.data()), bytes.size());
            pValue.Attach(p.Detach());
        }
    }
    return pValue;
}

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
            for (const auto& l : names.leaves) {
                const std::wstring wstrText = std::wstring(L"text of a string value ") + std::to_wstring(n);
                pSection->GetValue()->AddValue(l.c_str(), ParLeaf(pFactory, n++, wstrText));
            }
            pGroup->GetValue()->AddValue(s.c_str(), pSection);
        }
        pRoot->AddValue(g.c_str(), pGroup);
    }
    return pRoot;
}

ZTPAR::Params* ParInner(ZTPAR::Params* p, const std::wstring& wstrName) {
    CPointer<ZTPAR::Value> pValue;
    p->GetValue(wstrName.c_str(), &pValue);
    return static_cast<ZTPAR::ParamsValue*>(pValue.Get())->GetValue();  // still held by the tree
}

size_t ParLookUp(ZTPAR::Params* pRoot, const Names& names) {
    size_t nFound = 0;
    for (const auto& g : names.groups) {
        ZTPAR::Params* pGroup = ParInner(pRoot, g);
        for (const auto& s : names.sections) {
            ZTPAR::Params* pSection = ParInner(pGroup, s);
            for (const auto& l : names.leaves) {
                CPointer<ZTPAR::Value> pValue;
                nFound += pSection->GetValueNoThrow(l.c_str(), &pValue);
            }
        }
    }
    return nFound;
}

class Counter : public ZTPAR::EnumValuesCallback {
public:
    long AddRef() override { return 1; }
    long Release() override { return 1; }
    bool QueryInterface(const char*, void**) override { return false; }
    bool OnValue(const wchar_t*, ZTPAR::Value* pValue) override {
        ++m_n;
        if (pValue->GetType() == ZTPAR::PARAMS_T)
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

size_t ParEnumerate(ZTPAR::Params* p) {
    Counter counter;
    counter.Walk(p);
    return counter.m_n;
}

// ---- timing ----

double NowMs() {
    static LARGE_INTEGER freq = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return 1000.0 * static_cast<double>(t.QuadPart) / static_cast<double>(freq.QuadPart);
}

// The best of the rounds.
double Best(const std::function<void()>& work) {
    double dBest = 1e300;
    for (int i = 0; i < c_nRounds; ++i) {
        const double dStart = NowMs();
        work();
        const double d = NowMs() - dStart;
        if (d < dBest)
            dBest = d;
    }
    return dBest;
}

void Report(const char* szWhat, double dPar, double dStd) {
    std::printf("%-28s ZTPAR %9.2f ms   std::map %9.2f ms   ratio %6.2f\n", szWhat, dPar, dStd, dPar / dStd);
}

int Run() {
    const Names names = MakeNames();
    const size_t nLeaves = static_cast<size_t>(c_nGroups) * c_nSections * c_nLeaves;
    const size_t nEntries = nLeaves + c_nGroups + static_cast<size_t>(c_nGroups) * c_nSections;

    CPointer<ZTPAR::Params> pPar;
    std::unique_ptr<StdTree> pStd;
    const double dBuildPar = Best([&] { pPar.Release(); pPar = ParBuild(names); });
    const double dBuildStd = Best([&] { pStd.reset(); pStd = StdBuild(names); });

    size_t nParFound = 0, nStdFound = 0;
    const double dLookPar = Best([&] { nParFound = ParLookUp(pPar, names); });
    const double dLookStd = Best([&] { nStdFound = StdLookUp(*pStd, names); });

    size_t nParSeen = 0, nStdSeen = 0;
    const double dEnumPar = Best([&] { nParSeen = ParEnumerate(pPar); });
    const double dEnumStd = Best([&] { nStdSeen = StdEnumerate(*pStd); });

    CPointer<ZTPAR::Params> pParClone;
    std::unique_ptr<StdTree> pStdClone;
    const double dClonePar = Best([&] { pParClone.Release(); pPar->Clone(&pParClone); });
    const double dCloneStd = Best([&] { pStdClone = std::make_unique<StdTree>(*pStd); });
    const bool bCloneEqual = pParClone->Compare(pPar) == 0;

    if (nParFound != nLeaves || nStdFound != nLeaves || nParSeen != nEntries || nStdSeen != nEntries ||
        !bCloneEqual) {
        std::printf("mismatch: found %u/%u, seen %u/%u of %u, clone equal %d\n", unsigned(nParFound),
                    unsigned(nStdFound), unsigned(nParSeen), unsigned(nStdSeen), unsigned(nEntries), bCloneEqual);
        return 3;
    }

    std::printf("%u leaves (7 kinds) in %u containers, 3 deep; best of %d rounds\n", unsigned(nLeaves),
                unsigned(nEntries - nLeaves + 1), c_nRounds);
    Report("build", dBuildPar, dBuildStd);
    Report("look up every name", dLookPar, dLookStd);
    Report("enumerate", dEnumPar, dEnumStd);
    Report("clone", dClonePar, dCloneStd);
    CPointer<ZTPAR::Params> pDup;
    const double dDup = Best([&] { pDup.Release(); pPar->Duplicate(&pDup); });
    std::printf("%-28s ZTPAR %9.2f ms\n", "duplicate (no std peer)", dDup);
    return 0;
}

}  // namespace

int main() {
    ZTPAR_Initialize();
    int nResult = 0;
    try {
        nResult = Run();
    } catch (ZTERR::Error* pError) {
        std::printf("error %ls %d: %ls\n", pError->GetModule(), pError->GetId(), pError->GetMsg());
        pError->Release();
        nResult = 2;
    }
    ZTPAR_Deinitialize();
    return nResult;
}
