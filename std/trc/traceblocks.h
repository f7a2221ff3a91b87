// The lines a trace file starts and ends with; they carry no line prefix.
#pragma once

#include <ostream>
#include <string>

namespace ZTSTDTRC {

// The build's own version, as the program's version resource states it.
constexpr const wchar_t* kTraceVersion = L"1.0.0.0";

// "dd.mm.yyyy hh:mm:ss.mmm" of now.
std::wstring LocalTimeText();
std::wstring FormatHeaderLine();
std::wstring FormatClosingLine();
// The system line, ending with its two line feeds.
std::wstring FormatSystemLine();
// "Environment:" and one line per variable, secrets masked.
void WriteEnvironmentBlock(std::wostream& out);

}  // namespace ZTSTDTRC
