// A timeout store on a clock of the test's own: objects leave it only when
// the test advances the clock past their lifetime. Safe across threads.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "std/base/cpointer.h"
#include "std/err/errapi.h"
#include "std/err/errcodes.h"
#include "std/tmstg/zttimeoutstore.h"

class FakeTimeoutStoreBase : public ZTTMSG::TimeoutStore {
public:
    void Add(ZTTMSG::TimeoutObject* pObject, long nLifetimeMs, const wchar_t* szwKey) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_nAdds;
        if (m_nAddError)
            ZTERR_THROW(L"ZTSTD", m_nAddError, nullptr);
        if (m_entries.count(szwKey))
            ZTERR_THROW(L"ZTSTD", 1208, nullptr);
        pObject->AddRef();
        m_entries[szwKey] = {ZTSTD::CPointer<ZTTMSG::TimeoutObject>(pObject), m_nNowMs + nLifetimeMs};
    }
    void Remove(const wchar_t* szwKey) override {
        ZTSTD::CPointer<ZTTMSG::TimeoutObject> pObject;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto it = m_entries.find(szwKey);
            if (it == m_entries.end())
                return;
            pObject = std::move(it->second.first);
            m_entries.erase(it);
        }
        pObject->ZTTMSG_OnRemoved(szwKey, false);
    }
    void Find(const wchar_t* szwKey, ZTTMSG::TimeoutObject** ppObject) override {
        ZTSTD_CHECK_OUT_PARAM(ppObject);
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_entries.find(szwKey);
        if (it == m_entries.end())
            ZTERR_THROW(L"ZTSTD", ZTSTD_ERR::NotFound, nullptr);
        it->second.first.CopyTo(ppObject);
    }

    // Moves the clock on; what has outlived its lifetime leaves, in key order.
    void Advance(long long nMs) {
        std::vector<std::pair<std::wstring, ZTSTD::CPointer<ZTTMSG::TimeoutObject>>> leaving;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_nNowMs += nMs;
            for (auto it = m_entries.begin(); it != m_entries.end();) {
                if (it->second.second <= m_nNowMs) {
                    leaving.emplace_back(it->first, std::move(it->second.first));
                    it = m_entries.erase(it);
                } else {
                    ++it;
                }
            }
        }
        for (auto& entry : leaving)
            entry.second->ZTTMSG_OnRemoved(entry.first.c_str(), true);
    }
    // Keeps an object of the test's choice, for ever.
    void Plant(const wchar_t* szwKey, ZTTMSG::TimeoutObject* pObject) {
        std::lock_guard<std::mutex> lock(m_mutex);
        pObject->AddRef();
        m_entries[szwKey] = {ZTSTD::CPointer<ZTTMSG::TimeoutObject>(pObject), 1LL << 62};
    }
    // Every add raises this "ZTSTD" code from now on (0: none).
    void FailAdds(int nCode) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_nAddError = nCode;
    }
    std::vector<std::wstring> Keys() {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::wstring> keys;
        for (const auto& entry : m_entries)
            keys.push_back(entry.first);
        return keys;
    }
    int Adds() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_nAdds;
    }
    ~FakeTimeoutStoreBase() override = default;

private:
    std::mutex m_mutex;
    long long m_nNowMs = 0;
    int m_nAddError = 0;
    int m_nAdds = 0;
    std::map<std::wstring, std::pair<ZTSTD::CPointer<ZTTMSG::TimeoutObject>, long long>> m_entries;
};

// Lives on the test's stack: the counts do not own it.
using FakeTimeoutStore = ZTSTD::StackRcClassImpl<FakeTimeoutStoreBase>;
