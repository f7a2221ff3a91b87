/*
 * Keeps two process-wide lookups, one for messages and one for templates, each going from module
 * name to code to text. Registration, removal and lookup all enter through TableScope, which holds
 * the table lock and loads the core tables on first use. The maps hold the callers' text pointers,
 * so registered texts must stay alive until they are removed or cleared. A std::exception during
 * registration or removal stops the process, while one in a lookup reaches the caller.
 */
#include <exception>
#include <map>
#include <string>

#include "std/base/fatal.h"
#include "std/err/errcodes.h"
#include "std/err/errstate.h"
#include "std/trc/trace.h"

namespace ZTERR {

namespace {

using CodeMap = std::map<int, const wchar_t*>;
using ModuleMap = std::map<std::wstring, CodeMap>;

// All guarded by the table lock.
struct Registries {
    ModuleMap messages;
    ModuleMap templates;
    bool bCoreTablesDone = false;
};

Registries& GetRegistries() {
    static Registries* s_pRegistries = new Registries;  // outlives every static user
    return *s_pRegistries;
}

ModuleMap& Select(Registries& r, TextKind kind) { return kind == TextKind::Message ? r.messages : r.templates; }

// Holds the table lock; the first holder before any module start registers
// the core tables (the lock is recursive, so that registration re-enters).
class TableScope {
public:
    // m_pCS is declared before m_guard, so the lock object exists when the guard enters it and
    // outlasts the guard's release.
    TableScope() : m_pCS(GetTableLock()), m_guard(m_pCS) {
        Registries& r = GetRegistries();
        if (!r.bCoreTablesDone) {
            // Set before the call: registration builds another TableScope on this thread, which
            // would otherwise call RegisterCoreTables again without end.
            r.bCoreTablesDone = true;
            RegisterCoreTables();
        }
    }

private:
    ZTSTD::CPointer<ZTSTD::CriticalSection> m_pCS;
    ZTSTD::AutoCriticalSection m_guard;
};

[[noreturn]] void StopOnException(const std::exception& e, int nLine) {
    ZTSTDTRC::Trace(1, L"ZTERR", L"\nUnexpected exception %hs, %hs@%d\n\n", e.what(), __FILE__, nLine);
    ZTSTD_FatalStop();
}

void Register(TextKind kind, const wchar_t* szwModule, const ErrorTableEntry* pTable, int nCount) {
    if (!pTable || nCount <= 0)
        return;
    try {
        TableScope lock;
        // A null module name shares the entry of the empty name, here and in removal and lookup.
        CodeMap& codes = Select(GetRegistries(), kind)[szwModule ? szwModule : L""];
        // A code already present takes the newer text; codes missing from pTable keep theirs.
        for (int i = 0; i < nCount; ++i)
            codes[pTable[i].nCode] = pTable[i].szwText;
    } catch (const std::exception& e) {
        StopOnException(e, __LINE__);
    }
}

void Unregister(TextKind kind, const wchar_t* szwModule) {
    try {
        TableScope lock;
        Select(GetRegistries(), kind).erase(szwModule ? szwModule : L"");
    } catch (const std::exception& e) {
        StopOnException(e, __LINE__);
    }
}

}  // namespace

void ClearTextRegistries(bool bStarted) {
    // Takes the lock directly, since a TableScope could fill the maps just before they are
    // emptied.
    ZTSTD::CPointer<ZTSTD::CriticalSection> pCS = GetTableLock();
    ZTSTD::AutoCriticalSection guard(pCS);
    Registries& r = GetRegistries();
    r.messages.clear();
    r.templates.clear();
    if (bStarted)
        r.bCoreTablesDone = true;
}

}  // namespace ZTERR

void ZTERR_RegisterModuleErrorTexts(const wchar_t* szwModule, const ZTERR::ErrorTableEntry* pTable, int nCount) {
    ZTERR::Register(ZTERR::TextKind::Message, szwModule, pTable, nCount);
}

void ZTERR_UnregisterModuleErrorTexts(const wchar_t* szwModule) {
    ZTERR::Unregister(ZTERR::TextKind::Message, szwModule);
}

void ZTERR_RegisterModuleLocTemplates(const wchar_t* szwModule, const ZTERR::ErrorTableEntry* pTable, int nCount) {
    ZTERR::Register(ZTERR::TextKind::Template, szwModule, pTable, nCount);
}

void ZTERR_UnregisterModuleLocTemplates(const wchar_t* szwModule) {
    ZTERR::Unregister(ZTERR::TextKind::Template, szwModule);
}

bool ZTERR_LookupText(ZTERR::TextKind kind, const wchar_t* szwModule, int nCode, std::wstring& wstrText) {
    ZTERR::TableScope lock;
    const ZTERR::ModuleMap& modules = ZTERR::Select(ZTERR::GetRegistries(), kind);
    auto itModule = modules.find(szwModule ? szwModule : L"");
    if (itModule == modules.end())
        return false;
    auto itCode = itModule->second.find(nCode);
    // A code registered with a null text counts as missing, and wstrText keeps its old value.
    if (itCode == itModule->second.end() || !itCode->second)
        return false;
    wstrText = itCode->second;
    return true;
}
