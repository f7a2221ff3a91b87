// Several processes may append to one trace file. The C run-time's append
// is a seek to the end and a write, so two writers can land on the same
// offset and one line is lost. Every write of a file that another process
// also has open is therefore made under an exclusive lock on one byte far
// past any real end. A byte-range lock costs two round trips to the kernel
// (far more under Wine), so the writers of one file count themselves in a
// small shared block; while a process is the file's only writer it writes
// without the lock.
#pragma once

#include <windows.h>

#include <cstdio>

namespace ZTSTDTRC {

class AppendWriters {
public:
    AppendWriters() = default;
    ~AppendWriters() { Leave(); }
    AppendWriters(const AppendWriters&) = delete;
    AppendWriters& operator=(const AppendWriters&) = delete;

    // Joins the writers of the open file; without the shared block every
    // write takes the lock.
    void Join(FILE* pFile);
    void Leave();

    // Around each write (and the close).
    class Scope {
    public:
        Scope(AppendWriters& writers, FILE* pFile);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        // A close releases the lock with the handle.
        void Forget() { m_bLocked = false; }
        // Whether a direct write must first move to the end: always when
        // others write too, else only when some writer came since this
        // process last put its position at the end.
        bool NeedSeek() const { return m_bSeek; }

    private:
        AppendWriters& m_writers;
        HANDLE m_hFile = nullptr;
        bool m_bLocked = false;
        bool m_bInFlight = false;
        bool m_bSeek = true;
    };

private:
    struct Shared {
        volatile LONG nWriters;   // processes with the file open for tracing
        volatile LONG nInFlight;  // unlocked writes going on now
        volatile LONG nJoins;     // every join, so a writer sees that others came
    };

    HANDLE m_hMapping = nullptr;
    Shared* m_pShared = nullptr;
    bool m_bPositioned = false;
    LONG m_nSeenJoins = 0;
};

}  // namespace ZTSTDTRC
