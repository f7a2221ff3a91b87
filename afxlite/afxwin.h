// The dialog layer in one include.
#pragma once

#include "afxlite/afxcmn.h"
#include "afxlite/afxdlg.h"
#include "afxlite/afxinit.h"
#include "afxlite/afxmsgmap.h"
#include "afxlite/afxregkey.h"
#include "afxlite/afxres.h"
#include "afxlite/afxstr.h"
#include "afxlite/afxwinapp.h"
#include "afxlite/afxwnd.h"
