// Resource ids of plax.dll.
#pragma once

#define kPenCursorId 148
#define kEraserCursorId 152
