// Reading a container of 2,000 strings from its XML form, compact (the
// binary form in "binfmt") and node variant (one element per entry), against
// reading its binary form: the same container each time, the three readers
// taking turns in each round. Prints the best round of each and the ratios
// (goal: the compact variant at most 1.5 times the binary form's time).
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "std/base/cpointer.h"
#include "std/par/ztparfactory.h"
#include "std/par/ztparser.h"
#include "std/par/ztparstreams.h"

namespace {

using ZTSTD::CPointer;

constexpr int kStrings = 2000;
constexpr int kRounds = 9;
constexpr int kReadsPerRound = 20;
constexpr double kGoal = 1.5;

// Multiplying by 7919, which shares no factor with 100000, and taking the remainder keeps the
// 2,000 names distinct while they jump about instead of rising with i: 1 gives entry_7919, 13
// gives 102947 and so entry_2947. The largest product, 1999 * 7919, still fits an int.
std::wstring Name(int i) { return L"entry_" + std::to_wstring(i * 7919 % 100000); }
std::wstring Text(int i) { return L"a string value of moderate length, number " + std::to_wstring(i); }

CPointer<ZTPAR::Params> Tree() {
    CPointer<ZTPAR::Params> p;
    ZTPAR_CreateParams(&p);
    for (int i = 0; i < kStrings; ++i) {
        CPointer<ZTPAR::StringValue> pValue;
        ZTPAR::CreateValue(Text(i).c_str(), &pValue);
        p->AddValue(Name(i).c_str(), pValue);
    }
    return p;
}

// The flags alone choose the form: main passes ZTPAR_SF_BINARY for the binary document and 0 for
// the compact one, both from the same tree.
std::string Write(ZTPAR::Params* pParams, uint32_t dwFlags) {
    ZTPAR::CMemoryWriteStream stream;
    const ZTPAR::SerFormat format{12, 1, dwFlags};
    ZTPAR_SerializeToStream(&stream, &format, pParams, nullptr);
    // The string gets its full length first, because CopyTo writes into storage that must already
    // be there.
    std::string str(stream.GetLength(), '\0');
    stream.CopyTo(str.data(), stream.GetLength());
    return str;
}

std::string Utf8(const std::wstring& w) {
    std::string s;
    for (wchar_t c : w)
        s.push_back(static_cast<char>(c));  // the names and texts are ASCII
    return s;
}

// Put together by hand rather than through Write. Names and texts go in without escaping, so Name
// and Text must not produce characters such as < or &. The entries match those of Tree in content
// and order.
std::string NodeDocument() {
    std::string str =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
        " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:param=\"urn:ombrel:params\" xsi:type=\"param:params\">"
        "<node>";
    for (int i = 0; i < kStrings; ++i)
        str += "<item><name>" + Utf8(Name(i)) + "</name><value><data xsi:type=\"xsd:wstring\">" + Utf8(Text(i)) +
               "</data></value></item>";
    return str + "</node><checksum>0</checksum></root>";
}

// All three documents come through here with the same format and flags 0, so nothing in the call
// says which form str holds. The result of the call is not looked at; the entry count stands in
// for it, and no tree counts as 0, which TimeReads then reports.
size_t Read(const std::string& str) {
    ZTPAR::CMemoryReadStream stream(str.data(), static_cast<uint32_t>(str.size()));
    ZTPAR::SerFormat format{12, 1, 0};
    CPointer<ZTPAR::Params> p;
    ZTPAR_DeserializeFromStream(&stream, 0, &format, &p, nullptr, static_cast<uint32_t>(str.size()));
    return p ? p->GetSize() : 0;
}

double Seconds(LARGE_INTEGER a, LARGE_INTEGER b, LARGE_INTEGER f) {
    return static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(f.QuadPart);
}

// Gives the mean time of one read in seconds. The clock also covers setting up the stream and
// destroying p at the end of Read. A wrong count prints a line but neither stops the run nor
// changes the exit code.
double TimeReads(const std::string& str) {
    LARGE_INTEGER f, a, b;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&a);
    for (int i = 0; i < kReadsPerRound; ++i)
        if (Read(str) != kStrings)
            std::printf("a read lost entries\n");
    QueryPerformanceCounter(&b);
    return Seconds(a, b, f) / kReadsPerRound;
}

}  // namespace

int main() {
    ZTPAR_Initialize();
    int nExit = 0;
    {
        // The inner block ends the life of p before ZTPAR_Deinitialize runs.
        CPointer<ZTPAR::Params> p = Tree();
        const std::string strBinary = Write(p, ZTPAR_SF_BINARY);
        const std::string strCompact = Write(p, 0);
        const std::string strNode = NodeDocument();
        // Start values in seconds, far above a real read, so the first round replaces them.
        double dBinary = 1e9, dCompact = 1e9, dNode = 1e9;
        // Every other round in the reverse order, so that no reader always
        // runs first or right after another.
        const std::string* const apDocuments[] = {&strBinary, &strCompact, &strNode};
        // Runs parallel to apDocuments: one index picks a document and the place for its best
        // time, so both need the same order.
        double* const apBest[] = {&dBinary, &dCompact, &dNode};
        for (int r = 0; r < kRounds; ++r) {
            for (int n = 0; n < 3; ++n) {
                // Even rounds run 0, 1, 2 and odd rounds 2, 1, 0.
                const int i = r % 2 ? 2 - n : n;
                *apBest[i] = std::min(*apBest[i], TimeReads(*apDocuments[i]));
            }
        }
        const double dCompactRatio = dCompact / dBinary;
        std::printf("reading %d strings (best of %d rounds of %d reads)\n", kStrings, kRounds, kReadsPerRound);
        std::printf("  binary form   %8u bytes  %8.3f ms\n", static_cast<unsigned>(strBinary.size()), dBinary * 1e3);
        std::printf("  XML, compact  %8u bytes  %8.3f ms  %.2fx the binary form\n",
                    static_cast<unsigned>(strCompact.size()), dCompact * 1e3, dCompactRatio);
        std::printf("  XML, node     %8u bytes  %8.3f ms  %.2fx the binary form\n", static_cast<unsigned>(strNode.size()),
                    dNode * 1e3, dNode / dBinary);
        // Only the compact ratio decides the exit code; the node ratio is just printed. With best
        // times of 2 ms and 2.8 ms the ratio is 1.4 and the goal is met; exactly 1.5 also passes.
        if (dCompactRatio > kGoal) {
            std::printf("GOAL MISSED: the compact XML form takes %.2fx the binary form's time (goal %.1fx)\n",
                        dCompactRatio, kGoal);
            nExit = 1;
        } else {
            std::printf("goal met: compact XML at most %.1fx the binary form\n", kGoal);
        }
    }
    ZTPAR_Deinitialize();
    return nExit;
}
