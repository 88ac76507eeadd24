// The exports that make and destroy the data-activity modules, one pair per
// module library. A library that is not part of the build leaves its pair
// empty: the engine then creates no such module, and every handler finds
// the module missing, as when its creation failed.
#pragma once

class CWhiteboard;
class CWebShare;
class CAppShare;
class CFileShare;
class CVote;
class CFFplay;

struct ModuleFactories
{
  CWhiteboard* (*createWhiteboard)();
  void (*destroyWhiteboard)(CWhiteboard*);
  CWebShare* (*createWebShare)();
  void (*destroyWebShare)(CWebShare*);
  CAppShare* (*createAppShare)();
  void (*destroyAppShare)(CAppShare*);
  CFileShare* (*createFileShare)();
  void (*destroyFileShare)(CFileShare*);
  CVote* (*createVote)();
  void (*destroyVote)(CVote*);
  CFFplay* (*createFFPlayer)();
  void (*destroyFFPlayer)(CFFplay*);
};

// The exports of the module libraries this engine was linked against (each
// bound through the import table).
const ModuleFactories& LinkedModuleFactories();
