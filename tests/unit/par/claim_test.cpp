#include <gtest/gtest.h>

#include "tests/driver/child_process.h"
#include <windows.h>

#include <string>

namespace {

// Runs the child with its arguments and returns its full exit code.
DWORD RunChild(const wchar_t* szwArgs, const wchar_t* szwChild = L"par_claim_child.exe") {
    return agentdrv::RunToExit(szwChild, szwArgs).value_or(0xFFFFFFFF);
}

// 7: the flushing fatal stop of a claim clash (the child's hook); 1: the
// plain fatal stop of a change to a read-only container; 0: no stop.
// No failure handlers are installed in the stopping process: exit code 1.
TEST(ParClaim, BrokenRulesEndTheProcessTheWayTheyShould) {
    struct Row {
        const wchar_t* szwArgs;
        DWORD dwExpected;
    } rows[] = {
        {L"enum-write", 7},            // a writer meets the enumerating reader
        {L"thread-writer", 7},         // ... held by another thread
        {L"in-writer read", 7},        // a reader meets the writer
        {L"in-writer write", 7},       // a writer meets a writer
        {L"move-self", 7},             // the source's Clear meets the held writer claim
        {L"enum-read", 0},             // readers nest
        {L"readers-share", 0},         // readers on three threads at once
        {L"read-only none", 0},        // reading a read-only container
        {L"read-only add", 1},
        {L"read-only replace", 1},
        {L"read-only set", 1},
        {L"read-only delete-absent", 1},
        {L"read-only clear", 1},
        {L"read-only copy", 1},
        {L"read-only move", 1},
        {L"read-only move-source", 1},  // through the read-only source's Clear
        {L"read-only nested", 1},       // the flag reached the nested container
    };
    for (const Row& row : rows) {
        const DWORD dwCode = RunChild(row.szwArgs);
        EXPECT_EQ(row.dwExpected, dwCode) << std::string(row.szwArgs, row.szwArgs + wcslen(row.szwArgs));
    }
}

}  // namespace

namespace {

TEST(ParStartup, TheFrameworkTokenStartsAndStopsTheModule) {
    EXPECT_EQ(0u, RunChild(L"", L"par_startup_child.exe"));
}

}  // namespace
