// Message maps: a static table per class of (message, notification code, id range)
// -> member function, chained to the base class's table.
#pragma once

#include <windows.h>

#include "afxlite/afxres.h"

class CCmdTarget;
using AFX_PMSG = void (CCmdTarget::*)();

// The handler of an entry, one member per signature; AfxSig says which is set.
union AFX_PMSG_ANY {
    AFX_PMSG pfn_vv;
    void (CCmdTarget::*pfn_vw)(UINT_PTR);
    void (CCmdTarget::*pfn_vNMHDRpl)(NMHDR*, LRESULT*);
};

// How a table entry's member function is called.
enum AfxSig : UINT {
    AfxSig_end = 0,
    AfxSig_vv,         // void ()                 commands, WM_DESTROY
    AfxSig_vw,         // void (UINT_PTR)         WM_TIMER
    AfxSig_vNMHDRpl,   // void (NMHDR*, LRESULT*) WM_NOTIFY
};

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;  // window message (WM_COMMAND, WM_NOTIFY, WM_TIMER, ...)
    UINT nCode;     // notification code; CN_COMMAND for commands
    UINT nID;       // first control or command id (0 for window messages)
    UINT nLastID;   // last id of the range
    AfxSig nSig;
    AFX_PMSG_ANY pfn;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

class CCmdTarget {
public:
    CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;
    virtual ~CCmdTarget() = default;

    // Routes a command (WM_COMMAND with its notification code) through the map;
    // true when an entry handled it.
    virtual bool OnCmdMsg(UINT nID, UINT nCode);

    // The entry of this object's map chain for the message, code and id, or null.
    const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT nMessage, UINT nCode, UINT nID) const;

    // Calls an entry's member function by its signature; false for an unknown signature.
    bool DispatchEntry(const AFX_MSGMAP_ENTRY& entry, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

    virtual const AFX_MSGMAP* GetMessageMap() const;
    static const AFX_MSGMAP* GetThisMessageMap();
};

#define DECLARE_MESSAGE_MAP()                           \
public:                                                 \
    static const AFX_MSGMAP* GetThisMessageMap();       \
    const AFX_MSGMAP* GetMessageMap() const override;   \
private:

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                           \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }    \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                      \
    {                                                                                    \
        using ThisClass [[maybe_unused]] = theClass;                                     \
        using TheBaseClass = baseClass;                                                  \
        static const AFX_MSGMAP_ENTRY s_entries[] = {

#define END_MESSAGE_MAP()                                                                \
            { 0, 0, 0, 0, AfxSig_end, { nullptr } }                                      \
        };                                                                               \
        static const AFX_MSGMAP s_map = { &TheBaseClass::GetThisMessageMap, &s_entries[0] }; \
        return &s_map;                                                                   \
    }

// The first cast checks the handler's exact signature, the second moves it to the
// base class, into the union member of that signature.
#define AFX_MSGMAP_PFN(member, ret, args, memberFxn) \
    { .member = static_cast<ret (CCmdTarget::*) args>(static_cast<ret (ThisClass::*) args>(memberFxn)) }

#define ON_COMMAND(id, memberFxn) \
    { WM_COMMAND, CN_COMMAND, static_cast<UINT>(id), static_cast<UINT>(id), AfxSig_vv, \
      AFX_MSGMAP_PFN(pfn_vv, void, (), memberFxn) },

#define ON_CONTROL(wNotifyCode, id, memberFxn) \
    { WM_COMMAND, static_cast<UINT>(wNotifyCode), static_cast<UINT>(id), static_cast<UINT>(id), AfxSig_vv, \
      AFX_MSGMAP_PFN(pfn_vv, void, (), memberFxn) },

#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)

#define ON_NOTIFY(wNotifyCode, id, memberFxn) \
    { WM_NOTIFY, static_cast<UINT>(wNotifyCode), static_cast<UINT>(id), static_cast<UINT>(id), AfxSig_vNMHDRpl, \
      AFX_MSGMAP_PFN(pfn_vNMHDRpl, void, (NMHDR*, LRESULT*), memberFxn) },

#define ON_MESSAGE_VOID(message, memberFxn) \
    { static_cast<UINT>(message), 0, 0, 0, AfxSig_vv, AFX_MSGMAP_PFN(pfn_vv, void, (), memberFxn) },

#define ON_MESSAGE_TIMER(memberFxn) \
    { WM_TIMER, 0, 0, 0, AfxSig_vw, AFX_MSGMAP_PFN(pfn_vw, void, (UINT_PTR), memberFxn) },
