/*
 * Serves an IDispatch object whose members are found by name in m_members and whose calls go to
 * each member's handler. Each call and each unknown name is logged to the file named by
 * KIV_OFFICE_LOG. GetIDsOfNames gives each member the id of its index plus one, and Invoke maps
 * that id back. The free functions fill VARIANT results and read DISPPARAMS arguments for the
 * handlers.
 */
#include "AutoObject.h"

HRESULT CAutoObject::QueryInterface(REFIID iid, void** out)
{
  // Only IUnknown and IDispatch are answered; both get the same IDispatch pointer, with a
  // reference added.
  if (iid == IID_IUnknown || iid == IID_IDispatch)
  {
    *out = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG CAutoObject::Release()
{
  // The count after the decrement is kept in a local, since the object may be deleted before the
  // value is returned.
  const LONG left = InterlockedDecrement(&m_refs);
  if (left == 0)
    delete this;
  return static_cast<ULONG>(left);
}

HRESULT CAutoObject::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids)
{
  // Only one name at a time is resolved; a request with named arguments, and so more names, is
  // refused.
  if (count != 1)
    return DISP_E_UNKNOWNNAME;
  for (size_t i = 0; i < m_members.size(); ++i)
  {
    // The match ignores case, and when two members share a name the first one wins.
    if (lstrcmpiW(m_members[i].name.c_str(), names[0]) == 0)
    {
      // Ids start at 1, so the third member gets 3.
      ids[0] = static_cast<DISPID>(i + 1);
      return S_OK;
    }
  }
  LogCall(m_name + L"." + names[0] + L" unknown");
  ids[0] = DISPID_UNKNOWN;
  return DISP_E_UNKNOWNNAME;
}

HRESULT CAutoObject::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                            UINT*)
{
  // Ids outside 1..size, including DISPID_UNKNOWN, are refused before any indexing.
  if (id < 1 || static_cast<size_t>(id) > m_members.size())
    return DISP_E_MEMBERNOTFOUND;
  const Member& member = m_members[static_cast<size_t>(id - 1)];
  // A put wins when the flags carry several bits; with neither put nor method set, the call counts
  // as a get.
  const wchar_t* kind = (flags & DISPATCH_PROPERTYPUT) ? L"put" : (flags & DISPATCH_METHOD) ? L"call" : L"get";
  std::wstring line = m_name + L"." + member.name + L" " + kind + L" " + std::to_wstring(params ? params->cArgs : 0);
  // What a property is set to matters (a hidden program, its alerts off).
  if ((flags & DISPATCH_PROPERTYPUT) && params && params->cArgs == 1)
    line += L" = " + std::to_wstring(ArgumentLong(params, 0));
  // A put of the single argument 0 ends the line with "put 1 = 0". An argument that does not
  // convert to a number also shows as 0.
  LogCall(line);
  // The result is reset before the handler runs, so a handler that sets nothing leaves VT_EMPTY.
  if (result)
    VariantInit(result);
  return member.handler(flags, params, result);
}

void LogCall(const std::wstring& line)
{
  wchar_t path[MAX_PATH] = {};
  // Without the variable, logging is off. Otherwise the file is opened for appending and closed
  // again on each call.
  if (!GetEnvironmentVariableW(L"KIV_OFFICE_LOG", path, MAX_PATH))
    return;
  HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, 0,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return;
  char text[512];
  // The length counts the terminating NUL, so length - 1 bytes are written. When the text with its
  // NUL needs more than 512 bytes, the conversion returns 0 and nothing is written.
  const int length = WideCharToMultiByte(CP_UTF8, 0, (line + L"\n").c_str(), -1, text, sizeof(text), nullptr, nullptr);
  DWORD written = 0;
  if (length > 1)
    WriteFile(file, text, static_cast<DWORD>(length - 1), &written, nullptr);
  CloseHandle(file);
}

HRESULT ReturnObject(VARIANT* result, CAutoObject* object)
{
  // With no result to hold it, the object's reference is released instead of handed over.
  if (!result)
  {
    object->Release();
    return S_OK;
  }
  result->vt = VT_DISPATCH;
  result->pdispVal = object;
  return S_OK;
}

HRESULT ReturnLong(VARIANT* result, long value)
{
  if (result)
  {
    result->vt = VT_I4;
    result->lVal = value;
  }
  return S_OK;
}

HRESULT ReturnText(VARIANT* result, const std::wstring& text)
{
  if (result)
  {
    result->vt = VT_BSTR;
    // The new BSTR belongs to the VARIANT and is freed by whoever clears it.
    result->bstrVal = SysAllocString(text.c_str());
  }
  return S_OK;
}

namespace {

VARIANT* Argument(DISPPARAMS* params, UINT fromEnd)
{
  if (!params || fromEnd >= params->cArgs)
    return nullptr;
  // rgvarg holds the arguments last to first, so 0 picks the first argument as written; of three
  // arguments, 0 is rgvarg[2].
  return &params->rgvarg[params->cArgs - 1 - fromEnd];
}

}  // namespace

long ArgumentLong(DISPPARAMS* params, UINT fromEnd)
{
  VARIANT* value = Argument(params, fromEnd);
  VARIANT copy;
  VariantInit(&copy);
  long number = 0;
  // A missing argument, or one that does not convert, gives 0. The converted copy is cleared
  // either way.
  if (value && SUCCEEDED(VariantChangeType(&copy, value, 0, VT_I4)))
    number = copy.lVal;
  VariantClear(&copy);
  return number;
}

std::wstring ArgumentText(DISPPARAMS* params, UINT fromEnd)
{
  VARIANT* value = Argument(params, fromEnd);
  VARIANT copy;
  VariantInit(&copy);
  std::wstring text;
  // A missing or unconvertible argument, or a null BSTR, gives empty text.
  if (value && SUCCEEDED(VariantChangeType(&copy, value, 0, VT_BSTR)) && copy.bstrVal)
    text = copy.bstrVal;
  VariantClear(&copy);
  return text;
}
