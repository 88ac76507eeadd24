// A rich edit control (RichEdit 2.0) that shows emoticons: each face is an
// image object of "ImageOle.dll" whose user value is the face number, and
// text moves in and out of the control with faces as face codes.
#pragma once

#include <afxcmn.h>
#include <afxwin.h>

#include <string>

class CRichEditCtrlEx : public CRichEditCtrl
{
public:
  // The first construction in the process registers the image control.
  CRichEditCtrlEx();

  // Face pictures are looked up as "faces\NN.gif" in this folder (the
  // program folder unless set otherwise).
  static void SetPictureFolder(const std::wstring& folder);

  // Inserts face picture 'face' at the caret. S_OK, or the failure of the
  // image object (nothing inserted).
  HRESULT InsertFace(int face) { return InsertFaceObject(face, true); }
  // The control's text with every face object written as its face code.
  void GetEncodedText(CString& text) const;
  // Inserts text at the caret, turning face codes into faces. A text from a
  // peer ('fromPeer') shows faces the client knows only, at most
  // chatline::kMaxFacesPerLine of them, and failures without a message box.
  void InsertEncodedText(const CString& text, bool fromPeer = false);

  int GetObjectCount() const;

  // Shows a COM failure as the system's text for it.
  static void ReportFailure(HWND owner, HRESULT hr);

private:
  // redrawNow: the control is redrawn at once (a single face); a whole text
  // is redrawn once after its last face.
  HRESULT InsertFaceObject(int face, bool redrawNow);
};
