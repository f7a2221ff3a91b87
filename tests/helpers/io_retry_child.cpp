// Child for the retry tests. "exhaust": a call denied on every attempt
// (pauses skipped), exit code the call's result. "unit-value": clears the
// unit-test switch, then exits 1 when the file layer still sees the mode.
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "std/io/ztioretry.h"

int main(int argc, char** argv) {
    const char* szMode = argc > 1 ? argv[1] : "";
    if (std::strcmp(szMode, "exhaust") == 0) {
        ZTSTD_IO::RetryPlan plan;
        plan.attempt = [] { return static_cast<DWORD>(ERROR_ACCESS_DENIED); };
        plan.pause = [](unsigned) {};
        plan.probe = [](const std::wstring&, bool, bool) {};
        plan.wstrName1 = L"C:\\held.bin";
        return static_cast<int>(ZTSTD_IO::RunRetrying(plan));
    }
    if (std::strcmp(szMode, "unit-value") == 0) {
        _putenv("ZTCS_UNIT_TEST=");
        return ZTSTD_IO::IsFileUnitTestMode() ? 1 : 0;
    }
    return 99;
}
