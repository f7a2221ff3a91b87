#include "std/par/ztloadstrings.h"

#include <string>
#include <vector>

#include "std/base/cpointer.h"
#include "std/base/fatal.h"
#include "std/conv/ztconv.h"
#include "std/err/errapi.h"
#include "std/err/errcatch.h"
#include "std/hstd/ztlocstrings.h"
#include "std/io/ztlisting.h"
#include "std/io/ztpath.h"
#include "std/memory/ztheapstring.h"
#include "std/par/ztparams.h"
#include "std/par/ztparser.h"
#include "std/io/ztmodulepath.h"

namespace {

class NamesHolder {
public:
    NamesHolder() = default;
    NamesHolder(const NamesHolder&) = delete;
    NamesHolder& operator=(const NamesHolder&) = delete;
    ~NamesHolder() { ZTSTD_FreeHeapStringArray(m_names); }
    ZTSTD::HeapStringArray m_names;
};

void LoadFile(const std::wstring& wstrPath) {
    ZTSTD::CPointer<ZTPAR::Params> pParams;
    ZTPAR_DeserializeFromFile(wstrPath.c_str(), nullptr, &pParams);
    if (!pParams)
        return;
    NamesHolder holder;
    pParams->GetNames(holder.m_names);
    for (int32_t i = 0; i < holder.m_names.m_nwstr; ++i) {
        const wchar_t* szwName = holder.m_names.m_pwstr[i];
        ZTSTD::CPointer<ZTPAR::Value> pValue;
        std::wstring wstrText;
        if (pParams->GetValueNoThrow(szwName, &pValue) && pValue && pValue->GetType() == ZTPAR::STRING_T)
            wstrText = static_cast<ZTPAR::StringValue*>(pValue.Get())->GetValue();
        const ZTSTD_AnsiFromWide key(szwName);
        ZTSTD_StoreLocalizedString(key.Get() ? key.Get() : "", wstrText);
    }
}

}  // namespace

void ZTSTD::LoadStrings() {
    if (!ZTSTD_HasStringsLock())
        ZTSTD_FatalStopFlushTrace();
    std::vector<std::wstring> vecFiles;
    std::wstring wstrFolder;
    try {
        wstrFolder = ZTSTD_GetModuleFolder();
        ZTSTD_GetFilesByMask(ZTSTD_PathJoin(wstrFolder, L"*.pxloc"), vecFiles);
    } catch (...) {
        ZTSTD::CPointer<ZTERR::Error> pError(ZTSTD_TRACE_CAUGHT_TWICE(1, L"ZTERR", "ZTSTD::LoadStrings"));
        return;
    }
    // The listing's order decides which of two files wins.
    for (const std::wstring& wstrFile : vecFiles) {
        try {
            LoadFile(ZTSTD_PathJoin(wstrFolder, wstrFile));
        }
        ZTSTD_CATCH_TRACE_TWICE(1, L"ZTERR", "ZTSTD::LoadStrings")
    }
}
