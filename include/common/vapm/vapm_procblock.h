// The blocking-applications request of the agent: its texts, its column
// headers and its table of blocking processes, read from the request's
// registry key.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "std/hstd/ztcomponentkey.h"
#include "std/base/ztunique.h"
#include "std/err/errapi.h"
#include "std/win32/ztregquery.h"

#define ZTRVK_PMBP_CAPTION L"ZTRVK_PMBP_CAPTION"
#define ZTRVK_PMBP_HEADCAPT L"ZTRVK_PMBP_HEADCAPT"
#define ZTRVK_PMBP_HEADDESC L"ZTRVK_PMBP_HEADDESC"
#define ZTRVK_PMBP_RETRYBTN L"ZTRVK_PMBP_RETRYBTN"
#define ZTRVK_PMBP_IGNOREBTN L"ZTRVK_PMBP_IGNOREBTN"
#define ZTRVK_PMBP_CANCELBTN L"ZTRVK_PMBP_CANCELBTN"
#define ZTRVK_PMBP_COLUMNHDR L"ZTRVK_PMBP_COLUMNHDR"
#define ZTRVK_PMBP_PROCBLOCK L"ZTRVK_PMBP_PROCBLOCK"

// The cell that ends a row of ZTRVK_PMBP_PROCBLOCK.
#define VAPM_PROCBLOCK_ROW_END L"*~?"

struct ProcBlockInfo {
    std::wstring wstrCaption;
    std::wstring wstrHeadCaption;
    std::wstring wstrHeadDesc;
    std::wstring wstrRetryBtn;
    std::wstring wstrIgnoreBtn;
    std::wstring wstrCancelBtn;
    std::vector<std::wstring> vecColumnHeaders;
};

using ProcBlockRow = std::vector<std::wstring>;
using ProcBlockRows = std::vector<ProcBlockRow>;

namespace VAPM_PROCBLOCK {

// Errors of these reads name this position, which reports have always carried.
constexpr char kSourceFile[] = "include\\common/vapm/vapm_procblock";

inline void ThrowIfFailed(LONG nResult, int nLine)
{
    if (nResult != ERROR_SUCCESS)
        ZTSTD_THROW_WIN32_AT(static_cast<DWORD>(nResult), kSourceFile, nLine);
}

}  // namespace VAPM_PROCBLOCK

// Cuts the cells into rows at each "*~?" cell, which is dropped. A last row
// without its "*~?" is kept; two "*~?" in a row give an empty row. Cells are
// neither cut nor checked against the number of columns.
inline void SplitProcBlockRows(const std::vector<std::wstring>& vecColumnHeaders,
                               std::vector<std::wstring>& vecCells, ProcBlockRows& rows)
{
    rows.clear();
    rows.reserve(vecCells.size() / (vecColumnHeaders.size() + 1));
    auto it = vecCells.begin();
    while (it != vecCells.end()) {
        ProcBlockRow& row = rows.emplace_back();
        row.reserve(vecColumnHeaders.size());
        for (; it != vecCells.end(); ++it) {
            if (*it == VAPM_PROCBLOCK_ROW_END) {
                ++it;
                break;
            }
            row.push_back(std::move(*it));
        }
    }
}

// Reads the request wRequestId of the blocking-applications dialog. The key
// is opened read-write as a volatile key and created when it is missing.
// Every value must be there; a value of size 0 is empty. Any failure is
// raised as the framework's error for its Win32 code.
inline void ReadProcBlockInfo(const std::wstring& wstrRequestId, ProcBlockInfo& info, ProcBlockRows& rows)
{
    using namespace VAPM_PROCBLOCK;
    const std::wstring wstrKeyPath = ZTSTD_GetComponentRegKey(L"1103", L"1.0.0.0") + L"\\MESSAGES\\" + wstrRequestId;
    ZTSTD::UniqueKey key;
    ThrowIfFailed(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, wstrKeyPath.c_str(), 0, nullptr, REG_OPTION_VOLATILE,
                                    KEY_READ | KEY_WRITE, nullptr, key.Out(), nullptr),
                  133);

    const struct {
        std::wstring* pwstrValue;
        const wchar_t* szwName;
        int nLine;
    } strings[] = {
        {&info.wstrCaption, ZTRVK_PMBP_CAPTION, 241},     {&info.wstrHeadCaption, ZTRVK_PMBP_HEADCAPT, 242},
        {&info.wstrHeadDesc, ZTRVK_PMBP_HEADDESC, 243},   {&info.wstrRetryBtn, ZTRVK_PMBP_RETRYBTN, 244},
        {&info.wstrIgnoreBtn, ZTRVK_PMBP_IGNOREBTN, 245}, {&info.wstrCancelBtn, ZTRVK_PMBP_CANCELBTN, 246},
    };
    for (const auto& string : strings)
        ThrowIfFailed(RegQueryWString(key.Get(), *string.pwstrValue, string.szwName), string.nLine);
    ThrowIfFailed(RegQueryMultiWString(key.Get(), info.vecColumnHeaders, ZTRVK_PMBP_COLUMNHDR), 247);
    std::vector<std::wstring> vecCells;
    ThrowIfFailed(RegQueryMultiWString(key.Get(), vecCells, ZTRVK_PMBP_PROCBLOCK), 248);

    SplitProcBlockRows(info.vecColumnHeaders, vecCells, rows);
}
