// Progressive JPEG files of one flat grey picture, entropy-coded by hand, with any scan list:
// the fixtures of the scan rules (tests) and of the decoders' worst case (bench_images).
//
// One component, side x side pixels (a multiple of 8), 1x1 sampling. The DC table holds one
// symbol (difference size 0, code "0"): every block is mid grey and costs one bit in a first
// DC scan. The AC table holds one symbol (an end-of-band run of 2^14 blocks, code "0", 14
// extra bits): a first AC scan or an AC refinement costs 15 bits per 16,384 blocks. A DC
// refinement costs one bit per block. So a scan of a large picture is a few bytes while the
// decoder still visits every block.
#pragma once

#include <cstdint>
#include <vector>

namespace fx
{

struct JpegScan
{
    uint8_t ss, se, ah, al;
};

class JpegBits
{
public:
    explicit JpegBits(std::vector<uint8_t>& out) : m_out(out), m_acc(0), m_n(0) {}
    void Put(unsigned bits, int count)
    {
        for (int i = count - 1; i >= 0; --i)
        {
            m_acc = (uint8_t)((m_acc << 1) | ((bits >> i) & 1));
            if (++m_n == 8)
                Flush();
        }
    }
    // Pads the last byte with ones.
    void End()
    {
        while (m_n != 0)
            Put(1, 1);
    }

private:
    void Flush()
    {
        m_out.push_back(m_acc);
        if (m_acc == 0xFF)
            m_out.push_back(0x00);
        m_acc = 0;
        m_n = 0;
    }
    std::vector<uint8_t>& m_out;
    uint8_t m_acc;
    int m_n;
};

inline std::vector<uint8_t> FlatProgressiveJpeg(int side, const std::vector<JpegScan>& scans)
{
    std::vector<uint8_t> b = {0xFF, 0xD8};
    b.insert(b.end(), {0xFF, 0xDB, 0, 67, 0x00});
    b.insert(b.end(), 64, 1);
    b.insert(b.end(), {0xFF, 0xC2, 0, 11, 8, (uint8_t)(side >> 8), (uint8_t)side,
                       (uint8_t)(side >> 8), (uint8_t)side, 1, 1, 0x11, 0});
    // DC table 0: one code of length 1, symbol 0. AC table 0: one code of length 1, 0xE0.
    for (uint8_t tc : {0x00, 0x10})
    {
        b.insert(b.end(), {0xFF, 0xC4, 0, 20, tc, 1});
        b.insert(b.end(), 15, 0);
        b.push_back(tc == 0 ? 0x00 : 0xE0);
    }
    const unsigned long blocks = (unsigned long)(side / 8) * (unsigned long)(side / 8);
    for (const JpegScan& s : scans)
    {
        b.insert(b.end(), {0xFF, 0xDA, 0, 8, 1, 1, 0x00, s.ss, s.se,
                           (uint8_t)((s.ah << 4) | s.al)});
        JpegBits bits(b);
        if (s.ss == 0)
        {
            // First DC scan: a zero difference per block; DC refinement: a zero bit per block.
            for (unsigned long i = 0; i < blocks; ++i)
                bits.Put(0, 1);
        }
        else
        {
            // End-of-band runs of 16,384 blocks, and one shorter run for the rest.
            unsigned long left = blocks;
            while (left >= 16384)
            {
                bits.Put(0, 1);
                bits.Put(0, 14);
                left -= 16384;
            }
            // A run below 2^14 would need another symbol; the fixtures' sides give whole runs.
        }
        bits.End();
    }
    b.insert(b.end(), {0xFF, 0xD9});
    return b;
}

// The scans a usual progressive encoder makes of one grey component: DC with one bit held
// back, the low and the high AC bands with one bit held back, then the refinements.
inline std::vector<JpegScan> UsualGreyScans()
{
    return {{0, 0, 0, 1}, {1, 5, 0, 2}, {6, 63, 0, 2}, {1, 63, 2, 1}, {0, 0, 1, 0}, {1, 63, 1, 0}};
}

} // namespace fx
