// Message texts and localisation templates of the core framework's modules.
#include "std/err/errcodes.h"

namespace {

// Codes 1180 to 1231, in printf style. The number and types of the arguments are fixed by the text
// alone, so a changed conversion must be matched wherever the code is raised: 1187 needs one
// narrow string, 1181 an unsigned number and then a wide string. Win32ErrorToStdCode returns codes
// from this table as literals, for example 1184 for Win32 error 5, so a renumbered row would give
// that error another text. A code must appear once, because registration keeps the last text of a
// repeated one.
const ZTERR::ErrorTableEntry g_stdMessages[] = {
    {1180, L"No error"},
    {1181, L"System error 0x%X (%ls)"},
    {1182, L"Unspecified error"},
    {1183, L"Not enough memory"},
    {1184, L"Access denied"},
    {1185, L"Object %ls is not initialized"},
    {1186, L"Object not found"},
    {1187, L"Bad parameter \"%hs\""},
    {1188, L"Index value is out of range"},
    {1189, L"Handle is invalid"},
    {1190, L"Buffer too small"},
    {1191, L"Object size is too large"},
    {1192, L"Data is corrupted or has an unknown format"},
    {1193, L"Operation is not permitted"},
    {1194, L"Function is not implemented"},
    {1195, L"Resource is unavailable"},
    {1196, L"Unexpected critical fault"},
    {1197, L"Operation failed because the timeout period expired"},
    {1198, L"Assertion \"%hs\" failed"},
    {1199, L"Operation canceled"},
    {1200, L"Signature mismatch for file '%ls'"},
    {1201, L"%ls-ODBC error \"%ls\""},
    {1202, L"ADO error. Code: 0x%x, message: \"%ls\", description: \"%ls\", source: \"%ls\", GUID: \"%ls\""},
    {1203, L"Unsupported (%ls, %ls)"},
    {1204, L"Unsupported (%d, , %ls, %ls)"},
    {1205, L"No such file or directory"},
    {1206, L"Input/output error"},
    {1207, L"No such device or address"},
    {1208, L"File exists"},
    {1209, L"No such device"},
    {1210, L"Not a directory"},
    {1211, L"Is a directory"},
    {1212, L"Too many open files in system"},
    {1213, L"Too many open files"},
    {1214, L"Inappropriate I/O control operation"},
    {1215, L"No space left on device"},
    {1216, L"Invalid seek"},
    {1217, L"Read-only file system"},
    {1218, L"Filename too long"},
    {1219, L"Directory not empty"},
    {1220, L"Couldn't create thread. Thread name - '%ls'. System error - %d."},
    {1221, L"Unittest fake error: %s"},
    {1222, L"Thread param \"%ls\" already exists in thread store for this thread (thread id 0x%010x)."},
    {1223, L"Thread param \"%ls\" does not exists in thread store for this thread (thread id 0x%010x)."},
    {1224, L"Object exists."},
    {1225, L"Unexpected fault."},
    {1226, L"OpenSSL function returned failure."},
    {1227, L"Cannot check functionality, test environment is unstable."},
    {1228, L"Invalid UNICODE string passed in '%hs' parameter."},
    {1229, L"Functionality is limited"},
    {1230, L"Resolve to address resulted in error '0x%X' for '%ls'"},
    {1231, L"Failed attribute check, incorrect data"},
};

// Codes 1950 to 1967 don't overlap the other message tables here, so a bare number points to one
// text even though lookup also goes by module. Rows such as 1951 and 1965 take no argument; those
// with %ls need a wide string.
const ZTERR::ErrorTableEntry g_dbMessages[] = {
    {1950, L"Generic db error: \"%ls\""},
    {1951, L"Connection must be locked to perform the operation"},
    {1952, L"Connection is not in transaction mode"},
    {1953, L"Calling thread is not connection owner"},
    {1954, L"Unable to perform operation on a closed recordset"},
    {1955, L"Invalid typecast, source='%ls'"},
    {1956, L"Invalid parameter"},
    {1957, L"Transaction became the database conflict victim: '%ls'"},
    {1958, L"Failed to recover from a database conflict: '%ls'"},
    {1959, L"Unsupported DB server version: %ls."},
    {1960, L"Unsupported DB client version: %ls."},
    {1961, L"Database server has no memory to run query right now: '%ls'."},
    {1962, L"Database seems to be corrupt: \"%ls\""},
    {1963, L"Database connection is broken \"%ls\""},
    {1964, L"Unsupported DB configuration: %ls"},
    {1965, L"No access to the database"},
    {1966, L"Cannot connect the DB server: %ls"},
    {1967, L"Unexpected I/O error. Possibly out of disk space."},
};

// Codes 2300 to 2319. Each row takes one wide string, except 2301, which takes none, and 2309,
// which takes two: the symbol found and then the one expected. Both are %ls, so arguments passed
// in the wrong order would still format and only the meaning would be reversed.
const ZTERR::ErrorTableEntry g_confMessages[] = {
    {2300, L"Internal error: %ls"},
    {2301, L"Unexpected end of file"},
    {2302, L"Cannot open input file: %ls"},
    {2303, L"Cannot open output file: %ls"},
    {2304, L"Failed reading input file %ls"},
    {2305, L"Failed writing output file %ls"},
    {2306, L"Invalid arguments: %ls"},
    {2307, L"Unknown statement '%ls'"},
    {2308, L"Unexpected symbol '%ls'"},
    {2309, L"Other symbol expected: unexpected symbol '%ls', %ls expected"},
    {2310, L"Integer overflow occured for '%ls'"},
    {2311, L"Invalid value used in '%ls'"},
    {2312, L"Invalid character in numer '%ls'"},
    {2313, L"New line in constant '%ls'"},
    {2314, L"Unclosed string '%ls'"},
    {2315, L"Symbol %ls is unsupported"},
    {2316, L"Not implemented yet '%ls'"},
    {2317, L"Symbol %ls is already declared"},
    {2318, L"Undefined symbol %ls"},
    {2319, L"Unpaired brackets %ls"},
};

// Templates use numbered inserts, so a text can name its arguments in any order: row 22 shows %3
// before %1. A reworded row must keep each number on the same argument. In the rows that read
// "Error %1 ('%2')", %1 is the error, %2 its text and %3 the object, with %4 the target of a move
// or copy. The low ids 1 to 25 can't clash with message codes, because templates are kept in a
// registry of their own.
const ZTERR::ErrorTableEntry g_stdTemplates[] = {
    {1, L"Error %1 ('%2') occured while opening file '%3'"},
    {2, L"I/o error %1 ('%2') occured while working with file '%3'"},
    {3, L"Error %1 ('%2') accessing filesystem object '%3'"},
    {4, L"Error %1 ('%2') occured while moving file '%3' to '%4'"},
    {5, L"Error %1 ('%2') occured while copying file '%3' to '%4'"},
    {6, L"Error %1 ('%2') occured while deleting file '%3'"},
    {7, L"Error %1 ('%2') occured while deleting directory '%3'"},
    {8, L"Error information: %1/%2 (%3), %4, %5"},
    {9, L"Operation cannot be performed as the application is initializing or deinitializing just now. Please, "
        L"try later."},
    {10, L"Invalid command line syntax: missing necessary parameter %1"},
    {11, L"Invalid command line syntax: unknown parameter %1"},
    {12, L"Invalid command line syntax: invalid parameter '%1'"},
    {13, L"Error %1 ('%2') accessing the service '%3'"},
    {14, L"This operation is not allowed in current mode"},
    {15, L"This operation requires another mode"},
    {16, L"Functionality limits exceeded"},
    {17, L"Functionality for this operations is disabled"},
    {18, L"Error 'Access is denied' occured"},
    {19, L"Operation is cancelled by user"},
    {20, L"I/O operations are suspended, try later"},
    {21, L"Error %1 ('%2') occured while getting local system SID on host '%3'"},
    {22, L"In responce to attempt of getting SID for user account '%3', domain controller returned error %1 "
         L"('%2')"},
    {23, L"Applying new security rights to user account '%3' resulted in error %1 ('%2')"},
    {24, L"Setting ACL for object '%3' resulted in error %1 ('%2')"},
    {25, L"Setting ACLs for multiple objects on host %3 resulted in error %1 ('%2')"},
};

// Takes the array by reference so that N is deduced from it; a plain pointer parameter would lose
// the length. A row added to a table is counted without any other edit.
template <size_t N>
const ZTERR::ErrorTableEntry* Table(const ZTERR::ErrorTableEntry (&table)[N], int& nCount) {
    nCount = static_cast<int>(N);
    return table;
}

}  // namespace

// The returned array has static storage, which the registry depends on because it stores the text
// pointers and does not copy the texts. nCount is output only; its earlier value is not read.
const ZTERR::ErrorTableEntry* ZTERR_GetStdMessageTable(int& nCount) { return Table(g_stdMessages, nCount); }
// These rows belong in the template registry, through ZTERR_RegisterModuleLocTemplates; registered
// as messages they would not be found by ZTERR_GetLocTemplate.
const ZTERR::ErrorTableEntry* ZTERR_GetStdTemplateTable(int& nCount) { return Table(g_stdTemplates, nCount); }
const ZTERR::ErrorTableEntry* ZTERR_GetDbMessageTable(int& nCount) { return Table(g_dbMessages, nCount); }
const ZTERR::ErrorTableEntry* ZTERR_GetConfMessageTable(int& nCount) { return Table(g_confMessages, nCount); }
