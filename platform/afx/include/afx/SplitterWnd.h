// The static splitter: a grid of panes (views made from run-time classes)
// with bars between them that the mouse drags. Rows and columns have an
// ideal size; the last row and column take what is left.
#pragma once
#include <afx/Wnd.h>

#include <vector>

class CSplitterWnd : public CWnd {
    DECLARE_DYNAMIC(CSplitterWnd)

public:
    enum ESplitType { splitBox, splitBar, splitIntersection, splitBorder };

    BOOL CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle = WS_CHILD | WS_VISIBLE,
                      UINT nID = AFX_IDW_PANE_FIRST);
    virtual BOOL CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext);
    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    int GetColumnCount() const { return static_cast<int>(m_cols.size()); }
    void SetRowInfo(int row, int cyIdeal, int cyMin);
    void SetColumnInfo(int col, int cxIdeal, int cxMin);
    void GetRowInfo(int row, int& cyCur, int& cyMin) const;
    void GetColumnInfo(int col, int& cxCur, int& cxMin) const;
    // Places the panes and bars after sizes changed.
    virtual void RecalcLayout();
    CWnd* GetPane(int row, int col) const;
    int IdFromRowCol(int row, int col) const { return AFX_IDW_PANE_FIRST + row * 16 + col; }

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

protected:
    // Draws a bar (or the border); a derived class may draw nothing.
    virtual void OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect);
    virtual void OnInvertTracker(const CRect& rect);
    // Which bar is at pt: 0 none, 1 + row for a row bar, 101 + col for a column bar.
    virtual int HitTest(CPoint pt) const;
    virtual void StartTracking(int ht);
    virtual void StopTracking(BOOL bAccept);

    afx_msg void OnPaint();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnCancelMode();
    DECLARE_MESSAGE_MAP()

    struct CRowColInfo {
        int nMinSize;
        int nIdealSize;
        int nCurSize;
    };
    std::vector<CRowColInfo> m_rows;
    std::vector<CRowColInfo> m_cols;
    int m_cxSplitter = 7;  // width of a drawn bar
    int m_cySplitter = 7;
    int m_cxSplitterGap = 7;  // room between panes
    int m_cySplitterGap = 7;
    int m_cxBorder = 0;
    int m_cyBorder = 0;
    BOOL m_bTracking = FALSE;
    int m_htTrack = 0;
    CRect m_rectTracker;
    CPoint m_ptTrackOffset;

private:
    static void Layout(std::vector<CRowColInfo>& infos, int nTotal, int nGap);
    CRect BarRect(int ht) const;
};
