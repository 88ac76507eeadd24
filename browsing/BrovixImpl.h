// The module interface the engine holds: every call that acts on the
// browser becomes a message posted to the frame, so the work runs on the
// thread that created the module.
#pragma once

#include <windows.h>

#include <memory>

#include "BrowseActionQueue.h"
#include "WebShare.h"

class CMainFrame;

class CBrovixImpl : public CWebShare {
public:
    // The frame's window lives on after the object (the client holds it);
    // the frame object goes with its window.
    CBrovixImpl(HWND hFrame, std::shared_ptr<CBrowseActionQueue> actions)
        : m_hFrame(hFrame), m_actions(std::move(actions)) {}
    // The frame forgets the engine's callback: the engine that set it may
    // go once its share is gone, while the frame's timers still run.
    ~CBrovixImpl() override;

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
    std::shared_ptr<CBrowseActionQueue> m_actions;  // the frame's
};
