// The reader's creation with the cloud classification given, so that the
// local-copy path can be shown without cloud patterns in the process.
#pragma once

#include "std/conf/zttextfilelinereader.h"
#include "ztcloudreadwrapper.h"

namespace ZTSTDCONF {

// ZTSTD_CreateTextFileLineReader with pIsInCloud in place of the file layer's
// classification.
void CreateTextFileReader(const wchar_t* szwFileName, bool bUtf8Default,
                          ZTIO::CloudFileReadWrapper::CloudTest pIsInCloud, ZTSTD::TextFileLineReader** ppReader);

}  // namespace ZTSTDCONF
