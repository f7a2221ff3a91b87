/*
 * Does the benchmark's work on nested std::map objects, giving the container something to be
 * measured against. StdBuild numbers the leaves through all sections as the container side does,
 * and each nested map is owned by a StdBox inside its parent's variant. The look-up and
 * enumeration tallies rest on variant indexes, so the order of alternatives in StdValue is part of
 * the result.
 */
#include "std_tree.h"

namespace ParBench {

// Copying a tree copies its map, which copies each variant and so comes back here for nested
// trees, until leaves are reached. An empty box stays empty. Defined here because StdTree is still
// incomplete where the header declares StdBox.
StdBox::StdBox(const StdBox& other) : p(other.p ? std::make_unique<StdTree>(*other.p) : nullptr) {}

namespace {

StdValue StdLeaf(int i) {
    LeafData data;
    FillLeaf(i, data);
    switch (KindOf(i)) {
        case String: return std::wstring(data.szwText);
        case Bool: return (i & 8) != 0;
        case Int: return static_cast<int32_t>(i);
        case Long: return static_cast<int64_t>(i) << 20;
        case Double: return i * 0.5;
        // Made a std::string explicitly, so that the datum takes the narrow string alternative,
        // index 5.
        case Date: return std::string(kDate);
        default: return std::vector<uint8_t>(data.bytes, data.bytes + sizeof(data.bytes));
    }
}

// The name must exist and hold a nested tree: the result of find is dereferenced without a test
// against end().
const StdTree& Inner(const StdTree& tree, const std::wstring& wstrName) {
    return *std::get<StdBox>(tree.entries.find(wstrName)->second).p;
}

}  // namespace

std::unique_ptr<StdTree> StdBuild(const Names& names) {
    auto pRoot = std::make_unique<StdTree>();
    int n = 0;
    for (const auto& g : names.groups) {
        auto pGroup = std::make_unique<StdTree>();
        for (const auto& s : names.sections) {
            auto pSection = std::make_unique<StdTree>();
            for (const auto& l : names.leaves)
                pSection->entries.emplace(l, StdLeaf(n++));
            pGroup->entries.emplace(s, StdBox(std::move(pSection)));
        }
        pRoot->entries.emplace(g, StdBox(std::move(pGroup)));
    }
    return pRoot;
}

size_t StdLookUp(const StdTree& root, const Names& names, int nFirstGroup) {
    size_t nSum = 0;
    for (size_t ig = 0; ig < names.groups.size(); ++ig) {
        const auto& g = names.groups[(ig + nFirstGroup) % names.groups.size()];
        const StdTree& group = Inner(root, g);
        nSum += 7;  // the kind of a nested tree
        for (const auto& s : names.sections) {
            const StdTree& section = Inner(group, s);
            nSum += 7;
            for (const auto& l : names.leaves) {
                auto it = section.entries.find(l);
                if (it != section.entries.end())
                    nSum += it->second.index();
            }
        }
    }
    // For the full tree the sum is 299,995 from the leaves plus 7 for each of 1,020 containers,
    // 307,135 in all.
    return nSum;
}

size_t StdEnumerate(const StdTree& tree) {
    size_t n = 0;
    for (const auto& entry : tree.entries) {
        n += 1 + entry.second.index();
        // Each box has been counted as an entry already; the recursion adds what is inside it. Its
        // pointer must not be null.
        if (const StdBox* pBox = std::get_if<StdBox>(&entry.second))
            n += StdEnumerate(*pBox->p);
    }
    return n;
}

std::unique_ptr<StdTree> StdClone(const StdTree& tree) { return std::make_unique<StdTree>(tree); }

}  // namespace ParBench
