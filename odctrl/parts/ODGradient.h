// CODGradient: a multi-stop colour gradient drawn as solid bands in one of four directions
// (0 left to right, 1 right to left, 2 top to bottom, 3 bottom to top).
#pragma once
#include "afxwin.h"

#include <vector>

struct ODColorSpan
{
    COLORREF color;
    int length;
};
typedef std::vector<ODColorSpan> ODColorSpans;

class CODGradient
{
public:
    CODGradient();
    virtual ~CODGradient();

    int SetDirection(int direction);
    int GetDirection() const { return m_nDirection; }
    float SetFactor(float factor);
    float GetFactor() const { return m_fFactor; }

    void SetColors(int count, COLORREF first, ...);
    void SetColors(COLORREF first, COLORREF second);
    void AddColor(COLORREF color);
    void SetWeights(const float* weights);
    const CDWordArray& GetColors() const { return m_colors; }
    void GetEndColors(COLORREF* first, COLORREF* second) const;

    virtual void Draw(CDC* dc, RECT rect, int from = 0, int to = -1, int phase = 0);
    virtual void BuildShiftedSpans(ODColorSpans& spans, int phase, int period, int from, int to);
    virtual void BuildSpans(ODColorSpans& spans, int length, int from, int to);
    virtual void AddSegmentSpans(ODColorSpans& spans, COLORREF c1, COLORREF c2, int n, int from,
                                 int to);

private:
    void NormalizeWeights();

    int m_nDirection;
    CDWordArray m_colors;
    float m_fFactor;
    std::vector<float> m_weights;
};
