#pragma once

// Splits a wide command line into an argument vector with the classic Windows
// rules. Call once with null argv/args to learn the sizes, then again with an
// array of *pnArgs pointers and a buffer of *pnChars characters to fill them.
// *pnArgs counts the program name and the terminating null entry; *pnChars
// counts every terminating zero.
void ZTSTD_SplitCommandLine(const wchar_t* szwCmdLine, wchar_t** argv, wchar_t* args,
                            int* pnArgs, int* pnChars);
