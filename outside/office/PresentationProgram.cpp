// The presentation program runs once per session, as the real one does:
// every creation through automation attaches to the running program, the
// one a person started included. A person's program shows a window titled
// with the presentations it has open, is registered as the running
// program, and stays until that person closes it or someone tells it to
// quit, which closes every presentation it has, theirs included. All of it
// runs on the program's one thread (COM's calls come through its messages).
#include <windows.h>
#include <oleauto.h>

#include <algorithm>
#include <string>
#include <vector>

#include "OfficeServer.h"

namespace office {

namespace {

const wchar_t kWindowClass[] = L"KivOfficeStandInPresentations";

struct Program
{
  CAutoObject* application = nullptr;   // while it lives
  bool heldByPerson = false;            // the reference of the person who started it
  HWND window = nullptr;
  DWORD activeCookie = 0;
  std::vector<std::wstring> open;       // the presentations open, by path
};

Program g_program;

void ShowOpen()
{
  if (!g_program.window)
    return;
  std::wstring title = L"PowerPoint";
  for (size_t i = 0; i < g_program.open.size(); ++i)
    title += (i ? L", " : L" - ") + TitleOf(g_program.open[i]);
  SetWindowTextW(g_program.window, title.c_str());
}

// The person's program lets go of itself: no longer the running program,
// no window, and it ends with the last reference anyone holds.
void LetGo()
{
  if (g_program.activeCookie)
  {
    RevokeActiveObject(g_program.activeCookie, nullptr);
    g_program.activeCookie = 0;
  }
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

// Closes every presentation, whoever opened it, as the real program does.
HRESULT QuitProgram(WORD flags, DISPPARAMS* params, VARIANT* result)
{
  g_program.open.clear();
  ShowOpen();
  LetGo();
  return Quit(flags, params, result);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == WM_DESTROY && g_program.window == window)
  {
    // Closed by its person: the program ends.
    g_program.window = nullptr;
    LetGo();
    PostQuitMessage(0);
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

class CPresentationApplication : public CApplication
{
public:
  using CApplication::CApplication;
  ~CPresentationApplication() override { g_program.application = nullptr; }
};

// A person opens a presentation of their own while a print runs (the
// tests name it in "KIV_OFFICE_PERSON_OPENS"): the program runs once per
// session, so the file goes to this program, which shows itself with it and
// becomes that person's, as if they had started it.
void OpenedByPersonWhilePrinting()
{
  wchar_t document[MAX_PATH] = {};
  if (g_program.heldByPerson || !GetEnvironmentVariableW(L"KIV_OFFICE_PERSON_OPENS", document, MAX_PATH))
    return;
  LogCall(L"PowerPoint opened " + TitleOf(document) + L" for its person");
  StartPresentationProgramForPerson(GetModuleHandleW(nullptr), document);
}

CAutoObject* Presentation(const std::wstring& path)
{
  const std::vector<Fields> lines = ReadDocument(path);
  const long slides = lines.empty() ? 0 : Number(lines[0], "slides", 0);
  auto* presentation = new CAutoObject(L"Presentation");
  presentation
      ->Add(L"Slides",
            [slides](WORD, DISPPARAMS*, VARIANT* result) {
              auto* list = new CAutoObject(L"Slides");
              list->Add(L"Count", [slides](WORD, DISPPARAMS*, VARIANT* r) { return ReturnLong(r, slides); });
              return ReturnObject(result, list);
            })
      ->Add(L"PrintOut",
            [path, slides](WORD, DISPPARAMS*, VARIANT*) {
              const HRESULT printed = PrintPages(TitleOf(path), slides);
              OpenedByPersonWhilePrinting();
              return printed;
            })
      ->Add(L"Close", [path](WORD, DISPPARAMS*, VARIANT*) {
        auto found = std::find(g_program.open.begin(), g_program.open.end(), path);
        if (found != g_program.open.end())
          g_program.open.erase(found);
        ShowOpen();
        return S_OK;
      });
  return presentation;
}

}  // namespace

CAutoObject* PowerPointApplication()
{
  if (g_program.application)
  {
    g_program.application->AddRef();
    return g_program.application;
  }
  auto* presentations = new CAutoObject(L"Presentations");
  presentations
      ->Add(L"Open",
            [](WORD, DISPPARAMS* params, VARIANT* result) {
              const std::wstring path = ArgumentText(params, 0);
              if (!OpenAfterQuestions(L"PowerPoint", ReadDocument(path)))
                return E_FAIL;
              g_program.open.push_back(path);
              ShowOpen();
              return ReturnObject(result, Presentation(path));
            })
      ->Add(L"Count", [](WORD, DISPPARAMS*, VARIANT* result) {
        return ReturnLong(result, static_cast<long>(g_program.open.size()));
      });
  auto* powerPoint = new CPresentationApplication(L"PowerPoint");
  powerPoint
      ->Add(L"Visible",
            [](WORD, DISPPARAMS*, VARIANT* result) {
              // msoTrue (-1) while it shows a window.
              return ReturnLong(result, g_program.window && IsWindowVisible(g_program.window) ? -1 : 0);
            })
      ->Add(L"Presentations",
            [presentations](WORD, DISPPARAMS*, VARIANT* result) {
              presentations->AddRef();
              return ReturnObject(result, presentations);
            })
      ->Add(L"Quit", QuitProgram);
  g_program.application = powerPoint;
  return powerPoint;
}

bool PresentationProgramIsAPersons()
{
  return g_program.heldByPerson;
}

bool StartPresentationProgramForPerson(HINSTANCE instance, const std::wstring& document, bool registered)
{
  CAutoObject* application = PowerPointApplication();
  g_program.heldByPerson = true;
  if (!document.empty())
    g_program.open.push_back(document);
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = kWindowClass;
  RegisterClassW(&windowClass);
  g_program.window = CreateWindowExW(0, kWindowClass, L"PowerPoint", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 480,
                                     200, nullptr, nullptr, instance, nullptr);
  if (!g_program.window)
    return false;
  ShowOpen();
  return !registered || SUCCEEDED(RegisterActiveObject(application, kPowerPointClass, ACTIVEOBJECT_STRONG, &g_program.activeCookie));
}

}  // namespace office
