// Resource ids of the program (read by the resource compiler too).
#pragma once

#define IDR_MAINFRAME 129
