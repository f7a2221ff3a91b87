// The peer: a tree of std::map<std::wstring, std::variant<...>>.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "tree_work.h"

namespace ParBench {

struct StdTree;

// A nested tree that copies deeply, as the container's Clone does.
struct StdBox {
    std::unique_ptr<StdTree> p;
    StdBox() = default;
    explicit StdBox(std::unique_ptr<StdTree> q) : p(std::move(q)) {}
    StdBox(const StdBox& other);
    StdBox(StdBox&&) noexcept = default;
    StdBox& operator=(StdBox&&) noexcept = default;
};

using StdValue = std::variant<std::wstring, bool, int32_t, int64_t, double, std::string, std::vector<uint8_t>, StdBox>;

struct StdTree {
    std::map<std::wstring, StdValue> entries;
};

std::unique_ptr<StdTree> StdBuild(const Names& names);
// The sum of the kinds of every value found, walking groups from nFirstGroup.
size_t StdLookUp(const StdTree& root, const Names& names, int nFirstGroup = 0);
// Entries seen plus the sum of their kinds.
size_t StdEnumerate(const StdTree& tree);
std::unique_ptr<StdTree> StdClone(const StdTree& tree);

}  // namespace ParBench
