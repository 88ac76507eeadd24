// The image control of "ImageOle.dll": an in-process OLE object showing a GIF
// picture (animated when it has several frames) inside a rich edit control.
// Created by class id, driven through the dispatch interface IImageOle.
#pragma once

#include <windows.h>
#include <oaidl.h>

// {06ADA938-0FB0-4BC0-B19B-0A38AB17F182}
static const CLSID CLSID_ImageOle =
    {0x06ADA938, 0x0FB0, 0x4BC0, {0xB1, 0x9B, 0x0A, 0x38, 0xAB, 0x17, 0xF1, 0x82}};
// {0C1CF2DF-05A3-4FEF-8CD4-F5CFC4355A16}
static const IID IID_IImageOle =
    {0x0C1CF2DF, 0x05A3, 0x4FEF, {0x8C, 0xD4, 0xF5, 0xCF, 0xC4, 0x35, 0x5A, 0x16}};

// The entries after IUnknown's three and IDispatch's four, in this order.
struct IImageOle : public IDispatch
{
  // Entry 7: loads the picture from a GIF file.
  virtual HRESULT STDMETHODCALLTYPE LoadFromFile(BSTR path) = 0;
  // Entry 8: the number of frames of the loaded picture.
  virtual HRESULT STDMETHODCALLTYPE GetFrameCount(LONG* count) = 0;
  // Entry 9: the path of the loaded picture (the caller frees it).
  virtual HRESULT STDMETHODCALLTYPE GetFilePath(BSTR* path) = 0;
};
