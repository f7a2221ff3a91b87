// Reads a small text file line by line whatever its encoding: UTF-8, UTF-16LE
// and UTF-16BE by their byte-order marks; a file without a mark as UTF-8 or
// as the system code page, as its creator asks. A file in cloud storage is
// read from a local copy that goes with the reader.
#pragma once

#include <string>

#include "std/base/ztbase.h"

namespace ZTSTD {

// Answers "ZTSTD::ZTBaseQI" and "ZTSTD::TextFileLineReader".
class TextFileLineReader : public ZTBaseQI {
public:
    // The next line without its line end; empty at the end of the file.
    virtual void ReadLine(std::wstring& wstrLine) = 0;
    // The next line as the file's bytes; only for single-byte files (the
    // system code page or UTF-8), else "ZTSTD" 1192.
    virtual void ReadLineA(std::string& strLine) = 0;
    // True once a read has met the end of the file.
    virtual bool IsEof() = 0;
};

}  // namespace ZTSTD

// szwFileName non-null and non-empty, ppReader non-null and empty ("ZTSTD"
// 1187). Opening and reading failures are the mapped errno errors, a UTF-32
// file "ZTSTD" 1192; after a failure no reader exists. The caller owns the
// reference.
void ZTSTD_CreateTextFileLineReader(const wchar_t* szwFileName, bool bUtf8Default,
                                    ZTSTD::TextFileLineReader** ppReader);
