// The container's binary form against nlohmann::json's MessagePack: one tree
// of 100,000 mixed leaves three containers deep, written to memory and read
// back (the result released) by each side in alternating rounds. Prints the
// best round of each, the ratio (goal: ours at least 1.5 times faster) and
// the compressed form's size and time.
#include <windows.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/common/bench_clock.h"
#include "std/base/cpointer.h"
#include "std/err/error.h"
#include "std/par/ztparfactory.h"
#include "std/par/ztparser.h"
#include "std/par/ztparstreams.h"

namespace {

using ZTSTD::CPointer;
using Bytes = std::vector<uint8_t>;

constexpr int kGroups = 20;
constexpr int kSections = 50;
constexpr int kLeaves = 100;  // 20 x 50 x 100 = 100,000 leaves
constexpr int kRounds = 7;
// The least acceptable value of peer time divided by our time, so here a larger ratio is better.
constexpr double kGoal = 1.5;

// Turns each wide character into one char, which keeps the text only for ASCII, as all names and
// texts here are.
std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

std::wstring GroupName(int i) { return L"group_" + std::to_wstring(i); }
std::wstring SectionName(int i) { return L"Section" + std::to_wstring(i); }
// Steps of 37 modulo 100 reach every number once, in the order 0, 37, 74, 11, so the names are
// distinct but not added in sorted order.
std::wstring LeafName(int i) { return L"value." + std::to_wstring((i * 37) % kLeaves) + L".name"; }

// The kind follows from i % 7, and the cases must stay in step with JsonLeaf: the two forms are
// comparable only if leaf i carries the same datum on both sides.
CPointer<ZTPAR::Value> OurLeaf(ZTPAR::ValuesFactory* pFactory, int i) {
    switch (i % 7) {
    case 0: {
        CPointer<ZTPAR::StringValue> p;
        // The temporary string lives until the end of this statement, so its pointer is good for
        // the whole call.
        ZTPAR::CreateValue((L"text of a string value " + std::to_wstring(i)).c_str(), &p);
        return CPointer<ZTPAR::Value>(p.Detach());
    }
    case 1: {
        CPointer<ZTPAR::BoolValue> p;
        ZTPAR::CreateValue((i & 8) != 0, &p);
        return CPointer<ZTPAR::Value>(p.Detach());
    }
    case 2: {
        CPointer<ZTPAR::IntValue> p;
        ZTPAR::CreateValue(static_cast<int32_t>(i), &p);
        return CPointer<ZTPAR::Value>(p.Detach());
    }
    case 3: {
        CPointer<ZTPAR::LongValue> p;
        // Widened to 64 bits before the shift, since from i = 2,048 on the result no longer fits
        // an int32_t.
        ZTPAR::CreateValue(static_cast<int64_t>(i) << 20, &p);
        return CPointer<ZTPAR::Value>(p.Detach());
    }
    case 4: {
        CPointer<ZTPAR::DoubleValue> p;
        ZTPAR::CreateValue(i * 0.5, &p);
        return CPointer<ZTPAR::Value>(p.Detach());
    }
    case 5: {
        CPointer<ZTPAR::DateValue> p;
        ZTPAR::CreateValue("2024-05-17", &p);
        return CPointer<ZTPAR::Value>(p.Detach());
    }
    default: {
        CPointer<ZTPAR::BinaryValue> p;
        pFactory->CreateBinaryValue(&p);
        const Bytes bytes(16, static_cast<uint8_t>(i));
        p->SetValue(static_cast<const void*>(bytes.data()), bytes.size());
        return CPointer<ZTPAR::Value>(p.Detach());
    }
    }
}

nlohmann::json JsonLeaf(int i) {
    switch (i % 7) {
    case 0: return Narrow(L"text of a string value " + std::to_wstring(i));
    case 1: return (i & 8) != 0;
    case 2: return static_cast<int32_t>(i);
    case 3: return static_cast<int64_t>(i) << 20;
    case 4: return i * 0.5;
    case 5: return "2024-05-17";
    // The binary type makes MessagePack write the 16 bytes as one block; a plain vector would
    // become an array of 16 numbers.
    default: return nlohmann::json::binary(std::vector<uint8_t>(16, static_cast<uint8_t>(i)));
    }
}

// Works from the inside out: a section gets its 100 leaves before it is wrapped in a ParamsValue
// and added to its group, and a group gets its 50 sections before it goes into the root.
CPointer<ZTPAR::Params> OurTree() {
    CPointer<ZTPAR::ValuesFactory> pFactory;
    ZTPAR_GetValuesFactory(&pFactory);
    CPointer<ZTPAR::Params> pRoot;
    ZTPAR_CreateParams(&pRoot);
    // Runs on through all sections, so leaf l of section s in group g has the number (g * 50 + s)
    // * 100 + l, as in JsonTree.
    int n = 0;
    for (int g = 0; g < kGroups; ++g) {
        CPointer<ZTPAR::Params> pGroup;
        ZTPAR_CreateParams(&pGroup);
        for (int s = 0; s < kSections; ++s) {
            CPointer<ZTPAR::Params> pSection;
            ZTPAR_CreateParams(&pSection);
            for (int l = 0; l < kLeaves; ++l)
                pSection->AddValue(LeafName(l).c_str(), OurLeaf(pFactory, n++));
            CPointer<ZTPAR::ParamsValue> pValue;
            ZTPAR::CreateValue(pSection.Get(), &pValue);
            pGroup->AddValue(SectionName(s).c_str(), pValue);
        }
        CPointer<ZTPAR::ParamsValue> pValue;
        ZTPAR::CreateValue(pGroup.Get(), &pValue);
        pRoot->AddValue(GroupName(g).c_str(), pValue);
    }
    return pRoot;
}

nlohmann::json JsonTree() {
    nlohmann::json root = nlohmann::json::object();
    int n = 0;
    for (int g = 0; g < kGroups; ++g) {
        nlohmann::json group = nlohmann::json::object();
        for (int s = 0; s < kSections; ++s) {
            nlohmann::json section = nlohmann::json::object();
            for (int l = 0; l < kLeaves; ++l)
                section[Narrow(LeafName(l))] = JsonLeaf(n++);
            // Moved, so the finished section goes into its group without a second copy of its 100
            // leaves.
            group[Narrow(SectionName(s))] = std::move(section);
        }
        root[Narrow(GroupName(g))] = std::move(group);
    }
    return root;
}

// Writes and reads back once; returns the size of the written form.
size_t OurRound(ZTPAR::Params* pTree, uint32_t dwFlags) {
    Bytes block;
    {
        // The inner scope ends the stream before reading starts, so the read works from block
        // alone.
        ZTPAR::CMemoryWriteStream stream;
        const ZTPAR::SerFormat format{12, 1, dwFlags};
        ZTPAR_SerializeToStream(&stream, &format, pTree, nullptr);
        // The block needs its full size before CopyTo writes through its data pointer.
        block.resize(stream.GetLength());
        stream.CopyTo(block.data(), stream.GetLength());
    }
    CPointer<ZTPAR::Params> pRead;
    uint32_t dwRead = 0;
    // The length is passed as 32 bits, so the written form has to stay below 4 GiB.
    ZTPAR_DeserializeFromMemory(block.data(), static_cast<uint32_t>(block.size()), &dwRead, &pRead, nullptr);
    // A light check that costs next to nothing inside the timed span: a tree came back and has 20
    // groups. Deeper levels are not compared, and a failure is printed without changing the exit
    // code.
    if (!pRead || pRead->GetSize() != kGroups)
        std::printf("our read came back wrong\n");
    return block.size();
}

// The counterpart of OurRound. The tree read back is destroyed on return, so its release falls
// within the caller's time, as pRead's does on our side.
size_t JsonRound(const nlohmann::json& tree) {
    const std::vector<uint8_t> block = nlohmann::json::to_msgpack(tree);
    const nlohmann::json read = nlohmann::json::from_msgpack(block);
    if (read.size() != kGroups)
        std::printf("the peer's read came back wrong\n");
    return block.size();
}

}  // namespace

int main() {
    ZTPAR_Initialize();
    int nExit = 0;
    try {
        // Both trees are built once, before any clock starts, and each round only reads them. They
        // live inside the try block, so they are gone before ZTPAR_Deinitialize.
        CPointer<ZTPAR::Params> pTree = OurTree();
        const nlohmann::json tree = JsonTree();
        // Starting values far above a real round, so the first measurement replaces them.
        double dOurs = 1e9, dPeer = 1e9, dCompressed = 1e9;
        size_t nOurs = 0, nPeer = 0, nCompressed = 0;
        for (int r = 0; r < kRounds; ++r) {
            // Alternate which side goes first, so neither always meets a warm cache.
            for (int side = 0; side < 2; ++side) {
                const double t0 = bench_common::NowMs();
                // In round 0 side 0 is ours and side 1 the peer; in round 1 the sum is odd for
                // side 0, so the peer goes first.
                if ((side + r) % 2 == 0) {
                    nOurs = OurRound(pTree, ZTPAR_SF_BINARY);
                    // The second clock reading follows the return of OurRound, so writing, reading
                    // and release are all included. The smallest round is kept, which leaves out
                    // rounds slowed by other activity.
                    dOurs = std::min(dOurs, bench_common::NowMs() - t0);
                } else {
                    nPeer = JsonRound(tree);
                    dPeer = std::min(dPeer, bench_common::NowMs() - t0);
                }
            }
            const double t0 = bench_common::NowMs();
            // Runs last in every round and takes no part in the ratio; its time and size are
            // printed for information.
            nCompressed = OurRound(pTree, ZTPAR_SF_BINARY | ZTPAR_SF_COMPRESS);
            dCompressed = std::min(dCompressed, bench_common::NowMs() - t0);
        }
        // A peer time of 30 ms against our 15 ms gives 2.0, which meets the goal; 20 ms against 15
        // ms gives 1.33 and misses it.
        const double dRatio = dPeer / dOurs;
        std::printf("binary form, write + read of 100,000 leaves:   %8.2f ms, %8u bytes\n", dOurs,
                    static_cast<unsigned>(nOurs));
        std::printf("nlohmann::json MessagePack, the same:          %8.2f ms, %8u bytes\n", dPeer,
                    static_cast<unsigned>(nPeer));
        std::printf("binary form compressed (level 1), the same:    %8.2f ms, %8u bytes\n", dCompressed,
                    static_cast<unsigned>(nCompressed));
        std::printf("ratio (peer time / ours): %.2fx, goal >= %.1fx\n", dRatio, kGoal);
        if (dRatio < kGoal) {
            std::printf("GOAL MISSED: the binary form is not %.1fx faster than MessagePack\n", kGoal);
            // The exit code tells the outcomes apart: 0 for a goal met, 1 for a goal missed, 2 for
            // an error raised by the container.
            nExit = 1;
        }
    } catch (ZTERR::Error* pError) {
        std::printf("error %d\n", pError->GetId());
        pError->Release();
        nExit = 2;
    }
    ZTPAR_Deinitialize();
    return nExit;
}
