// CPlaxToolBar: the drawing tools, a line-width picker and a colour picker
// (CColourPickerCB, owner-drawn lists whose items carry their value).
#pragma once

#include <afxext.h>

#include <cstdint>

class CColourPickerCB : public CComboBox
{
public:
  enum Mode : uint32_t { kWidths = 0, kColours = 1, kZoom = 2 };
  explicit CColourPickerCB(uint32_t mode = kColours) : m_mode(mode) {}

  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) override;
  uint32_t GetSelectedValue() const;
  void AddValue(uint32_t value);
  uint32_t Mode() const { return m_mode; }

  static const uint32_t kColourList[28];

protected:
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;

private:
  uint32_t m_mode;
};

class CPlaxToolBar : public CMFCToolBar
{
public:
  CPlaxToolBar();
  // Flat, on top, with tooltips; the pickers take the places of their buttons.
  BOOL CreateBar(CWnd* parent);
  // Shows the chosen tool pressed.
  void MarkTool(uint32_t command);

  CColourPickerCB& WidthPicker() { return m_width; }
  CColourPickerCB& ColourPicker() { return m_colour; }

private:
  void PlacePicker(CColourPickerCB& picker, UINT id, int selection);

  CColourPickerCB m_width{CColourPickerCB::kWidths};
  CColourPickerCB m_colour{CColourPickerCB::kColours};
  CColourPickerCB m_zoom{CColourPickerCB::kZoom};
};
