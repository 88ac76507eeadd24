// Files, file paths and folders.
#ifndef PTLIB_FILE_H
#define PTLIB_FILE_H

#include <ptlib/channel.h>

// A path text. The folder separator is '\' on Windows and '/' natively;
// both are accepted when a path is taken apart.
class PFilePath : public PString
{
public:
  PFilePath() = default;
  PFilePath(const char* path) : PString(path) {}
  PFilePath(const PString& path) : PString(path) {}

  // The folder with its trailing separator ("C:\kiv\" of "C:\kiv\a.txt").
  PString GetDirectory() const;
  // The last component ("a.txt").
  PString GetFileName() const;
  // The last component without its extension ("a").
  PString GetTitle() const;
  // The extension with its point (".txt"), empty when none.
  PString GetType() const;
  // The drive ("C:") on Windows, empty otherwise.
  PString GetVolume() const;
};

class PFile : public PChannel
{
public:
  enum OpenMode { ReadOnly, WriteOnly, ReadWrite };
  enum OpenOptions {
    ModeDefault = -1,  // ReadOnly: MustExist; WriteOnly, ReadWrite: Create | Truncate
    MustExist = 0,
    Create = 1,
    Truncate = 2,
    Exclusive = 4
  };

  PFile();
  PFile(const PFilePath& path, OpenMode mode = ReadWrite, int options = ModeDefault);
  ~PFile() override;

  bool Open(const PFilePath& path, OpenMode mode = ReadWrite, int options = ModeDefault);
  bool IsOpen() const override;
  bool Close() override;
  // Reads up to len bytes; false at the end of the file.
  bool Read(void* buf, PINDEX len) override;
  bool Write(const void* buf, PINDEX len) override;

  const PFilePath& GetFilePath() const { return m_path; }
  // -1 when not open.
  PInt64 GetLength() const;
  PInt64 GetPosition() const;
  bool SetPosition(PInt64 position);

  static bool Exists(const PFilePath& path);
  static bool Remove(const PFilePath& path);
  // Renames a file within its folder: newName is a file name only. Without
  // force an existing file of that name is left alone and the rename fails;
  // with force it is replaced in one step.
  static bool Rename(const PFilePath& oldName, const PString& newName, bool force = false);

private:
  PFilePath m_path;
  intptr_t m_handle = -1;  // HANDLE on Windows, a descriptor natively
};

// A folder path, kept with its trailing separator.
class PDirectory : public PFilePath
{
public:
  PDirectory();  // the current folder
  PDirectory(const char* path);
  PDirectory(const PString& path);

  bool Exists() const { return Exists(*this); }
  // Creates the folder with every missing folder above it (permissions on
  // POSIX systems; Windows ignores them). True when the folder exists
  // afterwards.
  bool Create(int permissions = 0755) const { return Create(*this, permissions); }

  static bool Exists(const PString& path);
  static bool Create(const PString& path, int permissions = 0755);
  static bool Remove(const PString& path);  // an empty folder
};

#endif
