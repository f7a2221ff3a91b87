/*
 * Splits a command line into a program name and arguments, with separate quoting rules for each. A
 * caller passes null arrays first to learn the sizes, allocates, then calls again to fill; ArgSink
 * makes both passes count alike. Arguments are written back to back into one character array, and
 * the vector points into it.
 */
#include "std/thr/ztcmdline.h"

#include "std/err/errapi.h"

namespace
{
    // Emits into the caller's arrays when they are given and counts either way,
    // so the counting pass and the filling pass walk the line identically.
    class ArgSink
    {
    public:
        ArgSink(wchar_t** argv, wchar_t* args) : m_argv(argv), m_args(args) {}

        void StartArg()
        {
            if (m_argv)
                *m_argv++ = m_args;
            ++m_nArgs;
        }
        void Put(wchar_t ch)
        {
            if (m_args)
                *m_args++ = ch;
            ++m_nChars;
        }
        void PutRepeated(wchar_t ch, int n)
        {
            while (n-- > 0)
                Put(ch);
        }
        void EndArg() { Put(L'\0'); }
        void EndVector()
        {
            if (m_argv)
                *m_argv++ = nullptr;
            // The closing null entry is counted too: "prog a" reports 3 entries and 7 characters,
            // the terminators included.
            ++m_nArgs;
        }
        int Args() const { return m_nArgs; }
        int Chars() const { return m_nChars; }

    private:
        wchar_t** m_argv;
        wchar_t* m_args;
        int m_nArgs = 0;
        int m_nChars = 0;
    };

    bool IsBlank(wchar_t ch) { return ch == L' ' || ch == L'\t'; }

    // The program name takes no escapes: backslashes are plain characters.
    const wchar_t* SplitProgramName(const wchar_t* p, ArgSink& sink)
    {
        sink.StartArg();
        // A quoted name may contain blanks and runs to the closing quote or the end of the line.
        // Text right behind that quote starts the next argument.
        if (*p == L'"')
        {
            for (++p; *p && *p != L'"'; ++p)
                sink.Put(*p);
            if (*p == L'"')
                ++p;
        }
        else
        {
            for (; *p && !IsBlank(*p); ++p)
                sink.Put(*p);
            if (*p)
                ++p;  // the blank after the name is consumed as its terminator
        }
        sink.EndArg();
        return p;
    }

    const wchar_t* SplitOneArg(const wchar_t* p, ArgSink& sink)
    {
        sink.StartArg();
        bool bInQuote = false;
        for (;;)
        {
            // Backslashes are counted first because their meaning depends on what follows. Before
            // a quote they are halved: three give one backslash and a literal quote, four give two
            // backslashes and a quote that switches the mode. Before other characters they all
            // stay.
            int nSlashes = 0;
            while (*p == L'\\')
            {
                ++p;
                ++nSlashes;
            }
            bool bEmit = true;
            if (*p == L'"')
            {
                // After an even count the quote is syntax. In "a""b" the middle pair emits one
                // quote and leaves quoted mode, and the last quote enters it again, so the
                // argument is a"b.
                if (nSlashes % 2 == 0)
                {
                    // Older rule: "" inside quotes yields one literal quote and
                    // also leaves quoted mode.
                    if (bInQuote && p[1] == L'"')
                        ++p;
                    else
                        bEmit = false;
                    bInQuote = !bInQuote;
                }
                nSlashes /= 2;
            }
            sink.PutRepeated(L'\\', nSlashes);
            // Tested only after the backslashes are written, so those ending an argument are kept.
            // The end of the line also closes an open quote.
            if (*p == L'\0' || (!bInQuote && IsBlank(*p)))
                break;
            if (bEmit)
                sink.Put(*p);
            ++p;
        }
        sink.EndArg();
        return p;
    }
}

void ZTSTD_SplitCommandLine(const wchar_t* szwCmdLine, wchar_t** argv, wchar_t* args,
                            int* pnArgs, int* pnChars)
{
    if (!szwCmdLine)
        ZTSTD_THROW_BAD_PARAM("szwCmdLine");
    if (!pnArgs)
        ZTSTD_THROW_BAD_PARAM("pnArgs");
    if (!pnChars)
        ZTSTD_THROW_BAD_PARAM("pnChars");

    ArgSink sink(argv, args);
    const wchar_t* p = SplitProgramName(szwCmdLine, sink);

    for (;;)
    {
        // Blanks are skipped here, so SplitOneArg starts on a real character and an empty argument
        // has to be written as "".
        while (IsBlank(*p))
            ++p;
        if (*p == L'\0')
            break;
        p = SplitOneArg(p, sink);
    }
    sink.EndVector();

    *pnArgs = sink.Args();
    *pnChars = sink.Chars();
}
