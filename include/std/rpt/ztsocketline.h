// One report as the collector reads it: a JSON object on one line of UTF-8,
// no blanks, ended by a line feed.
#pragma once

#include <string>

namespace ZTGSR {

// {"descr":text,"id":id,"name":"tqp_event","type":"gauge","value":1,"ztinst":instance,"severity":severity}
// and a line feed. Null texts count as empty.
std::string BuildReportLine(const wchar_t* szwText, int nId, const wchar_t* szwInstance, int nSeverity);

// Appends the text as UTF-8 with tab, line feed, carriage return, double
// quote and backslash escaped and every other character below 32 dropped. A
// surrogate without its partner becomes U+FFFD, as the system's conversion
// does.
void AppendEscapedUtf8(std::string& strOut, const wchar_t* szwText);

}  // namespace ZTGSR
