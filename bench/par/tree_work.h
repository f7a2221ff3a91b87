// The work both sides of the container benchmark do: the same names and the
// same leaf data, handed to each side from the caller's own buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ParBench {

constexpr int kGroups = 20;
constexpr int kSections = 50;
constexpr int kLeaves = 100;  // 20 x 50 x 100 = 100,000 leaves
constexpr size_t kLeafCount = static_cast<size_t>(kGroups) * kSections * kLeaves;
// Every entry of the tree: leaves, sections and groups.
constexpr size_t kEntryCount = kLeafCount + static_cast<size_t>(kGroups) * kSections + kGroups;
// Every name looked up by a walk: the leaves and the containers on the way.
constexpr size_t kLookUpCount = kEntryCount;

struct Names {
    std::vector<std::wstring> groups, sections, leaves;
};
Names MakeNames();

// Seven kinds, in the order of the leaf number modulo 7.
enum LeafKind { String, Bool, Int, Long, Double, Date, Binary, KindCount };

constexpr LeafKind KindOf(int i) { return static_cast<LeafKind>(i % KindCount); }

// The datum of leaf i in caller buffers; only the kind's own field is filled.
struct LeafData {
    wchar_t szwText[40];
    uint8_t bytes[16];
};
void FillLeaf(int i, LeafData& data);

constexpr const char* kDate = "2024-05-17";

}  // namespace ParBench
