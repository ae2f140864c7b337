/*
 * Turns a list of colour stops into runs of solid colour along one axis and fills one band per
 * run. Draw works out the length and period, BuildShiftedSpans applies the phase, BuildSpans
 * shares the length among the pairs of stops, and AddSegmentSpans blends one pair. Each weight
 * belongs to the gap between two neighbouring stops, so there is one weight fewer than there are
 * stops. Positions run from the gradient's start, and only Draw knows about direction.
 */
#include "ODGradient.h"

#include <stdarg.h>
#include <stdlib.h>

CODGradient::CODGradient() : m_nDirection(0), m_fFactor(1.0f)
{
}

CODGradient::~CODGradient()
{
}

int CODGradient::SetDirection(int direction)
{
    int old = m_nDirection;
    m_nDirection = direction;
    return old;
}

float CODGradient::SetFactor(float factor)
{
    float old = m_fFactor;
    // With at least 1.0 the period is never shorter than the area drawn, so the colours do not
    // repeat within it.
    m_fFactor = factor < 1.0f ? 1.0f : factor;
    return old;
}

void CODGradient::SetColors(int count, COLORREF first, ...)
{
    m_colors.RemoveAll();
    m_weights.clear();
    if (count < 1)
        return;
    // The list has no end mark: count must match the number of colours passed, with first
    // included, and each one must be a COLORREF.
    m_colors.Add(first);
    va_list args;
    va_start(args, first);
    for (int i = 1; i < count; ++i)
        m_colors.Add(va_arg(args, COLORREF));
    va_end(args);
    // Gives each gap an equal share of 100; three colours get the weights 50 and 50.
    for (int i = 0; i < count - 1; ++i)
        m_weights.push_back(100.0f / static_cast<float>(count - 1));
}

void CODGradient::SetColors(COLORREF first, COLORREF second)
{
    SetColors(2, first, second);
}

void CODGradient::AddColor(COLORREF color)
{
    m_colors.Add(color);
    if (m_colors.GetSize() >= 2)
    {
        size_t before = m_weights.size();
        // The new gap gets the average of the existing weights, which is 100 / before while they
        // add up to 100. Weights 25 and 75 gain a 50, and rescaling by 150 gives about 16.7, 50
        // and 33.3.
        m_weights.push_back(before == 0 ? 100.0f : 100.0f / static_cast<float>(before));
        NormalizeWeights();
    }
}

void CODGradient::SetWeights(const float* weights)
{
    if (weights == NULL)
        return;
    // The caller's array must hold one value per gap, that is the number of colours less one; its
    // length cannot be checked here.
    for (size_t i = 0; i < m_weights.size(); ++i)
        m_weights[i] = weights[i];
    NormalizeWeights();
}

void CODGradient::NormalizeWeights()
{
    float sum = 0;
    for (float w : m_weights)
        sum += w;
    // A zero sum would divide by zero, so such weights are left as they are.
    if (sum <= 0)
        return;
    for (float& w : m_weights)
        w = w * 100.0f / sum;
}

void CODGradient::GetEndColors(COLORREF* first, COLORREF* second) const
{
    // Gives stops 0 and 1. A single stop fills both results, and an empty list gives the value -1
    // cast to COLORREF.
    COLORREF a = static_cast<COLORREF>(-1), b = static_cast<COLORREF>(-1);
    if (m_colors.GetSize() > 0)
    {
        a = m_colors[0];
        b = m_colors.GetSize() > 1 ? m_colors[1] : a;
    }
    if (first)
        *first = a;
    if (second)
        *second = b;
}

void CODGradient::Draw(CDC* dc, RECT rect, int from, int to, int phase)
{
    if (dc == NULL)
        return;
    int length =
        (m_nDirection == 0 || m_nDirection == 1) ? rect.right - rect.left : rect.bottom - rect.top;
    if (length <= 0)
        return;
    if (to == -1)
        to = length;
    // With a factor of 2 and no phase, the area shows just the first half of the gradient.
    int period = static_cast<int>(length * m_fFactor);
    ODColorSpans spans;
    BuildShiftedSpans(spans, phase, period, from, to);
    int pos = from;
    for (const ODColorSpan& s : spans)
    {
        int a = pos, b = pos + s.length;
        RECT band;
        switch (m_nDirection)
        {
        // Directions 1 and 3 measure from the far edge: in a rectangle from 0 to 100, the run 0 to
        // 10 fills 90 to 100.
        case 1: SetRect(&band, rect.right - b, rect.top, rect.right - a, rect.bottom); break;
        case 2: SetRect(&band, rect.left, rect.top + a, rect.right, rect.top + b); break;
        case 3: SetRect(&band, rect.left, rect.bottom - b, rect.right, rect.bottom - a); break;
        default: SetRect(&band, rect.left + a, rect.top, rect.left + b, rect.bottom); break;
        }
        dc->FillSolidRect(&band, s.color);
        pos = b;
    }
}

void CODGradient::BuildShiftedSpans(ODColorSpans& spans, int phase, int period, int from, int to)
{
    // Brings a negative phase into range: -30 with a period of 100 becomes 70. Without the test a
    // zero period would loop forever.
    if (period > 0)
    {
        while (phase < 0)
            phase += period;
    }
    // The zero test has to come first, since the remainder would divide by zero.
    if (period == 0 || phase % period == 0 || m_colors.GetSize() < 2)
    {
        BuildSpans(spans, period, from, to);
        return;
    }
    int p = phase % period;
    ODColorSpans whole;
    BuildSpans(whole, period, 0, -1);
    if (whole.size() < 2)
    {
        if (to == -1)
            to = period;
        spans.push_back(ODColorSpan{m_colors[0], to - from});
        return;
    }
    // Rotate forward by p pixels: the last p pixels move to the front.
    ODColorSpans moved;
    int acc = 0;
    // Takes runs off the end until p pixels have moved, splitting the last one if needed. Lengths
    // 40, 40, 20 with p = 30 become 10, 20 in front of 40, 30.
    while (!whole.empty() && acc < p)
    {
        ODColorSpan last = whole.back();
        if (acc + last.length <= p)
        {
            moved.insert(moved.begin(), last);
            acc += last.length;
            whole.pop_back();
        }
        else
        {
            int take = p - acc;
            whole.back().length -= take;
            moved.insert(moved.begin(), ODColorSpan{last.color, take});
            acc = p;
        }
    }
    ODColorSpans rotated = moved;
    rotated.insert(rotated.end(), whole.begin(), whole.end());
    if (to == -1)
        to = period;
    int pos = 0;
    for (const ODColorSpan& s : rotated)
    {
        int a = pos, b = pos + s.length;
        pos = b;
        // Keeps the part inside from..to. For runs 10, 20, 40, 30 and the range 15 to 60, the
        // first is skipped, the next two give 15 and 30, and the loop ends.
        if (b <= from)
            continue;
        int ca = a < from ? from : a;
        int cb = b > to ? to : b;
        if (cb > ca)
            spans.push_back(ODColorSpan{s.color, cb - ca});
        if (b >= to)
            break;
    }
}

void CODGradient::BuildSpans(ODColorSpans& spans, int length, int from, int to)
{
    int count = static_cast<int>(m_colors.GetSize());
    if (count == 0)
        return;
    if (to == -1)
        to = length;
    if (count == 1)
    {
        spans.push_back(ODColorSpan{m_colors[0], to - from});
        return;
    }
    float sum = 0;
    int prevEnd = 0;
    for (int i = 0; i < count - 1; ++i)
    {
        sum += i < static_cast<int>(m_weights.size()) ? m_weights[i] : 0.0f;
        // The last gap ends exactly at length, which absorbs rounding: three equal gaps over 100
        // pixels end at 33, 66 and 100.
        int end = (i == count - 2) ? length : static_cast<int>(length * sum * 0.01f);
        if (end >= from)
        {
            // Makes the range relative to this gap's start. With a gap from 50 to 200 and a range
            // of 30 to 120, a is 0 and b is 70.
            int a = (prevEnd > from ? prevEnd : from) - prevEnd;
            int b = (end < to ? end : to) - prevEnd;
            AddSegmentSpans(spans, m_colors[i], m_colors[i + 1], end - prevEnd, a, b);
            if ((end < to ? end : to) == to)
                break;
        }
        prevEnd = end;
    }
}

void CODGradient::AddSegmentSpans(ODColorSpans& spans, COLORREF c1, COLORREF c2, int n, int from,
                                  int to)
{
    if (n <= 0)
        return;
    if (to == -1)
        to = n;
    int r1 = GetRValue(c1), g1 = GetGValue(c1), b1 = GetBValue(c1);
    int dr = GetRValue(c2) - r1, dg = GetGValue(c2) - g1, db = GetBValue(c2) - b1;
    // One band per level of the channel that changes most, but no more bands than pixels and at
    // least one. From black to RGB(10, 5, 0) over 100 pixels gives 10 bands of 10 pixels; band 3
    // covers 30 to 40 in RGB(3, 1, 0).
    int steps = abs(dr);
    if (abs(dg) > steps)
        steps = abs(dg);
    if (abs(db) > steps)
        steps = abs(db);
    if (steps > n)
        steps = n;
    if (steps < 1)
        steps = 1;
    float width = static_cast<float>(n) / steps;
    float ir = static_cast<float>(dr) / steps, ig = static_cast<float>(dg) / steps,
          ib = static_cast<float>(db) / steps;
    for (int k = 0; k < steps; ++k)
    {
        int start = static_cast<int>(k * width);
        // The last band is stretched to n so that rounding leaves no gap before the next pair of
        // stops.
        int end = (k == steps - 1) ? n : static_cast<int>((k + 1) * width);
        if (end < from)
            continue;
        int a = start < from ? from : start;
        int b = end > to ? to : end;
        if (b > a)
        {
            COLORREF c =
                RGB((r1 + static_cast<int>(k * ir)) & 255, (g1 + static_cast<int>(k * ig)) & 255,
                    (b1 + static_cast<int>(k * ib)) & 255);
            spans.push_back(ODColorSpan{c, b - a});
        }
        if (end >= to)
            break;
    }
}
