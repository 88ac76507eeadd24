// What the programs of KIVOfficeStandIn.exe share: their documents, their
// printing, and the application object the program ends with.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "AutoObject.h"

namespace office {

extern const CLSID kPowerPointClass;

using Fields = std::map<std::string, std::string>;

// The document's lines, each as its "key=value" words.
std::vector<Fields> ReadDocument(const std::wstring& path);

long Number(const Fields& fields, const char* key, long otherwise);

// One page per document page on the default printer, as a job named after
// the document. A job the spooler cancels (deleted in the queue) ends the
// print as a program's own print ends: without an error for its caller.
HRESULT PrintPages(const std::wstring& title, long pages);

// The file name of a path.
std::wstring TitleOf(const std::wstring& path);

HRESULT Ok(WORD, DISPPARAMS*, VARIANT*);

// Quit of a program started for automation: it ends once its caller lets
// go of the application. Ending at once would leave the caller's last
// release of it in flight while the apartment shuts down, and both would
// wait for each other.
HRESULT Quit(WORD, DISPPARAMS*, VARIANT*);

// The application object; the program ends with it.
class CApplication : public CAutoObject
{
public:
  using CAutoObject::CAutoObject;
  ~CApplication() override { PostQuitMessage(0); }
};

// The presentation program's application, the one of this process: each
// creation attaches to it (PresentationProgram.cpp).
CAutoObject* PowerPointApplication();

// The presentation program as a person starts it, `document` open in its
// window; false when it could not show itself. A program started for
// automation becomes the person's the same way when they open a
// presentation in it.
// `registered`: whether it registers itself as the running program.
bool StartPresentationProgramForPerson(HINSTANCE instance, const std::wstring& document, bool registered = true);

// Whether a person holds the presentation program: it then runs until they
// close it.
bool PresentationProgramIsAPersons();

// The word processor or the spreadsheet of this process
// (DocumentProgram.cpp): its documents as a person sees them.
void SetDocumentProgram(const std::wstring& name, CAutoObject* application);
void OpenDocument(const std::wstring& path);
void CloseDocument(const std::wstring& path);
void CloseAllDocuments();
long OpenDocuments();
// Visible as a property: put sets it, get gives msoTrue (-1) or 0.
HRESULT DocumentProgramVisible(WORD flags, DISPPARAMS* params, VARIANT* result);
// Quit: closes every document, a person's included.
HRESULT QuitDocumentProgram(WORD flags, DISPPARAMS* params, VARIANT* result);
// A person opens a document of their own while a print runs (the tests
// name it in "KIV_OFFICE_PERSON_OPENS"): it goes to this program, which
// shows itself with it and becomes theirs.
void OpenedByPersonWhilePrinting();
bool DocumentProgramIsAPersons();
// A question the program stops at while it opens a document ("ask=WHAT"
// in the document's first line); nobody answers it, and the program gives
// up after minutes ("KIV_OFFICE_QUESTION_MS" milliseconds when the tests
// set it). False: the document was not opened.
bool AskQuestion(const std::wstring& program, const std::wstring& what);
bool OpenAfterQuestions(const std::wstring& program, const std::vector<Fields>& lines);

}  // namespace office
