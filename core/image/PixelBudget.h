// Pixel budgets for images decoded from files, resources and the server. Image headers are
// outside data: a few bytes can declare a picture of billions of pixels, or thousands of large
// frames, and decoding them would take seconds of CPU and gigabytes of memory. Every decoder
// checks the declared sizes against these budgets before it allocates or decodes anything.
//   - one image, one frame, or the canvas of an animation: kImagePixelBudget pixels;
//   - all frames of one animation together (frames x area): kAnimationPixelBudget pixels.
// The table's largest pictures are a few million pixels; the budgets leave ample room.
#pragma once

const unsigned long long kImagePixelBudget = 16ull * 1024 * 1024;
const unsigned long long kAnimationPixelBudget = 64ull * 1024 * 1024;

// TRUE for a non-empty area within the budget of one image.
inline bool ImagePixelsAllowed(unsigned long long width, unsigned long long height,
                               unsigned long long budget = kImagePixelBudget)
{
    return width != 0 && height != 0 && width <= budget && height <= budget &&
           width * height <= budget;
}

// The running total of one animation's frames.
class CPixelBudget
{
public:
    explicit CPixelBudget(unsigned long long frameBudget = kImagePixelBudget,
                          unsigned long long totalBudget = kAnimationPixelBudget)
        : m_frameBudget(frameBudget), m_totalBudget(totalBudget), m_used(0)
    {
    }
    // Counts a frame of width x height; false (nothing counted) when the frame or the
    // animation would pass its budget.
    bool Take(unsigned long long width, unsigned long long height)
    {
        if (!ImagePixelsAllowed(width, height, m_frameBudget))
            return false;
        unsigned long long area = width * height;
        if (area > m_totalBudget - m_used)
            return false;
        m_used += area;
        return true;
    }
    void Restart() { m_used = 0; }
    unsigned long long Used() const { return m_used; }

private:
    unsigned long long m_frameBudget;
    unsigned long long m_totalBudget;
    unsigned long long m_used;
};
