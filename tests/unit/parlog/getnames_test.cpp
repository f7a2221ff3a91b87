/*
 * Checks that collecting a container's names replaces whatever the list held before, and that a
 * null container leaves it empty.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "std/par/ztgetparamsnames.h"
#include "unit/par/par_fixture.h"

namespace {

using ParNames = ParUp;

TEST_F(ParNames, ANullContainerLeavesTheListEmpty) {
    std::vector<const wchar_t*> vecNames = {L"stale"};
    ZTPAR::GetParamsNames(nullptr, vecNames);
    EXPECT_TRUE(vecNames.empty());
}

TEST_F(ParNames, NamesComeInEnumerationOrder) {
    auto p = NewParams();
    p->AddValue(L"b", Int(2));
    p->AddValue(L"a", Int(1));
    p->AddValue(L"C", Int(3));
    std::vector<const wchar_t*> vecNames = {L"stale"};
    ZTPAR::GetParamsNames(p, vecNames);
    // Added as b, a, C but listed as C, a, b: enumeration sorts by character code, where capitals
    // precede small letters.
    ASSERT_EQ(3u, vecNames.size());
    EXPECT_STREQ(L"C", vecNames[0]);
    EXPECT_STREQ(L"a", vecNames[1]);
    EXPECT_STREQ(L"b", vecNames[2]);
}

}  // namespace
