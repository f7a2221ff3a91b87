// Marks the program's globals that must exist before any framework global.
#pragma once

#define OMBREL_FIRST_INIT __attribute__((init_priority(101)))
