// The discard cipher against an independent implementation written here from the
// description: DES on 64-bit integers with the game's bit numbering, and the key derivation.
#include <winsock2.h>

#include <stdint.h>

#include "NetTestSupport.h"
#include "net/HMDesCipher.h"

namespace
{

// ---- independent DES: standard tables on MSB-first integers ----
const int kIP[64] = {58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
                     62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
                     57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
                     61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};
// The first 28 entries fill C and the last 28 fill D. Multiples of 8 do not occur, and FromBytes
// puts the top bit of each byte at those places, so the top bit of a key byte has no effect.
const int kPC1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18, 10, 2,  59, 51, 43,
                      35, 27, 19, 11, 3,  60, 52, 44, 36, 63, 55, 47, 39, 31, 23, 15, 7,  62, 54,
                      46, 38, 30, 22, 14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
const int kPC2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                      26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                      51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
// Eight groups of six, one for each S-box. The outer two entries of a group repeat bits of its
// neighbours: the first group ends in 4, 5 and the second starts with 4, 5.
const int kE[48] = {32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11,
                    12, 13, 12, 13, 14, 15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21,
                    22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};
const int kP[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                    2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
// Indexed by box, row and column; F splits each six-bit group into the row and the column.
const uint8_t kS[8][4][16] = {{{14, 4, 13, 1, 2, 15, 11, 8, 3, 10, 6, 12, 5, 9, 0, 7},
                               {0, 15, 7, 4, 14, 2, 13, 1, 10, 6, 12, 11, 9, 5, 3, 8},
                               {4, 1, 14, 8, 13, 6, 2, 11, 15, 12, 9, 7, 3, 10, 5, 0},
                               {15, 12, 8, 2, 4, 9, 1, 7, 5, 11, 3, 14, 10, 0, 6, 13}},
                              {{15, 1, 8, 14, 6, 11, 3, 4, 9, 7, 2, 13, 12, 0, 5, 10},
                               {3, 13, 4, 7, 15, 2, 8, 14, 12, 0, 1, 10, 6, 9, 11, 5},
                               {0, 14, 7, 11, 10, 4, 13, 1, 5, 8, 12, 6, 9, 3, 2, 15},
                               {13, 8, 10, 1, 3, 15, 4, 2, 11, 6, 7, 12, 0, 5, 14, 9}},
                              {{10, 0, 9, 14, 6, 3, 15, 5, 1, 13, 12, 7, 11, 4, 2, 8},
                               {13, 7, 0, 9, 3, 4, 6, 10, 2, 8, 5, 14, 12, 11, 15, 1},
                               {13, 6, 4, 9, 8, 15, 3, 0, 11, 1, 2, 12, 5, 10, 14, 7},
                               {1, 10, 13, 0, 6, 9, 8, 7, 4, 15, 14, 3, 11, 5, 2, 12}},
                              {{7, 13, 14, 3, 0, 6, 9, 10, 1, 2, 8, 5, 11, 12, 4, 15},
                               {13, 8, 11, 5, 6, 15, 0, 3, 4, 7, 2, 12, 1, 10, 14, 9},
                               {10, 6, 9, 0, 12, 11, 7, 13, 15, 1, 3, 14, 5, 2, 8, 4},
                               {3, 15, 0, 6, 10, 1, 13, 8, 9, 4, 5, 11, 12, 7, 2, 14}},
                              {{2, 12, 4, 1, 7, 10, 11, 6, 8, 5, 3, 15, 13, 0, 14, 9},
                               {14, 11, 2, 12, 4, 7, 13, 1, 5, 0, 15, 10, 3, 9, 8, 6},
                               {4, 2, 1, 11, 10, 13, 7, 8, 15, 9, 12, 5, 6, 3, 0, 14},
                               {11, 8, 12, 7, 1, 14, 2, 13, 6, 15, 0, 9, 10, 4, 5, 3}},
                              {{12, 1, 10, 15, 9, 2, 6, 8, 0, 13, 3, 4, 14, 7, 5, 11},
                               {10, 15, 4, 2, 7, 12, 9, 5, 6, 1, 13, 14, 0, 11, 3, 8},
                               {9, 14, 15, 5, 2, 8, 12, 3, 7, 0, 4, 10, 1, 13, 11, 6},
                               {4, 3, 2, 12, 9, 5, 15, 10, 11, 14, 1, 7, 6, 0, 8, 13}},
                              {{4, 11, 2, 14, 15, 0, 8, 13, 3, 12, 9, 7, 5, 10, 6, 1},
                               {13, 0, 11, 7, 4, 9, 1, 10, 14, 3, 5, 12, 2, 15, 8, 6},
                               {1, 4, 11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5, 9, 2},
                               {6, 11, 13, 8, 1, 4, 10, 7, 9, 5, 0, 15, 14, 2, 3, 12}},
                              {{13, 2, 8, 4, 6, 15, 11, 1, 10, 9, 3, 14, 5, 0, 12, 7},
                               {1, 15, 13, 8, 10, 3, 7, 4, 12, 5, 6, 11, 0, 14, 9, 2},
                               {7, 11, 4, 1, 9, 12, 14, 2, 0, 6, 10, 13, 15, 3, 5, 8},
                               {2, 1, 14, 7, 4, 10, 8, 13, 15, 12, 9, 0, 3, 5, 6, 11}}};

// Table entries count from 1 at the top bit of an input that is inBits wide, so inBits must match
// the real width. With 64 bits, entry 58 is fetched by a shift of 6. The first entry ends up as
// the top bit of the outBits-wide result.
uint64_t Permute(uint64_t in, int inBits, const int* table, int outBits)
{
    uint64_t out = 0;
    for (int i = 0; i < outBits; ++i)
        out = (out << 1) | ((in >> (inBits - table[i])) & 1);
    return out;
}

// Bytes to the standard bit order: standard bit n is bit (n-1)%8 (LSB first) of byte (n-1)/8.
uint64_t FromBytes(const uint8_t* b)
{
    uint64_t v = 0;
    // A first byte of 0x01 sets only n = 1, which the 63 later shifts carry up to bit 63.
    for (int n = 1; n <= 64; ++n)
        v = (v << 1) | ((b[(n - 1) / 8] >> ((n - 1) % 8)) & 1);
    return v;
}

// The inverse of FromBytes: bit 63 of v returns to bit 0 of byte 0.
void ToBytes(uint64_t v, uint8_t* b)
{
    // The loop only sets bits, so whatever b held before has to be cleared.
    memset(b, 0, 8);
    for (int n = 1; n <= 64; ++n)
        if ((v >> (64 - n)) & 1)
            b[(n - 1) / 8] |= (uint8_t)(1 << ((n - 1) % 8));
}

// The key schedule is worked out once in the constructor. Block then only reads it, so one object
// can encrypt and decrypt any number of blocks.
struct RefDes
{
    uint64_t k[16];
    explicit RefDes(const uint8_t key[8])
    {
        uint64_t cd = Permute(FromBytes(key), 64, kPC1, 56);
        uint32_t c = (uint32_t)(cd >> 28), d = (uint32_t)(cd & 0xFFFFFFF);
        // The shifts add up to 28, so after the last round both halves are back where they
        // started.
        const int shifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
        for (int r = 0; r < 16; ++r)
        {
            for (int s = 0; s < shifts[r]; ++s)
            {
                // The top bit of the 28 wraps round to bit 0, and the mask drops the copy that the
                // shift pushed into bit 28.
                c = ((c << 1) | (c >> 27)) & 0xFFFFFFF;
                d = ((d << 1) | (d >> 27)) & 0xFFFFFFF;
            }
            k[r] = Permute(((uint64_t)c << 28) | d, 56, kPC2, 48);
        }
    }
    // Reverses four bits: 14 (1110) becomes 7 (0111).
    static uint32_t Rev4(uint32_t v)
    {
        return ((v & 1) << 3) | ((v & 2) << 1) | ((v & 4) >> 1) | ((v & 8) >> 3);
    }
    // The round function: widens the half block to 48 bits, mixes in the round key, sends six bits
    // through each S-box and permutes the 32 bits that come out.
    uint32_t F(uint32_t r, uint64_t key) const
    {
        uint64_t x = Permute(r, 32, kE, 48) ^ key;
        uint32_t out = 0;
        for (int s = 0; s < 8; ++s)
        {
            // Box 0 takes the top six bits (shift 42), box 7 the lowest six (shift 0).
            uint32_t six = (uint32_t)(x >> (42 - 6 * s)) & 63;
            // The two outer bits choose the row and the middle four the column. For box 0, six =
            // 27 (011011) gives row 1, column 13, which holds 5; Rev4 turns that into 10.
            uint32_t v = kS[s][((six >> 4) & 2) | (six & 1)][(six >> 1) & 15];
            out = (out << 4) | Rev4(v); // the game lays each S-box result out LSB first
        }
        return (uint32_t)Permute(out, 32, kP, 32);
    }
    // Works in place on exactly 8 bytes.
    void Block(uint8_t* data, bool decrypt) const
    {
        uint64_t ip = Permute(FromBytes(data), 64, kIP, 64);
        uint32_t l = (uint32_t)(ip >> 32), r = (uint32_t)ip;
        for (int i = 0; i < 16; ++i)
        {
            // Decryption is the same sixteen rounds with the round keys taken from last to first.
            uint32_t t = l ^ F(r, k[decrypt ? 15 - i : i]);
            l = r;
            r = t;
        }
        // The halves go out swapped. Without this swap, running the rounds again with reversed
        // keys would not undo them.
        uint64_t pre = ((uint64_t)r << 32) | l;
        int fp[64];
        // For example kIP[0] is 58, so fp[57] becomes 1: output bit 58 is taken from input bit 1.
        for (int i = 0; i < 64; ++i)
            fp[kIP[i] - 1] = i + 1; // the final permutation is the inverse of IP
        ToBytes(Permute(pre, 64, fp, 64), data);
    }
};

// Folds the decimal digits of d, lowest first, into one number; the digits of a, also lowest
// first, choose the operation for each step. RefMix(1234567, 98765432) starts at 2 and goes
// through 0, 0, -5, 1, 0, 0 to -9.
int RefMix(int a, int d)
{
    int acc = d % 10;
    for (int i = 0; i < 7; ++i)
    {
        d /= 10;
        int sel = a % 10, y = d % 10;
        int m = sel % 4;
        // A zero digit leaves the value alone instead of dividing by it. A negative a can give a
        // negative m, which matches no case and resets the value to 0.
        acc = m == 0   ? acc + y
              : m == 1 ? acc - y
              : m == 2 ? acc * y
              : m == 3 ? (y ? acc / y : acc)
                       : 0;
        a /= 10;
    }
    return acc;
}

// The % operator keeps the sign of x, and table entries can be negative. PosMod(-1, 9) is 8, so
// the result can serve as an index or a digit.
int PosMod(int x, int m)
{
    return ((x % m) + m) % m;
}

// The table holds a in T[0], the digit count k in T[1], then k starting values, then the pool R.
// An empty string stands for a refused table.
std::string RefKey(const std::vector<int>& T)
{
    int N = (int)T.size(), k = T[1];
    // At least one entry must be left after the k values, or the pool would be empty and M zero.
    if (k <= 1 || k >= N - 2)
        return "";
    // The cut comes before the pool is laid out, so with k = 30 the pool starts at T[18], not
    // T[32].
    k = std::min(k, 16);
    auto F = [&](int) { return 0; }; // the servers derive with 0 in place of the accumulator
    std::vector<int> D(16, 0);
    for (int i = 0; i < k; ++i)
        D[i] = T[2 + i];
    int M = N - k - 2;
    std::vector<int> R(T.begin() + k + 2, T.end());
    for (int i = 0; i < k; ++i)
        D[i] = R[PosMod(F(D[i]), M)];
    int p = 1;
    for (int j = 0; j < k; ++j)
    {
        // p runs through 10 to 10,000,000 and then starts again at 10, so 10 * p stays at or below
        // 100,000,000 and fits an int.
        p = p * 10 == 100000000 ? 10 : p * 10;
        D[j] = R[PosMod(D[k - 1 - j], M)];
        D[j] = (F(D[k - 1 - j]) % (10 * p)) / p;
    }
    for (int c = 0; c < k; ++c)
    {
        // t always lies in 0 to k - 1. For c = 0 it is 1, so the first two places are swapped. The
        // swaps run in order, and later ones see digits already moved.
        int t = PosMod((D[c] + 1) * c + 1, k);
        if (t != c)
            std::swap(D[c], D[t]);
    }
    std::string key;
    for (int i = 0; i < k; ++i)
        key += (char)('0' + PosMod(D[i], 10));
    return key;
}

// Up to 8 characters give plain DES with one zero-padded key. Longer keys give triple DES with two
// keys: the middle pass uses the second key and runs in the opposite direction.
void RefCrypt(const std::string& key, uint8_t* block, bool decrypt)
{
    uint8_t k1[8] = {0}, k2[8] = {0};
    memcpy(k1, key.data(), std::min<size_t>(8, key.size()));
    // This fits k2 because RefKey never returns more than 16 characters. A key of 9 puts one
    // character here and leaves seven zero bytes.
    if (key.size() > 8)
        memcpy(k2, key.data() + 8, key.size() - 8);
    RefDes d1(k1), d2(k2);
    if (key.size() <= 8)
    {
        d1.Block(block, decrypt);
    }
    else
    {
        d1.Block(block, decrypt);
        d2.Block(block, !decrypt);
        d1.Block(block, decrypt);
    }
}

// Makes a repeatable table whose count must be at least 2. Every fifth entry is lowered by
// 50,000,000 to bring in negative values: t[2] is 120567, t[5] is -49855676.
std::vector<int> Table(int count, int a, int k)
{
    std::vector<int> t(count);
    t[0] = a;
    t[1] = k;
    for (int i = 2; i < count; ++i)
        t[i] = (i * 7919 + 104729) % 100000000 - (i % 5 == 0 ? 50000000 : 0);
    return t;
}

} // namespace

TEST(DesCipher, KeyDerivationMatchesAnIndependentImplementation)
{
    struct Case
    {
        // The lengths 8 and 9 sit on either side of the change from single to triple DES.
        int count, a, k;
    } cases[] = {
        {27, 1234567, 8},   {27, 1234567, 9},    {100, 9081726, 16}, {27, 7654321, 9},
        {60, 31415926, 12}, {100, -2718281, 16}, {40, 1111111, 30}, // more digits than 16: cut to 16
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.count << "/" << c.k);
        std::vector<int> t = Table(c.count, c.a, c.k);
        CHMDesCipher des;
        ASSERT_TRUE(des.SetKeyTable(t.data(), c.count));
        std::string key = RefKey(t);
        EXPECT_EQ(std::string(des.GetKeyText()), key);
        EXPECT_EQ(des.IsTriple(), key.size() > 8);

        uint8_t plain[16], mine[16], ref[16];
        for (int i = 0; i < 16; ++i)
            plain[i] = (uint8_t)(i * 37 + c.k);
        // A fourth argument of false matches RefCrypt's encrypting direction. The reference
        // handles the two 8-byte halves separately, so the blocks must not be chained.
        ASSERT_TRUE(des.Crypt(mine, plain, 16, false, true));
        memcpy(ref, plain, 16);
        RefCrypt(key, ref, false);
        RefCrypt(key, ref + 8, false);
        EXPECT_EQ(0, memcmp(mine, ref, 16));
        // Decrypting in place must work too, with source and destination the same buffer.
        ASSERT_TRUE(des.Crypt(mine, mine, 16, true, false));
        EXPECT_EQ(0, memcmp(mine, plain, 16));
    }
    EXPECT_EQ(CHMDesCipher::Mix(1234567, 98765432), RefMix(1234567, 98765432));
}

TEST(DesCipher, RefusedTablesAndPartialBlocks)
{
    std::vector<int> good = Table(27, 1234567, 9);
    CHMDesCipher des;
    ASSERT_TRUE(des.SetKeyTable(good.data(), 27));
    std::string key = des.GetKeyText();
    std::vector<int> other = Table(101, 7654321, 5);
    // The k of 5 is acceptable for either count, so the counts alone cause the refusal: 26 is one
    // below the 27 accepted above, 101 one above the 100 used in the previous test.
    EXPECT_FALSE(des.SetKeyTable(other.data(), 26));
    EXPECT_FALSE(des.SetKeyTable(other.data(), 101));
    // A refused table must leave the earlier key and the earlier table in force.
    EXPECT_EQ(std::string(des.GetKeyText()), key);
    int back[100], n = 0;
    ASSERT_TRUE(des.GetKeyTable(back, &n));
    EXPECT_EQ(std::vector<int>(back, back + n), good);

    uint8_t in[12], out[12];
    for (int i = 0; i < 12; ++i)
        in[i] = (uint8_t)(200 + i);
    ASSERT_TRUE(des.Crypt(out, in, 12, true, true));
    EXPECT_EQ(0, memcmp(out + 8, in + 8, 4)); // the tail after the last whole block is copied
    EXPECT_NE(0, memcmp(out, in, 8));
    // Less than one whole block is refused outright, not copied like a tail.
    EXPECT_FALSE(des.Crypt(out, in, 7, true, true));
    EXPECT_FALSE(des.Crypt(NULL, in, 8, true, true));

    // 25 is the first refused value for 27 entries: 2 + 25 uses them all up and leaves no pool.
    std::vector<int> badK = Table(27, 1, 25); // k >= N - 2
    EXPECT_FALSE(des.SetKeyTable(badK.data(), 27));
}

TEST(DesCipher, KeyTableTravelsWithAMessage)
{
    CHMDesCipher a, b;
    int t[40];
    ASSERT_TRUE(a.GenerateKeyTable(t, 40, 10));
    EXPECT_EQ(t[1], 10);
    MessageHeader* m = AllocMessage(0xB010, "body", 4);
    BYTE* withTable = a.AppendKeyTable((const BYTE*)m);
    ASSERT_NE(withTable, nullptr);
    // 4 bytes of body, 160 for the forty entries and 4 more.
    EXPECT_EQ(((MessageHeader*)withTable)->length, 4u + 4 * 40 + 4);
    ASSERT_TRUE(b.ReadKeyTable(withTable));
    EXPECT_STREQ(a.GetKeyText(), b.GetKeyText());
    // The extended message is a separate allocation released with free; the original still has to
    // go through FreeMessage.
    free(withTable);
    FreeMessage(m);
}

namespace
{

// Deciphers a discard in place before FrameRecorder stores it. The cipher is borrowed, so des must
// be set before a discard arrives and must outlive the frame.
struct DecipheringFrame : FrameRecorder
{
    CHMDesCipher* des = nullptr;
    void OnDiscard(MessageHeader* msg)
    {
        // The length check keeps Crypt within the body; other messages are recorded as they came.
        if (msg->id == 0xB016 && msg->length == 16)
            des->Crypt(MsgBody(msg), MsgBody(msg), 16, true, true);
        OnMessage(msg);
    }
};

} // namespace

TEST_F(NetTest, EncipheredDiscardReachesTheHandlerDeciphered)
{
    std::vector<int> t = Table(27, 2468013, 9);
    DecipheringFrame df;
    CHMDesCipher des;
    ASSERT_TRUE(des.SetKeyTable(t.data(), 27));
    df.des = &des;
    sock.SetOwner(&df);
    sock.SetDefaultHandler(HMMessageThunk<DecipheringFrame, &DecipheringFrame::OnDiscard>);

    std::string plain = U32(2) + U32(17) + U32(0) + U32(0x21); // chair, serial, 0, tile
    std::string key = RefKey(t);
    std::string wire = plain;
    // The 16 bytes are two separate blocks, enciphered with the reference code so that the class
    // under test does not check itself.
    RefCrypt(key, (uint8_t*)&wire[0], false);
    RefCrypt(key, (uint8_t*)&wire[8], false);
    ScriptedServer server(
        [&](ServerConn& c)
        {
            c.Send(0xB016, wire);
            // Holds the connection open until the test has seen the message.
            c.WaitSignal(1);
        });
    ASSERT_TRUE(ConnectTo(sock, server));
    ASSERT_TRUE(PumpUntil([&] { return !df.messages.empty(); }));
    server.Signal(1);
    EXPECT_EQ(df.messages[0].body, plain);
}
