// Between the flags interface and each storage: the double forms, which go
// through the string forms of the same storage.
#pragma once

#include <cmath>
#include <string>

#include "std/conf/ztconfigflags.h"
#include "std/conv/ztnumconv.h"
#include "std/err/errcatch.h"
#include "std/trc/trace.h"

namespace ZTSTD {

// T names itself for the traces: T::kLoadDoubleName, the qualified name
// of this LoadFlag.
template <class T>
class ConfigFlagsBase : public ConfigFlags {
public:
    using ConfigFlags::LoadFlag;
    using ConfigFlags::SaveFlag;

    double LoadFlag(const wchar_t* szwName, double dDefault) override {
        try {
            const std::wstring wstrText = LoadFlag(szwName, ConfigFlagDoubleText(dDefault).c_str());
            const wchar_t* pEnd = nullptr;
            const double dValue = ZTSTD_StrToDouble(wstrText.c_str(), &pEnd);
            if (!wstrText.empty() && pEnd && !*pEnd && !std::isinf(dValue))
                return dValue;
            ZTSTDTRC::Trace(1, L"ZTFLAGS", L"%hs: Invalid floating-point value '%ls' for the flag '%ls'",
                            T::kLoadDoubleName, wstrText.c_str(), szwName);
        }
        ZTSTD_CATCH_TRACE_TWICE(5, L"ZTFLAGS", T::kLoadDoubleName)
        return dDefault;
    }

    void SaveFlag(const wchar_t* szwName, double dValue) override {
        try {
            SaveFlag(szwName, ConfigFlagDoubleText(dValue).c_str());
        }
        ZTSTD_CATCH_TRACE_TWICE(5, L"ZTFLAGS", T::kSaveDoubleName)
    }
};

}  // namespace ZTSTD
