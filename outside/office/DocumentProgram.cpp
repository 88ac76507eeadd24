// The word processor and the spreadsheet as a person meets them: the
// documents open in the program, whether it shows itself, a document a
// person opens while a print runs (it goes to the running program, which
// shows itself with it and becomes theirs), and a question the program
// stops at while it opens a document (a password, a repair) until
// someone answers it. A quit closes every document, theirs included,
// without asking when alerts are off, as the real programs do.
#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

#include "OfficeServer.h"

namespace office {

namespace {

const wchar_t kWindowClass[] = L"KivOfficeStandInDocuments";
const wchar_t kQuestionClass[] = L"KivOfficeStandInQuestion";

struct Program
{
  std::wstring name;
  CAutoObject* application = nullptr;
  bool visible = false;
  bool heldByPerson = false;
  HWND window = nullptr;
  std::vector<std::wstring> open;
};

Program g_program;

void ShowOpen()
{
  if (!g_program.window)
    return;
  std::wstring title = g_program.name;
  for (size_t i = 0; i < g_program.open.size(); ++i)
    title += (i ? L", " : L" - ") + TitleOf(g_program.open[i]);
  SetWindowTextW(g_program.window, title.c_str());
}

void LetGo()
{
  if (HWND window = g_program.window)
  {
    g_program.window = nullptr;
    DestroyWindow(window);
  }
  if (g_program.heldByPerson)
  {
    g_program.heldByPerson = false;
    g_program.application->Release();
  }
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == WM_DESTROY && g_program.window == window)
  {
    // Closed by its person: the program ends once nobody else holds it.
    g_program.window = nullptr;
    g_program.visible = false;
    g_program.open.clear();
    LetGo();
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

void SetDocumentProgram(const std::wstring& name, CAutoObject* application)
{
  g_program.name = name;
  g_program.application = application;
}

void OpenDocument(const std::wstring& path)
{
  g_program.open.push_back(path);
  ShowOpen();
}

void CloseDocument(const std::wstring& path)
{
  auto found = std::find(g_program.open.begin(), g_program.open.end(), path);
  if (found != g_program.open.end())
    g_program.open.erase(found);
  ShowOpen();
}

long OpenDocuments()
{
  return static_cast<long>(g_program.open.size());
}

HRESULT DocumentProgramVisible(WORD flags, DISPPARAMS* params, VARIANT* result)
{
  if (flags & DISPATCH_PROPERTYPUT)
  {
    g_program.visible = ArgumentLong(params, 0) != 0;
    return S_OK;
  }
  // msoTrue (-1) while it shows itself.
  return ReturnLong(result, g_program.visible ? -1 : 0);
}

HRESULT QuitDocumentProgram(WORD flags, DISPPARAMS* params, VARIANT* result)
{
  g_program.open.clear();
  ShowOpen();
  LetGo();
  return Quit(flags, params, result);
}

void CloseAllDocuments()
{
  g_program.open.clear();
  ShowOpen();
}

void OpenedByPersonWhilePrinting()
{
  wchar_t document[MAX_PATH] = {};
  if (g_program.heldByPerson || !g_program.application ||
      !GetEnvironmentVariableW(L"KIV_OFFICE_PERSON_OPENS", document, MAX_PATH))
    return;
  LogCall(g_program.name + L" opened " + TitleOf(document) + L" for its person");
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = kWindowClass;
  RegisterClassW(&windowClass);
  g_program.window = CreateWindowExW(0, kWindowClass, g_program.name.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60,
                                     60, 480, 200, nullptr, nullptr, instance, nullptr);
  if (!g_program.window)
    return;
  g_program.application->AddRef();
  g_program.heldByPerson = true;
  g_program.visible = true;
  OpenDocument(document);
}

bool DocumentProgramIsAPersons()
{
  return g_program.heldByPerson;
}

bool AskQuestion(const std::wstring& program, const std::wstring& what)
{
  LogCall(program + L" asks for " + what);
  wchar_t text[32] = L"180000";
  GetEnvironmentVariableW(L"KIV_OFFICE_QUESTION_MS", text, 32);
  const DWORD giveUpMs = wcstoul(text, nullptr, 10);
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = instance;
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kQuestionClass;
  RegisterClassW(&windowClass);
  HWND question = CreateWindowExW(WS_EX_DLGMODALFRAME, kQuestionClass, (program + L": " + what).c_str(),
                                  WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 100, 100, 320, 140, nullptr, nullptr,
                                  instance, nullptr);
  // Nobody answers: the program waits, handling its messages (calls of
  // its automation clients among them), and gives up after three minutes
  // (or "KIV_OFFICE_QUESTION_MS") so that it never outlives a test for
  // good.
  const DWORD start = GetTickCount();
  bool answered = false;
  while (!answered && GetTickCount() - start < giveUpMs)
  {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 500, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
      if (msg.message == WM_QUIT)
      {
        PostQuitMessage(static_cast<int>(msg.wParam));
        answered = true;
        break;
      }
      DispatchMessageW(&msg);
    }
    answered = answered || !IsWindow(question);
  }
  if (IsWindow(question))
    DestroyWindow(question);
  LogCall(program + L" question left unanswered");
  return false;
}

}  // namespace office
