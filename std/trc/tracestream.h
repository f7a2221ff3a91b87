// A wide stream that hands every completed line to a policy; empty lines
// are dropped.
#pragma once

#include <cstdio>
#include <ostream>
#include <streambuf>
#include <string>

#include "std/trc/traceinfo.h"

namespace ZTSTDTRC {

// Writes each line with its line feed to a stdio stream (no prefix).
class FileTracer {
public:
    explicit FileTracer(FILE* pFile) : m_pFile(pFile) {}
    void WriteTraceLine(const std::wstring& wstrLine) {
        if (m_pFile)
            fwprintf(m_pFile, L"%ls\n", wstrLine.c_str());
    }

private:
    FILE* m_pFile;
};

// Passes each line to the tracer's queue sink at level 0.
class QueueTracer {
public:
    explicit QueueTracer(ZTSTD::TraceQueueSink* pSink) : m_pSink(pSink) {}
    void WriteTraceLine(const std::wstring& wstrLine) {
        if (m_pSink)
            m_pSink->Write(0, wstrLine.c_str());
    }

private:
    ZTSTD::TraceQueueSink* m_pSink;
};

// Writes each line as a trace line of the process tracer.
class DefTracer {
public:
    DefTracer(int nLevel, const wchar_t* szwModule) : m_nLevel(nLevel), m_szwModule(szwModule) {}
    void WriteTraceLine(const std::wstring& wstrLine);

private:
    int m_nLevel;
    const wchar_t* m_szwModule;
};

template <class Policy>
class basic_tracebuff : public std::wstreambuf, public Policy {
public:
    template <class... A>
    explicit basic_tracebuff(A&&... args) : Policy(std::forward<A>(args)...) {}
    ~basic_tracebuff() override { overflow(L'\n'); }

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        Put(traits_type::to_char_type(c));
        return c;
    }
    std::streamsize xsputn(const wchar_t* s, std::streamsize n) override {
        for (std::streamsize i = 0; i < n; ++i)
            Put(s[i]);
        return n;
    }

private:
    void Put(wchar_t c) {
        if (c != L'\n') {
            m_wstrLine.push_back(c);
            return;
        }
        if (!m_wstrLine.empty())
            this->WriteTraceLine(m_wstrLine);
        m_wstrLine.clear();
    }

    std::wstring m_wstrLine;
};

template <class Policy>
class basic_tracestream : public std::wostream {
public:
    template <class... A>
    explicit basic_tracestream(A&&... args) : std::wostream(nullptr), m_buf(std::forward<A>(args)...) {
        rdbuf(&m_buf);
    }
    ~basic_tracestream() override { flush(); }

private:
    basic_tracebuff<Policy> m_buf;
};

}  // namespace ZTSTDTRC
