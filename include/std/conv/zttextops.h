// Operations on copies of texts.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "std/base/cpointer.h"
#include "std/memory/ztmemchunk.h"

// An in-place routine over a terminated buffer of nCount characters.
using ZTSTD_StringTransform = std::function<void(wchar_t* szwBuffer, size_t nCount)>;

// Copies nLength characters of szwSrc (-1: up to its terminator) into a
// guarded buffer, lets transform work on it and returns the buffer up to its
// terminator in wstrResult. Empty text gives an empty result untransformed.
void ZTSTD_TransformString(const wchar_t* szwSrc, std::wstring& wstrResult, int nLength,
                           const ZTSTD_StringTransform& transform);

// Replaces every occurrence of wstrWhat, going on after each inserted text;
// false when there was none. An empty pattern matches nothing.
bool ZTSTD_ReplaceAll(std::wstring& wstrText, const std::wstring& wstrWhat, const std::wstring& wstrWith);

// A copy in upper case by the system's character tables.
std::wstring ZTSTD_ToUpperCopy(const std::wstring& wstrText);

// Upper-case hexadecimal text, high half of each byte first.
std::string ZTSTD_Bin2HexA(const unsigned char* pData16);
std::wstring ZTSTD_Bin2HexW(const void* pData, size_t nSize);

// The chunk's bytes as ZTSTD_Bin2HexW gives them; a null chunk raises
// "ZTSTD" 1187 "pData". The reference passed in is the function's own.
std::wstring ZTSTD_MemoryChunk2Hex(ZTSTD::CPointer<ZTSTD::MemoryChunk> pData);
