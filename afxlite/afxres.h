// Command and resource ids shared by the dialog layer and the resource scripts
// (kept to plain #defines so the resource compiler can read this file).
#pragma once

#define ID_HELP 0xE146

#define CN_COMMAND 0
