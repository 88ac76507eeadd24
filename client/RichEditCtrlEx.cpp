/*
 * Rich edit control that shows chat faces as embedded image objects. InsertFaceObject loads a face
 * picture into an image object and inserts it at the selection, with the face number in dwUser.
 * GetEncodedText turns the text and those face numbers back into one encoded string, and
 * InsertEncodedText decodes such a string into text and faces. The image control is registered
 * once per process on first construction, and every control shares one picture folder.
 */
#include "RichEditCtrlEx.h"

#include <ole2.h>
#include <richole.h>

#include <mutex>
#include <utility>
#include <vector>

#include "ChatLine.h"
#include "ClientPaths.h"
#include "FaceCode.h"
#include "ImageOleIface.h"

namespace {

std::wstring& PictureFolder()
{
  // Shared by every control; it starts as the program folder until SetPictureFolder replaces it.
  static std::wstring folder = clientpaths::ProgramFolder();
  return folder;
}

// Registers the image control once per process: a copy beside the program
// is what the chat uses, wherever another copy was registered before.
void RegisterImageControl()
{
  static std::once_flag once;
  std::call_once(once, [] {
    const std::wstring path = clientpaths::ProgramFolder() + L"ImageOle.dll";
    HMODULE module = ::LoadLibraryW(path.c_str());
    // If the DLL cannot be loaded, or lacks the export, no registration is attempted.
    if (module == nullptr)
      return;
    typedef HRESULT(STDAPICALLTYPE * RegisterFn)();
    auto doRegister = reinterpret_cast<RegisterFn>(reinterpret_cast<void*>(::GetProcAddress(module, "DllRegisterServer")));
    if (doRegister != nullptr)
      doRegister();
    ::FreeLibrary(module);
  });
}

// Releases and nulls the pointer, so a null pointer is passed over.
template <typename T>
void SafeRelease(T*& p)
{
  if (p != nullptr) {
    p->Release();
    p = nullptr;
  }
}

}  // namespace

CRichEditCtrlEx::CRichEditCtrlEx()
{
  RegisterImageControl();
}

void CRichEditCtrlEx::SetPictureFolder(const std::wstring& folder)
{
  PictureFolder() = folder;
}

int CRichEditCtrlEx::GetObjectCount() const
{
  // GetIRichEditOle hands back a reference that is released here; a control without the interface
  // reports 0 objects.
  IRichEditOle* ole = GetIRichEditOle();
  if (ole == nullptr)
    return 0;
  const int count = ole->GetObjectCount();
  ole->Release();
  return count;
}

HRESULT CRichEditCtrlEx::InsertFaceObject(int face, bool redrawNow)
{
  const std::wstring path = PictureFolder() + facecode::PictureName(face);

  ILockBytes* lockBytes = nullptr;
  IStorage* storage = nullptr;
  // The object's storage lives in memory; the storage holds its own reference to lockBytes, which
  // is released right after.
  HRESULT hr = ::CreateILockBytesOnHGlobal(nullptr, TRUE, &lockBytes);
  if (SUCCEEDED(hr))
    hr = ::StgCreateDocfileOnILockBytes(lockBytes, STGM_SHARE_EXCLUSIVE | STGM_CREATE | STGM_READWRITE, 0, &storage);
  SafeRelease(lockBytes);
  if (FAILED(hr))
    return hr;

  IRichEditOle* richOle = GetIRichEditOle();
  IOleClientSite* site = nullptr;
  if (richOle != nullptr)
    richOle->GetClientSite(&site);
  ::CoInitialize(nullptr);  // a thread that has COM already keeps it

  IImageOle* image = nullptr;
  IOleObject* object = nullptr;
  BSTR pathText = ::SysAllocString(path.c_str());
  BSTR loaded = nullptr;
  // A missing OLE interface or client site fails the chain with E_NOINTERFACE, and each later step
  // runs only while hr is still a success.
  hr = richOle != nullptr && site != nullptr ? S_OK : E_NOINTERFACE;
  if (SUCCEEDED(hr))
    hr = ::CoCreateInstance(CLSID_ImageOle, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER,
                            IID_IImageOle, reinterpret_cast<void**>(&image));
  if (SUCCEEDED(hr))
    hr = ::OleRun(image);
  if (SUCCEEDED(hr))
    hr = image->LoadFromFile(pathText);
  if (SUCCEEDED(hr))
    hr = image->GetFilePath(&loaded);
  if (SUCCEEDED(hr))
    hr = image->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&object));
  if (SUCCEEDED(hr))
    hr = ::OleSetContainedObject(object, TRUE);
  CLSID classId = CLSID_ImageOle;
  if (SUCCEEDED(hr))
    hr = object->GetUserClassID(&classId);
  if (SUCCEEDED(hr)) {
    REOBJECT reObject = {};
    reObject.cbStruct = sizeof reObject;
    // Inserts at the current selection point.
    reObject.cp = REO_CP_SELECTION;
    reObject.clsid = classId;
    reObject.poleobj = object;
    reObject.pstg = storage;
    reObject.polesite = site;
    reObject.dvaspect = DVASPECT_CONTENT;
    reObject.dwFlags = REO_BELOWBASELINE;
    // The face number rides in dwUser, so GetEncodedText can recover it from the object.
    reObject.dwUser = static_cast<DWORD>(face);
    hr = richOle->InsertObject(&reObject);
  }
  if (SUCCEEDED(hr)) {
    LONG frames = 0;
    image->GetFrameCount(&frames);
    RECT rect = {};
    ::GetClientRect(m_hWnd, &rect);
    object->DoVerb(OLEIVERB_UIACTIVATE, nullptr, site, 0, m_hWnd, &rect);
    object->DoVerb(OLEIVERB_SHOW, nullptr, site, 0, m_hWnd, &rect);
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | (redrawNow ? RDW_UPDATENOW : 0));
  }
  // Only a failed insert undoes the CoInitialize; on success it is left in place.
  if (FAILED(hr))
    ::CoUninitialize();
  if (loaded != nullptr)
    ::SysFreeString(loaded);
  ::SysFreeString(pathText);
  SafeRelease(object);
  SafeRelease(image);
  SafeRelease(site);
  SafeRelease(storage);
  SafeRelease(richOle);
  return hr;
}

void CRichEditCtrlEx::GetEncodedText(CString& text) const
{
  const int length = ::GetWindowTextLengthW(m_hWnd);
  // The buffer is one longer for the terminator, and resizing to wcslen drops anything after the
  // first null.
  std::wstring shown(static_cast<size_t>(length) + 1, L'\0');
  ::GetWindowTextW(m_hWnd, &shown[0], length + 1);
  shown.resize(wcslen(shown.c_str()));

  std::vector<std::pair<long, int>> objects;
  IRichEditOle* richOle = GetIRichEditOle();
  if (richOle != nullptr) {
    const LONG count = richOle->GetObjectCount();
    // Stops at the first object that cannot be read, so faces after it are not encoded.
    for (LONG i = 0; i < count; ++i) {
      REOBJECT reObject = {};
      reObject.cbStruct = sizeof reObject;
      if (richOle->GetObject(i, &reObject, REO_GETOBJ_NO_INTERFACES) != S_OK)
        break;
      // Pairs of character position and face number, for facecode::Encode.
      objects.emplace_back(reObject.cp, static_cast<int>(reObject.dwUser));
    }
    richOle->Release();
  }
  text = facecode::Encode(shown, std::move(objects)).c_str();
}

void CRichEditCtrlEx::InsertEncodedText(const CString& text, bool fromPeer)
{
  int faces = 0;
  for (const facecode::Piece& piece : facecode::Decode(text.GetString())) {
    // A negative face marks a plain text piece, which replaces the selection.
    if (piece.face < 0) {
      ReplaceSel(piece.text.c_str());
      continue;
    }
    // Peer text drops unknown faces and any face past kMaxFacesPerLine; with a limit of 3, for
    // example, the fourth face is skipped. Local text keeps every face.
    if (fromPeer && (!facecode::IsKnownFace(piece.face) || faces >= chatline::kMaxFacesPerLine))
      continue;
    // Counted before the insert, so a failed insert still counts toward the limit.
    ++faces;
    // Passing false defers painting; a single redraw follows once every piece is in.
    const HRESULT hr = InsertFaceObject(piece.face, false);
    // Failures are shown only for local text; a peer's face fails silently.
    if (FAILED(hr) && !fromPeer)
      ReportFailure(m_hWnd, hr);
  }
  if (faces > 0)
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
}

void CRichEditCtrlEx::ReportFailure(HWND owner, HRESULT hr)
{
  wchar_t* message = nullptr;
  ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   static_cast<DWORD>(hr), 0, reinterpret_cast<LPWSTR>(&message), 0, nullptr);
  // When the system has no text for the code, an empty error box still appears.
  AfxShowMessageBox(owner, message != nullptr ? message : L"", L"", MB_OK | MB_ICONERROR);
  if (message != nullptr)
    ::LocalFree(message);
}
