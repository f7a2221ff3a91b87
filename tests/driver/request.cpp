/*
 * Creates, fills and deletes the registry keys that stand for requests, and builds the values that
 * go into them. The RegValue factories turn text and numbers into exact bytes, which Set hands to
 * SetRaw unchanged. A Request holds its key open from construction until its own Withdraw, after
 * which setting or deleting values raises. Its destructor takes the same path unless Keep was
 * called, while the static functions need only an id.
 */
#include "tests/driver/request.h"

#include "tests/driver/driver_error.h"

#include <wincrypt.h>

#include <cstdio>
#include <cstring>

namespace agentdrv {

const wchar_t kMessagesKeyPath[] = L"Software\\ZemtrakLab\\Components\\34\\1103\\1.0.0.0\\MESSAGES";

std::wstring RequestKeyPath(const std::wstring& id) { return std::wstring(kMessagesKeyPath) + L"\\" + id; }

std::wstring NewRequestId() {
    BYTE bytes[16];
    HCRYPTPROV provider = 0;
    // CRYPT_VERIFYCONTEXT asks for no stored key container, which random bytes do not need.
    if (!CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT | CRYPT_SILENT))
        ThrowLastError("CryptAcquireContextW");
    BOOL ok = CryptGenRandom(provider, sizeof bytes, bytes);
    // Read before the provider is released, as that call may change it.
    DWORD error = GetLastError();
    CryptReleaseContext(provider, 0);
    if (!ok) ThrowWin32("CryptGenRandom", error);
    // Marks the id as a random (version 4) GUID: 0xAB in byte 6 becomes 0x4B. Byte 8 gets the top
    // bits 10, so 0xFF becomes 0xBF.
    bytes[6] = static_cast<BYTE>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<BYTE>((bytes[8] & 0x3F) | 0x80);
    // The text has 38 characters, 32 digits, 4 hyphens and 2 braces, plus the NUL.
    wchar_t text[40];
    swprintf(text, 40, L"{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", bytes[0],
             bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
             bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

namespace {

std::vector<BYTE> WideBytes(const std::wstring& text, bool withNul) {
    // A size in bytes: "Hi" gives 6 with the NUL and 4 without. Empty text without the NUL gives
    // no bytes at all.
    size_t size = (text.size() + (withNul ? 1 : 0)) * sizeof(wchar_t);
    std::vector<BYTE> out(size);
    if (size) std::memcpy(out.data(), text.c_str(), size);
    return out;
}

}  // namespace

RegValue RegValue::String(std::wstring name, const std::wstring& text, DWORD type) {
    return {std::move(name), type, WideBytes(text, true)};
}

RegValue RegValue::StringNoNul(std::wstring name, const std::wstring& text, DWORD type) {
    return {std::move(name), type, WideBytes(text, false)};
}

RegValue RegValue::MultiString(std::wstring name, const std::vector<std::wstring>& items) {
    std::wstring joined;
    for (const auto& item : items) {
        joined += item;
        joined.push_back(L'\0');
    }
    // Each item has its own NUL, and one more closes the list: a and bc make 6 characters, 12
    // bytes. No items leave a single NUL. An empty item looks like the end of the list to a usual
    // reader.
    return {std::move(name), REG_MULTI_SZ, WideBytes(joined, true)};
}

RegValue RegValue::Dword(std::wstring name, DWORD value) {
    std::vector<BYTE> data(sizeof value);
    std::memcpy(data.data(), &value, sizeof value);
    return {std::move(name), REG_DWORD, std::move(data)};
}

RegValue RegValue::Qword(std::wstring name, ULONGLONG value) {
    std::vector<BYTE> data(sizeof value);
    std::memcpy(data.data(), &value, sizeof value);
    return {std::move(name), REG_QWORD, std::move(data)};
}

RegValue RegValue::Bytes(std::wstring name, DWORD type, std::vector<BYTE> data) {
    return {std::move(name), type, std::move(data)};
}

Request::Request(std::wstring id, bool isVolatile) : m_id(std::move(id)) {
    // The agent's MESSAGES key is persistent. Creating a volatile request first
    // would make every missing parent volatile too, and a persistent request
    // written after that fails with 1021.
    HKEY parent = nullptr;
    LSTATUS status = RegCreateKeyExW(HKEY_LOCAL_MACHINE, kMessagesKeyPath, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                     KEY_READ, nullptr, &parent, nullptr);
    if (status != ERROR_SUCCESS) ThrowWin32("RegCreateKeyExW", static_cast<DWORD>(status));
    RegCloseKey(parent);
    // An existing key is opened with the values it already has, and it keeps the volatility it was
    // created with.
    status = RegCreateKeyExW(HKEY_LOCAL_MACHINE, KeyPath().c_str(), 0, nullptr,
                                     isVolatile ? REG_OPTION_VOLATILE : REG_OPTION_NON_VOLATILE,
                                     KEY_READ | KEY_WRITE, nullptr, m_key.Out(), nullptr);
    if (status != ERROR_SUCCESS) ThrowWin32("RegCreateKeyExW", static_cast<DWORD>(status));
}

Request::~Request() {
    // A kept request only has its handle closed, by m_key's own destructor.
    if (m_keep) return;
    try {
        Withdraw();
    } catch (const DriverError&) {
        // A destructor must not throw; a key left behind is named by its
        // unique id and harms no other request.
    }
}

Request& Request::Set(const RegValue& value) {
    return SetRaw(value.name, value.type, value.data.data(), static_cast<DWORD>(value.data.size()));
}

Request& Request::SetRaw(const std::wstring& name, DWORD type, const void* data, DWORD size) {
    // The handle is empty only after Withdraw on this object; a deletion by id leaves it open, and
    // the registry call then reports the failure.
    if (!m_key) ThrowUsage("request " + Narrow(m_id) + " was withdrawn");
    LSTATUS status = RegSetValueExW(m_key.Get(), name.c_str(), 0, type, static_cast<const BYTE*>(data), size);
    if (status != ERROR_SUCCESS) ThrowWin32("RegSetValueExW", static_cast<DWORD>(status));
    return *this;
}

Request& Request::DeleteValue(const std::wstring& name) {
    if (!m_key) ThrowUsage("request " + Narrow(m_id) + " was withdrawn");
    LSTATUS status = RegDeleteValueW(m_key.Get(), name.c_str());
    // A value that was not there counts as deleted, so the call can be repeated.
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
        ThrowWin32("RegDeleteValueW", static_cast<DWORD>(status));
    return *this;
}

void Request::Withdraw() {
    // Closed first, because a deleted key does not fully vanish while a handle to it is open.
    m_key.Reset();
    Withdraw(m_id);
}

bool Request::Exists(const std::wstring& id) {
    UniqueKey key;
    // False for every failure to open, so a key that may not be read looks the same as a missing
    // one.
    return RegOpenKeyExW(HKEY_LOCAL_MACHINE, RequestKeyPath(id).c_str(), 0, KEY_READ, key.Out()) == ERROR_SUCCESS;
}

void Request::Withdraw(const std::wstring& id) {
    // An empty id names the parent key itself, which is never ours to delete.
    if (id.empty()) ThrowUsage("refusing to delete the key of an empty request id");
    // A missing key is accepted below, which lets the destructor follow an earlier withdrawal
    // without raising.
    LSTATUS status = RegDeleteTreeW(HKEY_LOCAL_MACHINE, RequestKeyPath(id).c_str());
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
        ThrowWin32("RegDeleteTreeW", static_cast<DWORD>(status));
}

}  // namespace agentdrv
