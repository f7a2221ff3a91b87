/*
 * Writes a parameter container to the trace as an indented tree, hiding values whose names are
 * listed as sensitive. The container is first wrapped in a value, so the root takes the same path
 * as everything below it: Walk prints one node and calls WriteParams or WriteArray, which call
 * Walk again for each child with a longer prefix. One dumper serves the whole dump and reuses its
 * scratch buffers, so it cannot be shared between threads.
 */
#include "std/par/ztparlog.h"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <cwchar>
#include <locale>
#include <sstream>
#include <string>
#include <unordered_set>

#include "std/base/cpointer.h"
#include "std/base/ztinitorder.h"
#include "std/conv/ztconv.h"
#include "std/err/errcatch.h"
#include "std/par/ztparfactory.h"
#include "std/par/ztgetparamsnames.h"
#include "std/par/ztparvalue.h"
#include "std/par/ztvaluevisit.h"
#include "std/trc/trace.h"
#include "std/trc/tracestream.h"
#include "std/trc/ztsensitivenames.h"

namespace {

// FNV-1a over the name's UTF-16 bytes, low byte first.
struct Fnv1aHash {
    // The arithmetic wraps at 32 bits, and an empty name yields the starting value 2166136261.
    size_t operator()(const std::wstring& wstr) const noexcept {
        uint32_t h = 2166136261u;
        for (wchar_t c : wstr) {
            const auto u = static_cast<uint16_t>(c);
            h = (h ^ (u & 0xFF)) * 16777619u;
            h = (h ^ (u >> 8)) * 16777619u;
        }
        return h;
    }
};

using NameSet = std::unordered_set<std::wstring, Fnv1aHash>;

// Filled before the program runs and never changed afterwards.
const NameSet g_sensitiveNames __attribute__((init_priority(ZTSTD_INIT_ORDER_SENSITIVE_NAMES))) = [] {
    const auto table = ZTSTDTRC::SensitiveNameTable();
    return NameSet(table.begin(), table.end());
}();

// Compares 16-bit code units without regard to locale, and a prefix sorts before the longer name.
// The sort and the binary search over the extra names must both use this order, or the search
// could miss a name.
bool OrdinalLess(const std::wstring& a, const std::wstring& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](wchar_t x, wchar_t y) {
        return static_cast<uint16_t>(x) < static_cast<uint16_t>(y);
    });
}

using TraceStream = ZTSTDTRC::basic_tracestream<ZTSTDTRC::DefTracer>;

// One dump: the stream, the caller's extra names (sorted) and the scratch
// texts reused for every value.
class ParamsDumper {
public:
    ParamsDumper(TraceStream& out, const std::vector<std::wstring>& vecExtra) : m_out(out), m_vecExtra(vecExtra) {
        std::sort(m_vecExtra.begin(), m_vecExtra.end(), OrdinalLess);
    }

    void Walk(const std::wstring& wstrPrefix, const wchar_t* szwName, ZTPAR::Value* pValue, bool bLast) {
        // Only the root has an empty prefix, so the blank start appears once per dump.
        if (wstrPrefix.empty())
            m_out << L'\n';
        m_out << wstrPrefix << L"+---" << szwName;
        if (!pValue) {
            m_out << L" = <null>\n";
            return;
        }
        // Tested before the value is visited, so a sensitive container or array is hidden with
        // everything in it. A null value has already been reported as null by then.
        if (IsSensitive(szwName)) {
            m_out << L" = <sensitive data>\n";
            return;
        }
        // Each level adds four characters. The bar continues the line down to the next sibling,
        // and after the last child there is none to reach, so blanks are used.
        const std::wstring wstrChild = wstrPrefix + (bLast ? L"    " : L"|   ");
        ZTPAR::VisitValue(pValue, ZTPAR::Overloaded{
            [&](ZTPAR::StringValue* p) { m_out << L" = (STRING_T)\"" << p->GetValue() << L"\"\n"; },
            [&](ZTPAR::BoolValue* p) { m_out << L" = (BOOL_T)" << (p->GetValue() ? L"true" : L"false") << L'\n'; },
            [&](ZTPAR::IntValue* p) { m_out << L" = (INT_T)" << p->GetValue() << L'\n'; },
            [&](ZTPAR::LongValue* p) { m_out << L" = (LONG_T)" << p->GetValue() << L'\n'; },
            [&](ZTPAR::DateTimeValue* p) { WriteTime(p->GetValue()); },
            [&](ZTPAR::DateValue* p) {
                m_out << L" = (DATE_T)" << ZTSTD_WideFromAnsi(p->GetValue()).Get() << L'\n';
            },
            [&](ZTPAR::BinaryValue* p) { WriteBinary(p); },
            [&](ZTPAR::FloatValue* p) { m_out << L" = (FLOAT_T)" << p->GetValue() << L'\n'; },
            [&](ZTPAR::DoubleValue* p) { m_out << L" = (DOUBLE_T)" << p->GetValue() << L'\n'; },
            [&](ZTPAR::ParamsValue* p) { WriteParams(wstrChild, p->GetValue()); },
            [&](ZTPAR::ArrayValue* p) { WriteArray(wstrChild, p); },
            [&](ZTPAR::Value*) { m_out << L'\n'; },
        });
    }

private:
    // Names must match in full, including case. The fixed set is tried first, then the caller's
    // sorted list.
    bool IsSensitive(const wchar_t* szwName) const {
        const std::wstring wstrName(szwName);
        if (g_sensitiveNames.count(wstrName))
            return true;
        return std::binary_search(m_vecExtra.begin(), m_vecExtra.end(), wstrName, OrdinalLess);
    }

    void WriteTime(int32_t nTime) {
        m_out << L" = (DATE_TIME_T)";
        const __time64_t t = nTime;
        // -1 stands for no time and is never converted. A time the library refuses also gives a
        // null pointer, and the number printed in brackets tells the two cases apart.
        const struct tm* pLocal = nTime == -1 ? nullptr : _localtime64(&t);
        if (!pLocal) {
            m_out << L"<null> (" << nTime << L")\n";
            return;
        }
        m_szwTime[0] = 0;
        wcsftime(m_szwTime, sizeof(m_szwTime) / sizeof(m_szwTime[0]) - 1, L"%d-%m-%Y %H:%M:%S", pLocal);
        m_out << m_szwTime << L'\n';
    }

    void WriteBinary(ZTPAR::BinaryValue* pBinary) {
        static constexpr size_t kShownBytes = 128;
        static constexpr wchar_t kDigits[] = L"0123456789ABCDEF";
        const size_t nSize = pBinary->GetSize();
        const auto* pBytes = static_cast<const uint8_t*>(pBinary->GetValue());
        // A null data pointer shows no digits, though the stored size is still printed. With 200
        // bytes, the first 128 appear as 256 digits followed by dots.
        const size_t nShown = pBytes ? std::min(nSize, kShownBytes) : 0;
        m_wstrHex.clear();
        for (size_t i = 0; i < nShown; ++i) {
            // High half first, so the byte 0x3A becomes "3A".
            m_wstrHex.push_back(kDigits[pBytes[i] >> 4]);
            m_wstrHex.push_back(kDigits[pBytes[i] & 0xF]);
        }
        m_out << L" = BINARY_T (size = " << nSize << L"): " << m_wstrHex << (nSize > kShownBytes ? L"..." : L"")
              << L'\n';
    }

    void WriteParams(const std::wstring& wstrChild, ZTPAR::Params* pParams) {
        // This is a value that exists but holds no container, unlike the missing value handled in
        // Walk.
        if (!pParams) {
            m_out << L" (PARAMS_T) <null> \n";
            return;
        }
        m_out << L" (PARAMS_T)\n";
        std::vector<const wchar_t*> vecNames;
        ZTPAR::GetParamsNames(pParams, vecNames);
        for (size_t i = 0; i < vecNames.size(); ++i) {
            // A fresh holder for each turn, so a child's reference is dropped as soon as its
            // subtree has been printed.
            ZTSTD::CPointer<ZTPAR::Value> pChild;
            pParams->GetValue(vecNames[i], &pChild);
            Walk(wstrChild, vecNames[i], pChild, i + 1 == vecNames.size());
        }
    }

    void WriteArray(const std::wstring& wstrChild, ZTPAR::ArrayValue* pArray) {
        m_out << L" (ARRAY_T)\n";
        const size_t nSize = pArray->GetSize();
        std::wostringstream index;
        // A new stream takes the global locale, which might group digits; this keeps index 1000
        // from being printed as "1,000".
        index.imbue(std::locale::classic());
        for (size_t i = 0; i < nSize; ++i) {
            index.str(std::wstring());
            index << i;
            // Elements have no names of their own, so the index serves as one and goes through the
            // same sensitivity test.
            Walk(wstrChild, index.str().c_str(), pArray->GetAt(i), i + 1 == nSize);
        }
    }

    TraceStream& m_out;
    std::vector<std::wstring> m_vecExtra;
    std::wstring m_wstrHex;
    wchar_t m_szwTime[256];
};

}  // namespace

void ZTPARLOG_LogParams3(ZTPAR::Params* pParams, const std::vector<std::wstring>& vecExtraSensitive) {
    // Checked first, so a dump that nobody will see costs neither the copy and sort of the names
    // nor the walk.
    if (!ZTSTDTRC::IsTraceOn(3, L"ZTPAR"))
        return;
    try {
        TraceStream out(3, L"ZTPAR");
        ParamsDumper dumper(out, vecExtraSensitive);
        ZTSTD::CPointer<ZTPAR::ParamsValue> pRoot;
        ZTPAR::CreateValue(pParams, &pRoot);
        dumper.Walk(std::wstring(), L"", pRoot, true);
    }
    ZTSTD_CATCH_TRACE_TWICE(3, L"ZTPAR", "ZTPARLOG_LogParams3")
}

namespace ZTPAR {

void LogParams(Params* pParams) {
    ZTPARLOG_LogParams3(pParams, {});
}

}  // namespace ZTPAR
