// Stands in for BOINC's header of this name in the Windows build.
#pragma once
#include "BOINCWindows.h"
