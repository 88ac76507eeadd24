// A late-bound automation object that answers exactly the members it was
// given: any other name fails GetIDsOfNames, so a caller asking for
// something unexpected fails where it asks. Every call is logged, a
// property put with the value it sets.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <functional>
#include <string>
#include <vector>

class CAutoObject : public IDispatch
{
public:
  // flags: DISPATCH_METHOD, DISPATCH_PROPERTYGET or DISPATCH_PROPERTYPUT;
  // arguments as Invoke receives them (reversed).
  using Handler = std::function<HRESULT(WORD flags, DISPPARAMS* params, VARIANT* result)>;

  explicit CAutoObject(const std::wstring& name) : m_name(name) {}
  virtual ~CAutoObject() = default;

  CAutoObject* Add(const wchar_t* member, Handler handler)
  {
    m_members.push_back({member, std::move(handler)});
    return this;
  }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&m_refs); }
  ULONG STDMETHODCALLTYPE Release() override;

  // IDispatch
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
  {
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO*, UINT*) override;

private:
  struct Member
  {
    std::wstring name;
    Handler handler;
  };
  std::wstring m_name;
  std::vector<Member> m_members;
  LONG m_refs = 1;
};

// Appends a line to the call log named by the environment ("KIV_OFFICE_LOG").
void LogCall(const std::wstring& line);

// Result helpers.
HRESULT ReturnObject(VARIANT* result, CAutoObject* object);   // takes the reference
HRESULT ReturnLong(VARIANT* result, long value);
HRESULT ReturnText(VARIANT* result, const std::wstring& text);
long ArgumentLong(DISPPARAMS* params, UINT fromEnd);           // 0 = the first parameter
std::wstring ArgumentText(DISPPARAMS* params, UINT fromEnd);
