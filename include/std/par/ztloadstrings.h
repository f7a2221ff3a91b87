// Loading the string files ("*.pxloc" beside the program) into the table of
// translations.
#pragma once

namespace ZTSTD {
// Every file is read as a container whose string values, named by key, hold
// the translations; a later file wins. A file that cannot be read is traced
// and skipped; nothing is raised. Without the strings lock the process stops.
void LoadStrings();
}  // namespace ZTSTD
