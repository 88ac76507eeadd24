// The image object and its class factory, and the DLL's COM exports.
//
// The object is shown by a rich edit control as an embedded OLE object: the
// container asks for its picture as a bitmap (IDataObject::GetData with
// CF_BITMAP) and for its size (IOleObject::GetExtent). Once activated with
// DoVerb it moves on to the next frame on a timer of the container's window
// and invalidates that window, so the container draws the new frame.
#include <windows.h>
#include <ole2.h>
#include <olectl.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>

#include "GifFrames.h"
#include "ImageOleIface.h"

namespace {

// Saved at attach so DllRegisterServer can find this DLL's own path.
HMODULE g_module = nullptr;
// Live objects and server locks; DllCanUnloadNow allows unloading only when both are zero.
std::atomic<LONG> g_objects{0};
std::atomic<LONG> g_locks{0};

class CImageOle;

// The objects with a running frame timer, by timer id; window thread only.
std::map<UINT_PTR, CImageOle*>& Animated()
{
  // A function-local static, so the map exists before any object registers in it.
  static std::map<UINT_PTR, CImageOle*> objects;
  return objects;
}

// One reference-counted object serves four interfaces; the IImageOle base also answers IUnknown
// and IDispatch, so every IUnknown request yields the same pointer.
class CImageOle : public IImageOle, public IOleObject, public IDataObject, public IRunnableObject
{
public:
  CImageOle() { ++g_objects; }
  virtual ~CImageOle()
  {
    // The timer is stopped first so OnFrameTimer can no longer find this object in the map once it
    // is deleted.
    StopTimer();
    if (m_site != nullptr)
      m_site->Release();
    --g_objects;
  }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
  {
    if (object == nullptr)
      return E_POINTER;
    *object = nullptr;
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IImageOle)
      *object = static_cast<IImageOle*>(this);
    else if (riid == IID_IOleObject)
      *object = static_cast<IOleObject*>(this);
    else if (riid == IID_IDataObject)
      *object = static_cast<IDataObject*>(this);
    else if (riid == IID_IRunnableObject)
      *object = static_cast<IRunnableObject*>(this);
    else
      return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++m_refs); }
  ULONG STDMETHODCALLTYPE Release() override
  {
    // The decremented value is returned rather than m_refs, which no longer exists after delete.
    const LONG refs = --m_refs;
    if (refs == 0)
      delete this;
    return static_cast<ULONG>(refs);
  }

  // IDispatch: the control is driven through its vtable only.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
  {
    if (count != nullptr)
      *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
  {
    return E_NOTIMPL;
  }

  // IImageOle
  HRESULT STDMETHODCALLTYPE LoadFromFile(BSTR path) override
  {
    if (path == nullptr)
      return E_INVALIDARG;
    // A missing file fails before anything changes; past this point the timer is stopped and the
    // frame index reset, because Load replaces the list that OnFrameTimer and GetData index, and a
    // failed Load leaves no frames.
    if (::GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES)
      return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    StopTimer();
    m_frame = 0;
    if (!m_frames.Load(path))
      return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
    m_path = path;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetFrameCount(LONG* count) override
  {
    if (count == nullptr)
      return E_POINTER;
    *count = m_frames.Count();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetFilePath(BSTR* path) override
  {
    if (path == nullptr)
      return E_POINTER;
    *path = ::SysAllocString(m_path.c_str());
    return *path != nullptr ? S_OK : E_OUTOFMEMORY;
  }

  // IOleObject
  HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* site) override
  {
    // The new site gets its reference before the old one is released, so passing the current site
    // again never drops its count to zero.
    if (site != nullptr)
      site->AddRef();
    if (m_site != nullptr)
      m_site->Release();
    m_site = site;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite** site) override
  {
    if (site == nullptr)
      return E_POINTER;
    *site = m_site;
    if (m_site != nullptr)
      m_site->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Close(DWORD) override
  {
    StopTimer();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DoVerb(LONG, LPMSG, IOleClientSite*, LONG, HWND parent, LPCRECT) override
  {
    // Animation runs on the timer of the window the object is shown in.
    if (parent != nullptr && m_window == nullptr && m_frames.Count() > 1) {
      m_window = parent;
      m_timer = reinterpret_cast<UINT_PTR>(this);
      Animated()[m_timer] = this;
      ::SetTimer(m_window, m_timer, m_frames.DelayMs(0), &CImageOle::OnFrameTimer);
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE EnumVerbs(IEnumOLEVERB**) override { return OLEOBJ_E_NOVERBS; }
  HRESULT STDMETHODCALLTYPE Update() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE IsUpToDate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID* classId) override
  {
    if (classId == nullptr)
      return E_POINTER;
    *classId = CLSID_ImageOle;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetUserType(DWORD, LPOLESTR*) override { return OLE_S_USEREG; }
  HRESULT STDMETHODCALLTYPE SetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetExtent(DWORD aspect, SIZEL* size) override
  {
    if (size == nullptr)
      return E_POINTER;
    // Only the content aspect has a size, and only once frames are loaded.
    if (aspect != DVASPECT_CONTENT || m_frames.Count() == 0)
      return E_FAIL;
    HDC screen = ::GetDC(nullptr);
    const SIZE pixels = m_frames.Size();
    // The extent is in HIMETRIC (hundredths of a millimetre, 2540 per inch): 96 pixels at 96 dpi
    // gives 2540.
    size->cx = ::MulDiv(pixels.cx, 2540, ::GetDeviceCaps(screen, LOGPIXELSX));
    size->cy = ::MulDiv(pixels.cy, 2540, ::GetDeviceCaps(screen, LOGPIXELSY));
    ::ReleaseDC(nullptr, screen);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Advise(IAdviseSink*, DWORD* connection) override
  {
    if (connection != nullptr)
      *connection = 0;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD, DWORD* status) override
  {
    if (status == nullptr)
      return E_POINTER;
    *status = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

  // IDataObject: the current frame as a bitmap the caller owns.
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override
  {
    if (format == nullptr || medium == nullptr)
      return E_POINTER;
    if (format->cfFormat != CF_BITMAP || !(format->tymed & TYMED_GDI))
      return DV_E_FORMATETC;
    if (m_frames.Count() == 0)
      return E_FAIL;
    // Each call hands out a new copy of the current frame at its own size, so the container may
    // delete it; with pUnkForRelease null, ReleaseStgMedium deletes the bitmap.
    HBITMAP copy = static_cast<HBITMAP>(::CopyImage(m_frames.Frame(m_frame), IMAGE_BITMAP, 0, 0, 0));
    if (copy == nullptr)
      return E_OUTOFMEMORY;
    medium->tymed = TYMED_GDI;
    medium->hBitmap = copy;
    medium->pUnkForRelease = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override
  {
    // The same format test as GetData, without requiring frames.
    return format != nullptr && format->cfFormat == CF_BITMAP && (format->tymed & TYMED_GDI) ? S_OK : DV_E_FORMATETC;
  }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override
  {
    if (out != nullptr)
      out->ptd = nullptr;
    // Tells the caller its own format already serves, after clearing the target device.
    return DATA_S_SAMEFORMATETC;
  }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

  // IRunnableObject: always running.
  HRESULT STDMETHODCALLTYPE GetRunningClass(LPCLSID classId) override { return GetUserClassID(classId); }
  HRESULT STDMETHODCALLTYPE Run(LPBINDCTX) override { return S_OK; }
  BOOL STDMETHODCALLTYPE IsRunning() override { return TRUE; }
  HRESULT STDMETHODCALLTYPE LockRunning(BOOL, BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetContainedObject(BOOL) override { return S_OK; }

private:
  // OnFrameTimer advances the frame of the object the id maps to; an id with no object kills its
  // timer.
  static void CALLBACK OnFrameTimer(HWND window, UINT, UINT_PTR id, DWORD)
  {
    auto found = Animated().find(id);
    if (found == Animated().end()) {
      ::KillTimer(window, id);
      return;
    }
    CImageOle* self = found->second;
    // With three frames the index runs 0, 1, 2, 0; Count is above zero here because the timer runs
    // only after a load of more than one frame, and LoadFromFile stops it before reloading.
    self->m_frame = (self->m_frame + 1) % self->m_frames.Count();
    ::SetTimer(window, id, self->m_frames.DelayMs(self->m_frame), &CImageOle::OnFrameTimer);
    ::InvalidateRect(window, nullptr, FALSE);
  }

  void StopTimer()
  {
    if (m_timer != 0) {
      // A destroyed window took its timers with it, yet the map entry is still erased.
      if (::IsWindow(m_window))
        ::KillTimer(m_window, m_timer);
      Animated().erase(m_timer);
      m_timer = 0;
    }
    // Clearing the window lets a later DoVerb start the animation again.
    m_window = nullptr;
  }

  // A new object starts with one reference, owned by whoever created it.
  std::atomic<LONG> m_refs{1};
  CGifFrames m_frames;
  int m_frame = 0;
  std::wstring m_path;
  IOleClientSite* m_site = nullptr;
  HWND m_window = nullptr;
  UINT_PTR m_timer = 0;
};

class CImageOleFactory : public IClassFactory
{
public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
  {
    if (object == nullptr)
      return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IClassFactory) {
      *object = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // The factory is a static object, so its counts are fixed and it is never deleted.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** object) override
  {
    if (object == nullptr)
      return E_POINTER;
    *object = nullptr;
    // Aggregation is refused, as no outer object's IUnknown is kept.
    if (outer != nullptr)
      return CLASS_E_NOAGGREGATION;
    auto* image = new (std::nothrow) CImageOle;
    if (image == nullptr)
      return E_OUTOFMEMORY;
    // QueryInterface adds the caller's reference and Release drops the creation one, so a request
    // for an unknown interface deletes the new object.
    const HRESULT hr = image->QueryInterface(riid, object);
    image->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override
  {
    // Locks keep DllCanUnloadNow from allowing unload while a client holds the server.
    if (lock)
      ++g_locks;
    else
      --g_locks;
    return S_OK;
  }
};

// One factory lives for the whole process; DllGetClassObject hands it out.
CImageOleFactory g_factory;

// The class's key under HKEY_CLASSES_ROOT, which both registering and unregistering use.
const wchar_t kClassKey[] = L"CLSID\\{06ADA938-0FB0-4BC0-B19B-0A38AB17F182}";

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
  if (reason == DLL_PROCESS_ATTACH) {
    g_module = instance;
    ::DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID classId, REFIID riid, void** object)
{
  if (object == nullptr)
    return E_POINTER;
  *object = nullptr;
  // Only the one class is served.
  if (classId != CLSID_ImageOle)
    return CLASS_E_CLASSNOTAVAILABLE;
  return g_factory.QueryInterface(riid, object);
}

extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow()
{
  return g_objects.load() == 0 && g_locks.load() == 0 ? S_OK : S_FALSE;
}

// Registers the class; the copy that registered last (the one beside the
// running client) is the one created.
extern "C" HRESULT STDAPICALLTYPE DllRegisterServer()
{
  wchar_t path[MAX_PATH] = {};
  if (::GetModuleFileNameW(g_module, path, MAX_PATH) == 0)
    return SELFREG_E_CLASS;
  const std::wstring server = std::wstring(kClassKey) + L"\\InprocServer32";
  HKEY key = nullptr;
  if (::RegCreateKeyExW(HKEY_CLASSES_ROOT, kClassKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return SELFREG_E_CLASS;
  // sizeof takes in the terminating null, which a REG_SZ value's byte count includes.
  const wchar_t name[] = L"ImageOle Control";
  ::RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(name), sizeof name);
  ::RegCloseKey(key);
  // InprocServer32 holds the full path of this DLL; the Apartment model keeps each object on one
  // thread, as the timer map requires.
  if (::RegCreateKeyExW(HKEY_CLASSES_ROOT, server.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return SELFREG_E_CLASS;
  ::RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path),
                   static_cast<DWORD>((wcslen(path) + 1) * sizeof(wchar_t)));
  const wchar_t model[] = L"Apartment";
  ::RegSetValueExW(key, L"ThreadingModel", 0, REG_SZ, reinterpret_cast<const BYTE*>(model), sizeof model);
  ::RegCloseKey(key);
  return S_OK;
}

extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer()
{
  // The key goes with all its subkeys, and a key already gone counts as unregistered.
  const LSTATUS status = ::RegDeleteTreeW(HKEY_CLASSES_ROOT, kClassKey);
  return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND ? S_OK : SELFREG_E_CLASS;
}
