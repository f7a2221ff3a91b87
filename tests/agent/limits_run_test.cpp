// ombrel.exe builds the limits table at every start: overrides in the
// "ZTLIM" flags, well-formed or not, change nothing in how it runs requests.
#include "ombrel_run.h"

#include "std/base/ztunique.h"
#include "tests/driver/request.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

using namespace agentdrv;
using namespace agentdrv::test;

namespace {

constexpr wchar_t kLimitsKey[] = L"Software\\ZemtrakLab\\Components\\34\\.core\\.independent\\ZTLIM";

// The override values for the scope; the key goes with them when the scope made it.
class ScopedLimitOverrides {
public:
    // Opens the key or makes it, and the disposition tells which. The values must be in place
    // before a program starts, as the table is built at start. A failed call is reported but does
    // not stop the constructor.
    ScopedLimitOverrides() {
        DWORD dwDisposition = 0;
        EXPECT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, kLimitsKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                                                 nullptr, m_key.Out(), &dwDisposition));
        m_bCreated = dwDisposition == REG_CREATED_NEW_KEY;
        const DWORD dwHosts = 250;
        Set(L"LP_MaxCountOfHosts", REG_DWORD, &dwHosts, sizeof(dwHosts));
        const DWORD dwOff = 0;
        Set(L"LP_WRITE_CRASHDUMPS", REG_DWORD, &dwOff, sizeof(dwOff));
        // Malformed for a number: longer than one, and a text.
        const BYTE abLong[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
        // Nine bytes exceed even a QWORD by one.
        Set(L"LP_MaxCountOfConsoles", REG_BINARY, abLong, sizeof(abLong));
        const wchar_t szwText[] = L"many";
        Set(L"LP_SslOnly", REG_SZ, szwText, sizeof(szwText));
    }
    // The values go first, while the handle is still open, and then the handle is closed: Windows
    // only marks a key for deletion while handles to it remain. A name added in the constructor
    // must be added to this list too, or it would outlast the scope in a key that already existed.
    ~ScopedLimitOverrides() {
        for (const wchar_t* szwName :
             {L"LP_MaxCountOfHosts", L"LP_WRITE_CRASHDUMPS", L"LP_MaxCountOfConsoles", L"LP_SslOnly"})
            RegDeleteValueW(m_key.Get(), szwName);
        m_key.Reset();
        if (m_bCreated)
            RegDeleteKeyW(HKEY_LOCAL_MACHINE, kLimitsKey);
    }
    // A copy would run the clean-up a second time.
    ScopedLimitOverrides(const ScopedLimitOverrides&) = delete;
    ScopedLimitOverrides& operator=(const ScopedLimitOverrides&) = delete;

private:
    // The size is in bytes and, for a text, includes the terminator: "many" takes 10.
    void Set(const wchar_t* szwName, DWORD dwType, const void* pData, DWORD cbData) {
        EXPECT_EQ(ERROR_SUCCESS,
                  RegSetValueExW(m_key.Get(), szwName, 0, dwType, static_cast<const BYTE*>(pData), cbData));
    }

    ZTSTD::UniqueKey m_key;
    bool m_bCreated = false;
};

}  // namespace

TEST(LimitOverrides, RequestsRunAsBefore) {
    // Declared before the loop so that the overrides are in place for all three runs.
    ScopedLimitOverrides overrides;
    const struct {
        const char* szName;
        DWORD dwMode;
        Shown shown;
    } rows[] = {
        {"message", 0, Shown::Message},
        {"restart", 1, Shown::Restart},
        {"blocking applications", 2, Shown::Blocking},
    };
    for (const auto& row : rows) {
        Request request;
        WriteValuesOfEveryDialog(request);
        request.SetDword(L"ZTRVK_MSG_MODE", row.dwMode);
        // The expected codes are 0, 291 and 4. As 0 is also what a run without a dialog gives, the
        // window shown is checked along with the code.
        const Outcome outcome = RunAndAnswer(L"GUIID=" + request.Id());
        EXPECT_EQ(row.shown, outcome.shown) << row.szName;
        EXPECT_EQ(std::optional<DWORD>(AnsweredExitCode(row.shown)), outcome.exitCode) << row.szName;
    }
}
