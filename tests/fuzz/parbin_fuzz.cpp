// Fuzz harness of the container's stored forms, binary and XML.
//
//   parbin_fuzz [count] [seed]
//
// Mutates trees of every value kind in both forms, plain and compressed,
// hand-written XML documents of the node variant, deep nesting and huge
// base64, and reads each input from memory. An input must give either a container that writes, reads
// back and writes again to the same bytes, or a framework error. Any other
// exception or a mismatch fails the run (exit code 1) and saves the input as
// parbin_fuzz_fail_<seed>_<n>.bin; a crash or a fatal stop ends the process,
// and the input it died on stays in parbin_fuzz_last.bin (a mapped file, so it
// survives the process). The seed is printed first.
#include <windows.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "std/base/cpointer.h"
#include "std/base/ztunique.h"
#include "std/err/error.h"
#include "std/par/ztparfactory.h"
#include "std/par/ztparser.h"
#include "std/par/ztparstreams.h"
#include "support/zlib_prefixed.h"
#include "unit/par/par_values.h"
#include "support/soap_heap.h"
#include "std/par/gsoap/ztsoaphooks.h"

namespace {

using Bytes = std::vector<uint8_t>;
using ZTSTD::CPointer;
using ZTPAR::Params;
using ZTPAR::Value;

// Mutate cuts inputs to this size, and LastInput sizes its mapping by it, so Set can copy an input
// without checking its length.
constexpr size_t kMaxInput = 1 << 20;

// ---- seeds ---------------------------------------------------------------

Bytes Counting(size_t n) {
    // 13 is odd, so the low byte runs through all 256 values before it repeats: element 19 is 247
    // and element 20 is 260 - 256 = 4.
    Bytes bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<uint8_t>(i * 13);
    return bytes;
}

// Beside ordinary values this covers the empty forms: a null string, binary data of no bytes, a
// null nested container and null array slots. Each level of nDepth wraps one more copy under "p",
// so a depth of 2 gives three containers inside each other.
CPointer<Params> EveryKind(int nDepth) {
    CPointer<Params> p = NewParams();
    p->AddValue(L"s", Str(L"text"));
    p->AddValue(L"s0", Str(nullptr));
    p->AddValue(L"b", NewValue<ZTPAR::BoolValue>(true));
    p->AddValue(L"i", Int(-7));
    p->AddValue(L"l", NewValue<ZTPAR::LongValue>(int64_t{1} << 40));
    p->AddValue(L"t", NewValue<ZTPAR::DateTimeValue>(int64_t{-1}));
    p->AddValue(L"d", NewValue<ZTPAR::DateValue>("2024-05-06"));
    p->AddValue(L"x0", Binary(Counting(0)));
    p->AddValue(L"x", Binary(Counting(40)));
    p->AddValue(L"f", NewValue<ZTPAR::FloatValue>(0.5f));
    p->AddValue(L"g", NewValue<ZTPAR::DoubleValue>(3.25));
    p->AddValue(L"pn", Nested(nullptr));
    p->AddValue(L"a", Array({CPointer<Value>(), Int(1), CPointer<Value>(), Str(L"in array")}));
    if (nDepth > 0) {
        p->AddValue(L"p", Nested(EveryKind(nDepth - 1)));
        // An array within an array and an empty container within an array, which the entries above
        // do not cover.
        p->AddValue(L"aa", Array({Array({Int(2)}), Nested(NewParams())}));
    }
    return p;
}

// dwFlags chooses the form: ZTPAR_SF_BINARY for binary, 0 for XML. pParams may be null, and the
// seeds include that case in both forms. Run uses this function too, so a change here alters the
// round-trip check as well as the seeds.
Bytes Write(Params* pParams, uint32_t dwFlags) {
    ZTPAR::CMemoryWriteStream stream;
    const ZTPAR::SerFormat format{12, 1, dwFlags};
    ZTPAR_SerializeToStream(&stream, &format, pParams, nullptr);
    Bytes bytes(stream.GetLength());
    stream.CopyTo(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return bytes;
}

// The seeds are compressed at levels 1 and 9, while Mutate draws a level from 0 to 9. Level 0
// stores the data without shrinking it, so damaged bytes stay visible in the result.
Bytes Deflate(const Bytes& plain, int nLevel) {
    return test_support::DeflateZlibPrefixed(plain, nLevel, 8);
}

// Declares the xsi, xsd and param prefixes that the pieces from Entry and NestedData use, so those
// are well-formed only when placed inside this root.
std::string XmlDocument(const std::string& strInside) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root"
           " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
           " xmlns:param=\"urn:ombrel:params\" xsi:type=\"param:params\">" +
           strInside + "</root>";
}

// strText goes in unescaped. That lets a caller pass whole elements as the content of a nested
// container, but plain text must come with its special characters already escaped.
std::string Entry(const std::string& strName, const std::string& strType, const std::string& strText) {
    return "<item><name>" + strName + "</name><value><data xsi:type=\"" + strType + "\">" + strText +
           "</data></value></item>";
}

// Both loops run nLevels times, so the elements balance. With 2 levels there are three nodes, the
// innermost holding only the leaf; with 0 just the leaf's node remains.
std::string NestedData(int nLevels) {
    std::string str;
    for (int i = 0; i < nLevels; ++i)
        str += "<node><item><name>n</name><value><data xsi:type=\"param:params\">";
    str += "<node>" + Entry("leaf", "xsd:int", "1") + "</node>";
    for (int i = 0; i < nLevels; ++i)
        str += "</data></value></item></node>";
    return str;
}

std::vector<std::string> NodeDocuments() {
    // One entry for each type name, then an array with an empty second item and an entry whose
    // value is empty. The long, 5000000000, does not fit 32 bits, and the string contains an
    // entity and a character reference that the reader has to resolve.
    const std::string strEntries =
        Entry("b", "xsd:boolean", "true") + Entry("i", "xsd:int", "-42") + Entry("l", "xsd:long", "5000000000") +
        Entry("f", "xsd:float", "1.5") + Entry("g", "xsd:double", "2.25e10") + Entry("s", "xsd:wstring", "t&amp;&#x263A;") +
        Entry("d", "xsd:date", "2010-03-05") + Entry("t", "xsd:dateTime", "2010-03-05T10:20:30Z") +
        Entry("x", "xsd:base64Binary", "YWJj") + Entry("p", "param:params", "<node>" + Entry("in", "xsd:int", "1") + "</node>") +
        "<item><name>a</name><value><data xsi:type=\"param:arrayvalue\"><item><data xsi:type=\"xsd:int\">1</data>"
        "</item><item/></data></value></item><item><name>n</name><value/></item>";
    // 300000 is a multiple of 4, so this is complete base64 without padding and decodes to 225000
    // bytes. It also stays well below kMaxInput, so the unchanged document is not cut.
    std::string strHuge(300000, 'A');
    return {
        XmlDocument("<node>" + strEntries + "</node><checksum>0</checksum><binfmt></binfmt>"),
        XmlDocument("<node>" + strEntries + "</node><checksum>12345</checksum>"),
        XmlDocument(NestedData(100) + "<checksum>0</checksum>"),
        XmlDocument(NestedData(200) + "<checksum>0</checksum>"),
        XmlDocument("<node>" + Entry("big", "xsd:base64Binary", strHuge) + "</node><checksum>0</checksum>"),
        XmlDocument("<checksum>0</checksum><binfmt>" + strHuge + "</binfmt>"),
    };
}

// Gives 16 seeds: six binary, four in compact XML and six node documents. A null container and an
// empty one are separate seeds. Mutate picks by index, so adding or reordering seeds changes the
// inputs that a given seed number produces.
std::vector<Bytes> PlainSeeds() {
    std::vector<Bytes> seeds;
    seeds.push_back(Write(nullptr, ZTPAR_SF_BINARY));
    seeds.push_back(Write(NewParams(), ZTPAR_SF_BINARY));
    // The container EveryKind returns is a temporary that lasts until the end of the statement, so
    // the pointer Write receives stays valid during the call.
    for (int nDepth = 0; nDepth < 3; ++nDepth)
        seeds.push_back(Write(EveryKind(nDepth), ZTPAR_SF_BINARY));
    // Many entries on one level, as a counterpart to the deep seeds.
    CPointer<Params> pWide = NewParams();
    for (int i = 0; i < 200; ++i)
        pWide->AddValue((L"key" + std::to_wstring(i)).c_str(), Int(i));
    seeds.push_back(Write(pWide, ZTPAR_SF_BINARY));
    // The XML form: the compact variant the writer makes ...
    seeds.push_back(Write(nullptr, 0));
    for (int nDepth = 0; nDepth < 3; ++nDepth)
        seeds.push_back(Write(EveryKind(nDepth), 0));
    // ... and the node variant, one entry of each type.
    for (const std::string& strDocument : NodeDocuments())
        seeds.push_back(Bytes(strDocument.begin(), strDocument.end()));
    return seeds;
}

// ---- mutations -----------------------------------------------------------

class Mutator {
public:
    // The generator is the only source of chance after start-up, so one seed repeats a run.
    // Adding, removing or reordering a draw shifts every later input of that seed.
    explicit Mutator(uint32_t nSeed) : m_rng(nSeed) {}

    // Gives 0 to n - 1, and 0 when n is 0, where n - 1 would wrap to the largest size_t. Callers
    // pass size + 1 when the position behind the last byte is a valid choice too.
    size_t Below(size_t n) { return n ? std::uniform_int_distribution<size_t>(0, n - 1)(m_rng) : 0; }

    Bytes Mutate(const std::vector<Bytes>& plain, const std::vector<Bytes>& compressed) {
        // A quarter of the inputs start from a compressed seed, where damage falls on the
        // compressed stream itself. Of the others one in five is compressed after mutation, 15% of
        // all, so that the damage gets through decompression to the parser.
        const bool bCompressedSeed = Below(4) == 0;
        Bytes input = bCompressedSeed ? compressed[Below(compressed.size())] : plain[Below(plain.size())];
        const size_t nSteps = 1 + Below(4);
        for (size_t i = 0; i < nSteps; ++i)
            Step(input, plain);
        // Mutated plain forms also arrive compressed.
        if (!bCompressedSeed && Below(5) == 0)
            input = Deflate(input, static_cast<int>(Below(10)));
        // This comes last because insertion, splicing and compression can all make the input
        // longer.
        if (input.size() > kMaxInput)
            input.resize(kMaxInput);
        return input;
    }

private:
    void Step(Bytes& b, const std::vector<Bytes>& others) {
        // The draw gives 0 to 6; 5 has no case of its own and lands in default.
        switch (Below(7)) {
        case 6: {  // a piece of markup where it does not belong
            static const char* const pieces[] = {"<node>", "</node>", "<item>", "</item>", "<value/>",
                                                 "<data xsi:type=\"param:params\">", "<data xsi:type=\"xsd:short\">",
                                                 "</data>", "<name>", "&#x0;", "&lt;", "<![CDATA[x]]>", "<!DOCTYPE r>",
                                                 "<checksum>-1</checksum>", "<binfmt>", "xsi:type=\"param:arrayvalue\"",
                                                 "<?xml version=\"1.0\" encoding=\"UTF-16\"?>"};
            const char* szPiece = pieces[Below(sizeof(pieces) / sizeof(pieces[0]))];
            // The position may fall inside a tag, a name or binary data, and also at the very end.
            const size_t nPos = Below(b.size() + 1);
            b.insert(b.begin() + static_cast<ptrdiff_t>(nPos), szPiece, szPiece + std::strlen(szPiece));
            break;
        }
        case 0: {  // bit flips
            const size_t nFlips = 1 + Below(8);
            // The empty test matters because an earlier truncation step may have left no bytes.
            // Two flips can hit the same bit and cancel out.
            for (size_t i = 0; i < nFlips && !b.empty(); ++i)
                b[Below(b.size())] ^= static_cast<uint8_t>(1u << Below(8));
            break;
        }
        case 1: {  // a boundary count or length
            static const uint32_t values[] = {0,          1,          2,          0x7F,       0x80,
                                              0xFF,       0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFFE,
                                              0x0FFFFFFF, 0x10000000, 0x1000000,  0x1000001,  0x2000001};
            if (b.size() < 4)
                break;
            uint32_t n = values[Below(sizeof(values) / sizeof(values[0]))];
            // One time in four the value is the input's own size or up to two more, a length that
            // just reaches or passes the end of the data.
            if (Below(4) == 0)
                n = static_cast<uint32_t>(b.size() + Below(3));
            // Offsets run from 0 to size - 4, so the four bytes fit; the size test above keeps
            // size - 3 from wrapping. memcpy is used because the offset need not be aligned.
            std::memcpy(b.data() + Below(b.size() - 3), &n, 4);
            break;
        }
        case 2:  // truncation
            b.resize(Below(b.size() + 1));
            break;
        case 3: {  // insertion
            const size_t nPos = Below(b.size() + 1);
            // 1 to 16 random bytes, which one time in three are replaced by a run of a single
            // value from 0 to 12.
            Bytes more(1 + Below(16));
            for (uint8_t& x : more)
                x = static_cast<uint8_t>(Below(256));
            if (Below(3) == 0)
                std::fill(more.begin(), more.end(), static_cast<uint8_t>(Below(13)));  // runs of tags
            b.insert(b.begin() + static_cast<ptrdiff_t>(nPos), more.begin(), more.end());
            break;
        }
        case 4: {  // splicing with another seed
            // The tail is always from a plain seed, even if b began as a compressed one. b is a
            // copy, so the insertion cannot disturb the seed it reads from.
            const Bytes& other = others[Below(others.size())];
            const size_t nHead = Below(b.size() + 1);
            const size_t nTail = Below(other.size() + 1);
            b.resize(nHead);
            b.insert(b.end(), other.begin() + static_cast<ptrdiff_t>(nTail), other.end());
            break;
        }
        default: {  // a byte set to a tag or to a boundary
            static const uint8_t tags[] = {0, 1, 2, 7, 8, 11, 12, 13, 0x7F, 0x80, 0xFF};
            if (!b.empty())
                b[Below(b.size())] = tags[Below(sizeof(tags))];
            break;
        }
        }
    }

    std::mt19937 m_rng;
};

// ---- the input the process is working on, kept in a mapped file ----------

class LastInput {
public:
    // If the file, the mapping or the view cannot be had, the view stays null and Set does
    // nothing, so the run goes on without a record.
    LastInput()
        : m_file(CreateFileW(kFileName, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0,
                             nullptr)) {
        if (!m_file)
            return;
        // Creating the mapping extends the new, empty file to its full size: four bytes of length
        // and the largest input.
        m_mapping.Reset(CreateFileMappingW(m_file.Get(), nullptr, PAGE_READWRITE, 0, kMaxInput + 4, nullptr));
        if (m_mapping)
            m_view.Reset(MapViewOfFile(m_mapping.Get(), FILE_MAP_WRITE, 0, 0, 0));
    }
    // The file goes once the run came through every input; the holders close the rest.
    ~LastInput() {
        if (!m_bDone || !m_file)
            return;
        // Windows does not delete a file while a view of it is mapped, so view, mapping and file
        // are released in this order before the delete.
        m_view.Reset();
        m_mapping.Reset();
        m_file.Reset();
        DeleteFileW(kFileName);
    }
    // Must run before the input is read, or a crash would leave the previous one on record. The
    // length in front is needed because the file keeps its size: a 10-byte input after one of 500
    // leaves old bytes from offset 14 on.
    void Set(const Bytes& input) {
        auto* pView = static_cast<uint8_t*>(m_view.Get());
        if (!pView)
            return;
        const uint32_t n = static_cast<uint32_t>(input.size());
        std::memcpy(pView, &n, 4);
        std::memcpy(pView + 4, input.data(), input.size());
    }
    void Done() { m_bDone = true; }

private:
    static constexpr const wchar_t* kFileName = L"parbin_fuzz_last.bin";
    // Members are destroyed in reverse order, so on an early exit too the view goes before the
    // mapping and the mapping before the file.
    ZTSTD::UniqueFileHandle m_file;
    ZTSTD::UniqueHandle m_mapping;
    ZTSTD::UniqueView m_view;
    bool m_bDone = false;
};

// ---- one input -------------------------------------------------------------

enum class Outcome { Container, FrameworkError, Failure };

// Judges one input. A framework error in the first read is a proper refusal, but once a container
// was accepted, an error of any kind in writing or reading it back is a failure. why is filled
// only for Outcome::Failure.
Outcome Run(const Bytes& input, std::string& why) {
    CPointer<Params> pFirst;
    try {
        uint32_t dwFlags = 0;
        ZTPAR_DeserializeFromMemory(input.data(), static_cast<uint32_t>(input.size()), &dwFlags, &pFirst, nullptr);
    } catch (ZTERR::Error* pError) {
        // Framework errors are thrown as pointers, so the handler that catches one has to release
        // it.
        pError->Release();
        return Outcome::FrameworkError;
    } catch (const std::exception& e) {
        why = std::string("standard exception: ") + e.what();
        return Outcome::Failure;
    } catch (...) {
        why = "an exception of another kind";
        return Outcome::Failure;
    }
    try {
        // The comparison starts from this first output, not from the input: an accepted input may
        // be XML or compressed, while the round trip is always plain binary.
        const Bytes once = Write(pFirst, ZTPAR_SF_BINARY);
        CPointer<Params> pSecond;
        uint32_t dwFlags = 0;
        ZTPAR_DeserializeFromMemory(once.data(), static_cast<uint32_t>(once.size()), &dwFlags, &pSecond, nullptr);
        if (Write(pSecond, ZTPAR_SF_BINARY) != once) {
            why = "written, read and written again: the bytes differ";
            return Outcome::Failure;
        }
    } catch (ZTERR::Error* pError) {
        char szText[128];
        // The id is read before Release, after which the error may no longer exist.
        std::snprintf(szText, sizeof(szText), "an accepted container failed to round-trip: error %d", pError->GetId());
        pError->Release();
        why = szText;
        return Outcome::Failure;
    } catch (...) {
        why = "an accepted container failed to round-trip";
        return Outcome::Failure;
    }
    return Outcome::Container;
}

size_t BusySoapBlocks() {
    return soap_heap::BusyBlocks();
}

void Save(const Bytes& input, uint32_t nSeed, size_t n) {
    char szName[96];
    // Seed and input number make the name, so failures of one run do not overwrite each other.
    // Unlike the last-input file this one has no length in front and holds just the input's bytes.
    std::snprintf(szName, sizeof(szName), "parbin_fuzz_fail_%u_%u.bin", nSeed, static_cast<unsigned>(n));
    if (const ZTSTD::UniqueStdio file{std::fopen(szName, "wb")})
        std::fwrite(input.data(), 1, input.size(), file.Get());
    std::printf("saved %s\n", szName);
}

}  // namespace

int main(int argc, char** argv) {
    const size_t nCount = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 20000;
    // Without an argument the seed mixes the tick count with the process id in the upper half, so
    // that runs started at the same moment still differ.
    const uint32_t nSeed = argc > 2 ? static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10))
                                    : static_cast<uint32_t>(GetTickCount() ^ (GetCurrentProcessId() << 16));
    std::printf("parbin_fuzz: %u inputs, seed %u\n", static_cast<unsigned>(nCount), nSeed);
    // Output to a file or pipe is buffered, and a crash would lose the seed with it.
    std::fflush(stdout);

    ZTPAR_Initialize();
    // The block that follows makes sure the seeds, the mutator and the last-input file are gone
    // before ZTPAR_Deinitialize runs.
    int nExit = 0;
    {
        const std::vector<Bytes> plain = PlainSeeds();
        std::vector<Bytes> compressed;
        for (const Bytes& seed : plain) {
            // Two versions of each plain seed, so 16 plain seeds give 32 compressed ones.
            compressed.push_back(Deflate(seed, 1));
            compressed.push_back(Deflate(seed, 9));
        }
        Mutator mutator(nSeed);
        LastInput last;
        // Taken after the seeds are built, so blocks still held from that work are not blamed on
        // the inputs.
        const size_t nSoapBlocksBefore = BusySoapBlocks();
        size_t nContainers = 0;
        size_t nErrors = 0;
        size_t nFailures = 0;
        for (size_t n = 0; n < nCount; ++n) {
            // Input n depends on all draws before it. To repeat input 500, run the same seed with
            // a count of at least 501.
            const Bytes input = mutator.Mutate(plain, compressed);
            last.Set(input);
            std::string why;
            switch (Run(input, why)) {
            case Outcome::Container:
                ++nContainers;
                break;
            case Outcome::FrameworkError:
                ++nErrors;
                break;
            case Outcome::Failure:
                ++nFailures;
                std::printf("input %u: %s\n", static_cast<unsigned>(n), why.c_str());
                Save(input, nSeed, n);
                break;
            }
        }
        // Reached only when the loop has ended normally; otherwise the destructor leaves the file
        // in place.
        last.Done();
        // Every block the SOAP runtime took for the XML inputs went back.
        const size_t nSoapBlocks = BusySoapBlocks();
        // The difference cannot be tied to one input, so it counts as a failure of the run and
        // nothing is saved for it.
        if (nSoapBlocks != nSoapBlocksBefore) {
            std::printf("the SOAP heap holds %u blocks, %u before\n", static_cast<unsigned>(nSoapBlocks),
                        static_cast<unsigned>(nSoapBlocksBefore));
            ++nFailures;
        }
        std::printf("containers %u, framework errors %u, failures %u\n", static_cast<unsigned>(nContainers),
                    static_cast<unsigned>(nErrors), static_cast<unsigned>(nFailures));
        // Refused inputs are an expected result and do not affect the exit code.
        nExit = nFailures ? 1 : 0;
    }
    ZTPAR_Deinitialize();
    return nExit;
}
