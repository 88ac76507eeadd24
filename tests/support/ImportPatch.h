// Replaces, for as long as it lives, what one module calls for one function
// it imports from a library: a test makes a Windows call fail where Windows
// itself cannot be made to fail here (Wine's thread message queues take any
// number of posted messages).
#pragma once
#include <windows.h>

#include <cstring>

namespace kivtest {

class ImportPatch
{
public:
  ImportPatch(HMODULE module, const char* library, const char* function, void* replacement)
  {
    BYTE* base = reinterpret_cast<BYTE*>(module);
    if (!base)
      return;
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& table = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (table.VirtualAddress == 0)
      return;
    for (auto* lib = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + table.VirtualAddress); lib->Name != 0;
         ++lib) {
      if (_stricmp(reinterpret_cast<const char*>(base + lib->Name), library) != 0 || lib->OriginalFirstThunk == 0)
        continue;
      auto* name = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + lib->OriginalFirstThunk);
      auto* slot = reinterpret_cast<IMAGE_THUNK_DATA*>(base + lib->FirstThunk);
      for (; name->u1.AddressOfData != 0; ++name, ++slot) {
        if (IMAGE_SNAP_BY_ORDINAL(name->u1.Ordinal) ||
            std::strcmp(reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + name->u1.AddressOfData)->Name, function) != 0)
          continue;
        m_slot = reinterpret_cast<void**>(&slot->u1.Function);
        m_original = *m_slot;
        Write(replacement);
        return;
      }
    }
  }
  ~ImportPatch()
  {
    if (m_slot)
      Write(m_original);
  }
  ImportPatch(const ImportPatch&) = delete;
  ImportPatch& operator=(const ImportPatch&) = delete;

  bool Applied() const { return m_slot != nullptr; }
  void* Original() const { return m_original; }

private:
  void Write(void* value)
  {
    DWORD old = 0;
    ::VirtualProtect(m_slot, sizeof(void*), PAGE_READWRITE, &old);
    *m_slot = value;
    ::VirtualProtect(m_slot, sizeof(void*), old, &old);
  }

  void** m_slot = nullptr;
  void* m_original = nullptr;
};

} // namespace kivtest
