/*
 * Holds the crash handling's switches and facts in separate atomics, so a crashing thread can read
 * them without taking a lock. No two of them change as one step. Until a setter runs, dumping is
 * enabled but the dumper is not ready, and DumpRoutine then starts no worker.
 */
#include "common/ztcrashstate.h"

#include <atomic>

namespace {
std::atomic<uint8_t> g_nDumperReady{0};
std::atomic<uint8_t> g_nDumpingEnabled{1};
std::atomic<uint8_t> g_nDumpMessageBox{1};
// Always one of the program's constant texts, so the crash path reads it
// without allocating.
std::atomic<const wchar_t*> g_szwProductName{nullptr};
std::atomic<uint32_t> g_nCrashEventId{0};
}  // namespace

namespace ZTDUMPER {

void SetDumperReady(bool bReady) { g_nDumperReady.exchange(bReady ? 1 : 0); }
bool IsDumperReady() { return g_nDumperReady.load() != 0; }
void SetDumpingEnabled(bool bEnabled) { g_nDumpingEnabled.exchange(bEnabled ? 1 : 0); }
bool IsDumpingEnabled() { return g_nDumpingEnabled.load() != 0; }
void SetDumpMessageBox(bool bShow) { g_nDumpMessageBox.exchange(bShow ? 1 : 0); }
bool IsDumpMessageBox() { return g_nDumpMessageBox.load() != 0; }

// Stores the pointer alone, so the text must outlive every later GetProductName.
void SetProductName(const wchar_t* szwProductName) { g_szwProductName.store(szwProductName); }
const wchar_t* GetProductName() { return g_szwProductName.load(); }
void SetCrashEventId(uint32_t nEventId) { g_nCrashEventId.store(nEventId); }
uint32_t GetCrashEventId() { return g_nCrashEventId.load(); }

}  // namespace ZTDUMPER
