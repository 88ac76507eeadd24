// The module interface the engine holds: every call that acts on the
// browser becomes a message posted to the frame, so the work runs on the
// thread that created the module.
#pragma once

#include <windows.h>

#include "WebShare.h"

class CMainFrame;

class CBrovixImpl : public CWebShare {
public:
    // The frame's window lives on after the object (the client holds it);
    // the frame object goes with its window.
    explicit CBrovixImpl(HWND hFrame) : m_hFrame(hFrame) {}

    KIVWindowHandle GetWindowHandle() override;
    void SetLocalId(int memberId) override;
    void ReceiveAction(const void* data, int length) override;
    void SetReady() override;
    void SetScrollPosition(int x, int y) override;
    void SetOperateRight(bool granted) override;
    void Resync() override;
    void SetCallback(CWebShareCallback* callback) override;

private:
    CMainFrame* Frame() const;
    HWND m_hFrame;
};
