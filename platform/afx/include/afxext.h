// Extensions of the layer (frames, bars and views are added here as they come).
#pragma once
#include <afxwin.h>
