// The busy handler in a child with the real start-up and crash handling: an
// event of the monitored subsystem is dumped, execution goes on, and the
// report reaches the collector named by the socket reporter's settings.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "std/conf/ztconfigflags.h"
#include "std/hstd/ztinit.h"
#include "std/hstd/ztllsuffix.h"
#include "support/collector.h"
#include "unit/startup/crash_run.h"

namespace {

using crash_test::CrashRun;

// The child's settings, under an instance suffix of this test's own so that
// no other program picks them up; removed again when the object goes.
class ChildSettings {
public:
    ChildSettings(const std::wstring& wstrSuffix, const std::string& strPort, const wchar_t* szwMonitored)
        : m_wstrSuffix(wstrSuffix) {
        ZTSTD_Initialize();
        ScopedSuffix scope(m_wstrSuffix);
        ZTSTD::CPointer<ZTSTD::ConfigFlags> pVmq = ZTSTD_CreateCoreConfigFlags0(L"VMQ");
        pVmq->SaveFlag(L"target_address", L"127.0.0.1");
        pVmq->SaveFlag(L"target_port", std::wstring(strPort.begin(), strPort.end()).c_str());
        ZTSTD::CPointer<ZTSTD::ConfigFlags> pBusy = ZTSTD_CreateCoreConfigFlags0(L"BusyHandler");
        pBusy->SaveFlag(L"MonitoredSubsystem", szwMonitored);
    }
    ~ChildSettings() {
        {
            ScopedSuffix scope(m_wstrSuffix);
            ZTSTD_CreateCoreConfigFlags0(L"VMQ")->RemoveStorage();
            ZTSTD_CreateCoreConfigFlags0(L"BusyHandler")->RemoveStorage();
        }
        ZTSTD_Deinitialize();
    }

private:
    struct ScopedSuffix {
        explicit ScopedSuffix(const std::wstring& wstrSuffix) { ZTSTD::SetLlSuffix(wstrSuffix.c_str()); }
        ~ScopedSuffix() { ZTSTD::SetLlSuffix(L""); }
    };
    std::wstring m_wstrSuffix;
};

TEST(BusyChild, AMonitoredEventIsDumpedReportedAndExecutionGoesOn) {
    const struct {
        const wchar_t* szwMonitored;
        const wchar_t* szwCode;  // "-": empty
        const char* szCodeInText;
    } rows[] = {{L"MONCODE", L"MONCODE", "MONCODE"}, {L"", L"-", ""}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.szCodeInText);
        testsupport::Collector collector(L"normal");
        const std::wstring wstrSuffix = L"busychild" + std::to_wstring(GetCurrentProcessId());
        ChildSettings settings(wstrSuffix, collector.Port(), row.szwMonitored);
        CrashRun run;
        EXPECT_EQ(0u, run.Run(L"busy", wstrSuffix + L" " + row.szwCode));
        ASSERT_EQ(2u, run.Output().size());
        EXPECT_EQ(L"continued", run.Output()[1]);
        const auto vecDumps = run.Dumps();
        ASSERT_EQ(1u, vecDumps.size());
        EXPECT_EQ(L"diagcrashchild.dmp", vecDumps[0].wstrName);
        const std::vector<std::string> lines = collector.WaitForLines(1);
        ASSERT_EQ(1u, lines.size());
        const std::string strExpected = std::string("{\"descr\":\"Monitored subsystem exception. Subsystem='CHILDSUB', ") +
                                        "Code='" + row.szCodeInText +
                                        "', Descr='child event', file='child.cpp', line='31'\",\"id\":-1,";
        EXPECT_EQ(0u, lines[0].find(strExpected)) << lines[0];
        EXPECT_NE(std::string::npos, lines[0].find("\"ztinst\":\"ztcorvanta_" +
                                                   std::string(wstrSuffix.begin(), wstrSuffix.end()) +
                                                   "\",\"severity\":4}\n"))
            << lines[0];
    }
}

}  // namespace
