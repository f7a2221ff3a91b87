/*
 * Decides whether an environment variable name is on a fixed list, ignoring case. The list is
 * sorted once, on the first query, and later queries run a binary search on that sorted copy.
 * Sorting and searching must use the same comparison, or the search would miss names that are
 * present.
 */
#include "std/trc/tracesensitive.h"

#include "std/trc/ztsensitivenames.h"

#include <algorithm>
#include <cstddef>
#include <cwchar>
#include <cwctype>
#include <string_view>
#include <vector>

namespace ZTSTDTRC {

namespace {

// The order here is free, since lookups use the sorted copy. Spellings that differ only in case,
// such as https_proxy and HTTPS_PROXY, compare equal and do not disturb the search.
constexpr const wchar_t* kSensitiveNames[] = {
    L"ACCESS_TOKEN", L"ACCESS_TOKEN_TTL", L"CMD_ACCESS_TOKEN", L"DB_PASSWORD", L"dev_encFDEKey", L"HDS_CERT_PASS",
    L"https_proxy", L"http_proxy", L"HTTPS_PROXY", L"HTTP_PROXY", L"ZTASGNBUG_MAIL_PWD", L"ZTASGNBUG_USER_PASSWORD",
    L"ZTCLOUD_AZURE_CLIENT_SECRET", L"ZTCLOUD_AZURESQL_PASSWORD", L"ZTCLOUD_GOOGLE_IAM_CLIENT_SECRET",
    L"ZTCLOUD_IAM_CLIENT_SECRET", L"ZTCLOUD_RDS_PASSWORD", L"ZTCST_RDS_PASSWORD", L"ZTDBCON_PASSWORD",
    L"ZTEVP_ND_EMAIL_ESMTP_PASSWORD", L"ZTEVP_ND_SMS_EMAIL_ESMTP_PASSWORD", L"ZTMIGR_DEVICEKEY_PASSWORD",
    L"ZTRVK_B2BC_CERT_PRVPWD_PLAINTEXT", L"ZTRVK_PROXYHOST_PASSWORD1", L"ZTRVK_PROXYHOST_PASSWORD", L"ZTSPL_USER_PWD",
    L"ZTSPL_USER_PWD_ENCRYPTED", L"ZTSRV_PROXY_PASSWORD", L"ZTTFS_ACCOUNT_PASS", L"ZTTST_ENV_SSH_PWD",
    L"ZTTST_SVC_ACCOUNT_PASSWORD", L"MSSQLSRV_PASSWORD", L"MYSQL_PASSWORD", L"Password", L"PGPASSWORD",
    L"ProxyPassword", L"REFRESH_TOKEN", L"REFRESH_TOKEN_TTL", L"RIUSERPASSWORD", L"SERVICESACCOUNTPWD",
    L"SVC_PASSWORD", L"SYSTEM_ACCESSTOKEN", L"UninstallPwd", L"USER_PASSWORD", L"wstrPass", L"wstrPassMD5",
    L"wstrPassSHA256", L"ZTSRV_UNATT_DBMS_PASSWORD", L"DUVAPL_API_KEY", L"ZTCONN_OAUTH2_CLIENT_SECRET_ID",
    L"AZURE_FDE_CLIENT_SECRET", L"ZTSRV_AZURE_FDE_CLIENT_SECRET", L"MSSQLACCOUNTPWD",
};
// Adding or removing a name without changing this count stops the build.
static_assert(sizeof(kSensitiveNames) / sizeof(kSensitiveNames[0]) == 53);

}  // namespace

std::span<const wchar_t* const> SensitiveNameTable() {
    return kSensitiveNames;
}

namespace {

// Ordinal comparison after upper-casing each unit.
int CompareNoCase(std::wstring_view a, std::wstring_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const wint_t ca = towupper(a[i]);
        const wint_t cb = towupper(b[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // When one name is the start of the other, the shorter sorts first: ACCESS_TOKEN comes before
    // ACCESS_TOKEN_TTL.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The tracer's own copy, sorted for a binary search.
const std::vector<std::wstring_view>& SortedNames() {
    // A local static is initialized once even when several threads arrive together. The views
    // point at string literals, so they stay valid for the whole run.
    static const std::vector<std::wstring_view> s_vec = [] {
        const auto table = SensitiveNameTable();
        std::vector<std::wstring_view> v(table.begin(), table.end());
        std::sort(v.begin(), v.end(), [](std::wstring_view a, std::wstring_view b) { return CompareNoCase(a, b) < 0; });
        return v;
    }();
    return s_vec;
}

}  // namespace

// The text needs no terminator, as nChars sets its end. Only whole names match: "password" is
// found through "Password", but "MY_PASSWORD" and an empty name are not.
bool IsSensitiveEnvName(const wchar_t* pName, size_t nChars) {
    const std::wstring_view name(pName, nChars);
    const auto& names = SortedNames();
    const auto it = std::lower_bound(names.begin(), names.end(), name,
                                     [](std::wstring_view a, std::wstring_view b) { return CompareNoCase(a, b) < 0; });
    // lower_bound gives the first entry not below the name, which may be a different one, so
    // equality is checked too.
    return it != names.end() && CompareNoCase(*it, name) == 0;
}

}  // namespace ZTSTDTRC
