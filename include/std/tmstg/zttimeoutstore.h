// The process timeout store: keeps objects under a key for a lifetime and
// tells each object when it is removed. The framework only looks the store
// up; a process that wants one provides it (this program provides none).
#pragma once

#include "std/base/ztbase.h"

namespace ZTTMSG {

// An object kept in a timeout store.
class TimeoutObject : public ZTSTD::ZTBaseQI {
public:
    // The interface the object is kept as (a constant text).
    virtual const char* GetInterfaceName() = 0;
    // The store has removed the object: the key it was kept under, and
    // whether its lifetime ran out (rather than a removal by key).
    virtual void ZTTMSG_OnRemoved(const wchar_t* szwKey, bool bExpired) = 0;
    // Whether a find renews the object's lifetime.
    virtual bool ZTTMSG_RenewOnFind() = 0;
};

// A store is expected to be safe across threads.
class TimeoutStore : public ZTSTD::ZTBase {
public:
    // Keeps the object (with a reference of its own) under the key; once the
    // lifetime has run out, at the latest, it removes it and calls
    // ZTTMSG_OnRemoved. A key already taken raises "ZTSTD" 1208 or 1224.
    virtual void Add(TimeoutObject* pObject, long nLifetimeMs, const wchar_t* szwKey) = 0;
    // Removes the object kept under the key, if any.
    virtual void Remove(const wchar_t* szwKey) = 0;
    // The object kept under the key with a reference for the caller; "ZTSTD"
    // 1186 when there is none.
    virtual void Find(const wchar_t* szwKey, TimeoutObject** ppObject) = 0;
};

}  // namespace ZTTMSG

namespace ZTSCH {
// The scheduler a process store runs on.
class Scheduler {
public:
    virtual ~Scheduler() = default;
};
}  // namespace ZTSCH

// The process store with a reference for the caller. ppStore non-null and
// empty ("ZTSTD" 1187 "ppStore"); no store: "ZTSTD" 1185 with "ZTTMSG".
void ZTTMSG_GetTimeoutStore(ZTTMSG::TimeoutStore** ppStore);
// For a process that provides a store (null removes it); the store and the
// scheduler held are released at exit at the latest.
void ZTTMSG_SetTimeoutStore(ZTTMSG::TimeoutStore* pStore);
void ZTTMSG_SetScheduler(ZTSCH::Scheduler* pScheduler);
