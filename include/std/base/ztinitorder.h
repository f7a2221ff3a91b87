// Construction order of the process-wide objects that something reads before
// or after the program's entry. The program's own globals come first (its
// application object's constructor touches no framework facility), then the
// framework's in this order; the run time destroys them in reverse at exit.
// Without a priority the run time would build them in reverse link order.
// Use as __attribute__((init_priority(ZTSTD_INIT_ORDER_...))).
#pragma once

#define ZTSTD_INIT_ORDER_PROGRAM 101

#define ZTSTD_INIT_ORDER_WAIT_EVENT 998
#define ZTSTD_INIT_ORDER_LOCALISED_STRINGS 999
#define ZTSTD_INIT_ORDER_INIT_LOCK 1000
#define ZTSTD_INIT_ORDER_RANDOM_GENERATOR 1001
#define ZTSTD_INIT_ORDER_PROCESS_ARGS 1002
#define ZTSTD_INIT_ORDER_TRACE 1003
#define ZTSTD_INIT_ORDER_LOCK_MIRRORING 1004
#define ZTSTD_INIT_ORDER_FILE_UNIT_TEST 1005
#define ZTSTD_INIT_ORDER_TMP_MODULE_LOCK 1006
#define ZTSTD_INIT_ORDER_TIME_BASES 1007
#define ZTSTD_INIT_ORDER_HOLDER_LOCKS 1008
#define ZTSTD_INIT_ORDER_C_LOCALE 1009
#define ZTSTD_INIT_ORDER_CHARACTER_CLASSES 1010
#define ZTSTD_INIT_ORDER_THREAD_MODULE 1011
#define ZTSTD_INIT_ORDER_LIMITS_TABLES 1012
#define ZTSTD_INIT_ORDER_WINDOWS_VERSION 1013
#define ZTSTD_INIT_ORDER_CRASH_DUMPER_LOCK 1014
#define ZTSTD_INIT_ORDER_SENSITIVE_NAMES 1015
#define ZTSTD_INIT_ORDER_SOAP_HEAP 1016
