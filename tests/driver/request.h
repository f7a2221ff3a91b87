// A request as the management agent leaves it: a key under HKEY_LOCAL_MACHINE
// named by the request id, holding typed values. Values can be written as
// raw bytes with any type and size, so malformed requests are as easy to make
// as good ones. Deleting the key is the withdrawal.
#pragma once

#include "tests/driver/unique.h"

#include <string>
#include <vector>

namespace agentdrv {

// Parent of every request key, under HKEY_LOCAL_MACHINE.
extern const wchar_t kMessagesKeyPath[];

std::wstring RequestKeyPath(const std::wstring& id);

// A fresh id in the form of a braced upper-case GUID.
std::wstring NewRequestId();

// Raw registry value: exactly the bytes given, with the type given.
struct RegValue {
    std::wstring name;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;

    static RegValue String(std::wstring name, const std::wstring& text, DWORD type = REG_SZ);  // with NUL
    static RegValue StringNoNul(std::wstring name, const std::wstring& text, DWORD type = REG_SZ);
    static RegValue MultiString(std::wstring name, const std::vector<std::wstring>& items);
    static RegValue Dword(std::wstring name, DWORD value);
    static RegValue Qword(std::wstring name, ULONGLONG value);
    static RegValue Bytes(std::wstring name, DWORD type, std::vector<BYTE> data);
};

class Request {
public:
    // Creates (or opens) the request key. The destructor deletes it unless it
    // was withdrawn already or Keep() was called.
    explicit Request(std::wstring id = NewRequestId(), bool isVolatile = false);
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;
    ~Request();

    const std::wstring& Id() const { return m_id; }
    std::wstring KeyPath() const { return RequestKeyPath(m_id); }

    Request& Set(const RegValue& value);
    Request& SetRaw(const std::wstring& name, DWORD type, const void* data, DWORD size);
    Request& SetString(const std::wstring& name, const std::wstring& text) { return Set(RegValue::String(name, text)); }
    Request& SetDword(const std::wstring& name, DWORD value) { return Set(RegValue::Dword(name, value)); }
    Request& SetMultiString(const std::wstring& name, const std::vector<std::wstring>& items) {
        return Set(RegValue::MultiString(name, items));
    }
    Request& DeleteValue(const std::wstring& name);

    // Deletes the key with everything below it. Harmless when already gone.
    void Withdraw();
    void Keep() { m_keep = true; }

    static bool Exists(const std::wstring& id);
    static void Withdraw(const std::wstring& id);

private:
    std::wstring m_id;
    UniqueKey m_key;
    bool m_keep = false;
};

}  // namespace agentdrv
