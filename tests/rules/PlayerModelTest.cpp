// The player model: lists and their capacities, claims, scores, sorting and automatic play.
#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <vector>

#include "rules/MahJongObj.h"
#include "rules/MahJongPlayer.h"
#include "rules/MahJongTile.h"

namespace
{
// Checks the player model's rules one group at a time, each test starting with a fresh player in
// chair 1 of 4 and a game that holds no wild code until a test sets one. Tiles come from T, which
// keeps ownership in the fixture while the player's lists receive plain pointers. A test mostly
// fills those lists, changes one state field such as m_nHandKnown or the ready state, and asks the
// same question again, so the order of its lines matters.
struct PlayerTest : ::testing::Test
{
    CMahJongObj game;
    CMahJongPlayer player{1, 4};
    std::vector<std::unique_ptr<CMahJongTile>> tiles;

    // The vector may move its elements as it grows, but each tile stays at its own heap address,
    // so pointers handed out earlier remain valid until the test ends.
    CMahJongTile* T(int code)
    {
        tiles.emplace_back(new CMahJongTile(&game));
        tiles.back()->SetCode(code);
        return tiles.back().get();
    }
};

TEST_F(PlayerTest, ConstructionAndResets)
{
    EXPECT_EQ(1, player.GetChair());
    EXPECT_EQ(2, player.GetSeat()); // count - 1 - chair until the server's order
    EXPECT_EQ(-1, player.m_nSeatWind);
    EXPECT_EQ(-1, player.m_nMultiplier);

    unsigned char rec[USER_RECORD_SIZE] = {0};
    strcpy((char*)rec, "0123456789012345678999"); // longer than the field: cut at 19
    // The first copy runs past byte 20, and this one overwrites its tail. The first 20 bytes are
    // then all digits with no terminator, so Init itself has to end the name after 19 characters.
    strcpy((char*)rec + 20, "second");
    int words[6] = {7, 1500, 30, 40, 0x24, 3};
    memcpy(rec + 40, words, sizeof words);
    player.Init(rec);
    EXPECT_STREQ("0123456789012345678", player.m_szName);
    EXPECT_STREQ("second", player.m_szSecondName);
    EXPECT_EQ(7, player.m_nUserWordA);
    EXPECT_EQ(1500, player.m_nSecondScore);
    EXPECT_EQ(30, player.m_nUserWordC);
    EXPECT_EQ(40, player.m_nUserWordD);
    EXPECT_EQ(3, player.GetChair());
    EXPECT_TRUE(player.HasActiveStatus());
    EXPECT_EQ(1, player.m_nSeatTaken);
    player.m_nTrustee = 1;
    // The status word was 0x24, that is 32 + 4. Clearing 32 must leave 4 and also drop the trustee
    // mark.
    player.ClearStatus(32);
    EXPECT_EQ(0, player.m_nTrustee);
    EXPECT_EQ(4, player.m_nStatus);

    player.BuFeng(nullptr);
    player.AddHandTile(T(0x301));
    player.BuFeng(player.GetHandTile(0));
    EXPECT_EQ(1, player.m_nWindSetCount);
    player.ResetAll(); // keeps the wind-set tiles
    EXPECT_EQ(1, player.m_nWindSetCount);
    EXPECT_EQ(0, player.m_nSeatTaken);
    player.ResetGameData();
    EXPECT_EQ(0, player.m_nWindSetCount);
}

TEST_F(PlayerTest, ListsRefuseWhatDoesNotFit)
{
    // Builds 14 different codes, four to each middle digit: i = 5 gives 0x001 + 1 + 0x10 = 0x012.
    for (int i = 0; i < PLAYER_MAX_HAND; ++i)
        EXPECT_TRUE(player.AddHandTile(T(0x001 + i % 4 + (i / 4 << 4))));
    EXPECT_FALSE(player.AddHandTile(T(0x081)));
    EXPECT_EQ(14, player.GetHandCount());
    // The refused fifteenth tile must not become the drawn tile; that stays the last one accepted.
    EXPECT_EQ(player.GetHandTile(13), player.m_pDrawnTile);

    for (int i = 0; i < PLAYER_MAX_DISCARDS; ++i)
        EXPECT_TRUE(player.AddDiscardTile(T(0x211)));
    EXPECT_FALSE(player.AddDiscardTile(T(0x212)));
    for (int i = 0; i < PLAYER_MAX_FLOWERS; ++i)
        EXPECT_TRUE(player.AddFlowerTile(T(0x501)));
    EXPECT_FALSE(player.AddFlowerTile(T(0x601)));
    CMahJongTile* three[3] = {T(0x111), T(0x112), T(0x113)};
    for (int i = 0; i < PLAYER_MAX_MELDS; ++i)
        EXPECT_EQ(i, player.AddMeld(MELD_PONG, three, 3));
    EXPECT_EQ(-1, player.AddMeld(MELD_PONG, three, 3));
    EXPECT_EQ(4, player.GetMeldCount());

    CMahJongPlayer empty(0, 4);
    EXPECT_TRUE(empty.PopLastDiscard() == NULL);
    // a one-tile kong with no pong of its face changes nothing
    CMahJongTile* one[1] = {T(0x321)};
    EXPECT_EQ(-1, empty.AddMeld(MELD_KONG, one, 1));
    EXPECT_EQ(0, empty.GetMeldCount());
}

TEST_F(PlayerTest, SearchesOfAHiddenAndAKnownHand)
{
    CMahJongTile* a = T(0);
    CMahJongTile* b = T(0);
    player.AddHandTile(a);
    player.AddHandTile(b);
    EXPECT_EQ(a, player.FindHandTile(0x777, FALSE)); // hidden: any code finds a tile
    EXPECT_EQ(b, player.FindHandTile(0x777, TRUE));
    // Once the hand counts as known, codes are compared for real, so 0x777 no longer finds
    // anything.
    player.m_nHandKnown = 1;
    a->SetCode(0x011);
    EXPECT_TRUE(player.FindHandTile(0x777, FALSE) == NULL);
    EXPECT_EQ(a, player.FindHandTile(0x011, TRUE));
    // Bits above the tile code are ignored in this search: 0x10011 finds 0x011.
    EXPECT_EQ(a, player.HasTile(0x10011));
}

TEST_F(PlayerTest, ClaimsAndScores)
{
    player.m_nClaimMask = 0x0F0F0E01; // chow chair 0, pong 1-3, kong, win all
    EXPECT_TRUE(player.CanClaim(CLAIM_CHOW, 0));
    EXPECT_FALSE(player.CanClaim(CLAIM_CHOW, 1));
    EXPECT_FALSE(player.CanClaim(CLAIM_PONG, 0));
    EXPECT_TRUE(player.CanClaim(CLAIM_PONG, 3));
    EXPECT_TRUE(player.CanClaim(3, 0)); // the whole word: the chow byte here
    EXPECT_FALSE(player.CanClaim(CLAIM_WIN, 9));
    player.SetTingState(1, 1, 1);
    EXPECT_TRUE(player.CheckTingClaim(CLAIM_KONG, 0));
    // The mask does grant a win on chair 0, so this refusal comes from the ready state alone.
    EXPECT_FALSE(player.CheckTingClaim(CLAIM_WIN, 0));
    EXPECT_TRUE(player.CheckTingClaim(CLAIM_WIN, 1));
    EXPECT_FALSE(player.CheckTingClaim(CLAIM_CHOW, 1));

    // Three groups of four entries. Chair 1 reads its score change at 4 + 1 = 5 and its second
    // score at 8 + 1 = 9, so six entries, as tried below, do not reach far enough.
    int result[12] = {0, 0, 0, 0, 0, -20, 0, 0, 0, 880, 0, 0};
    EXPECT_EQ(-20, player.AddScore(result, 12));
    EXPECT_EQ(-20, player.m_nScore);
    EXPECT_EQ(880, player.m_nSecondScore);
    EXPECT_EQ(1, player.m_nLosses);
    result[2] = 1;
    result[5] = 0;
    EXPECT_EQ(1, player.AddScore(result, 12));
    EXPECT_EQ(1, player.m_nDraws);
    EXPECT_EQ(0, player.AddScore(result, 6)); // too short for this chair: ignored
    EXPECT_EQ(1, player.m_nDraws);
}

TEST_F(PlayerTest, SortingAndAutomaticPlay)
{
    // The other copy of the face, 0x222, becomes wild as well, as the sorted order below shows.
    game.SetHunCode(0x221);
    player.m_nHandKnown = 1;
    for (int code : {0x301, 0x222, 0x011, 0x002, 0x221})
        player.AddHandTile(T(code));
    EXPECT_EQ(player.GetHandTile(4), player.m_pDrawnTile);
    EXPECT_EQ(0x301, player.GetAutoPlayTile()->GetCode()); // the drawn tile is wild
    CMahJongTile* drawn = player.SortHandTile();
    // wild tiles first, then by code; the last tile is the drawn one
    EXPECT_EQ(0x221, player.GetHandTile(0)->GetCode());
    EXPECT_EQ(0x222, player.GetHandTile(1)->GetCode());
    EXPECT_EQ(0x002, player.GetHandTile(2)->GetCode());
    EXPECT_EQ(0x301, drawn->GetCode());
    // automatic play never throws a wild tile away unless every tile is wild
    player.m_pDrawnTile = player.GetHandTile(0);
    EXPECT_EQ(0x002, player.GetAutoPlayTile()->GetCode());
    // In this ready state the drawn tile itself is thrown, even though it is wild.
    player.SetTingState(1, 0, 0);
    EXPECT_EQ(0x221, player.GetAutoPlayTile()->GetCode());

    // Tiles of different suits, and different honours, are 500 apart. Within a suit a rank step
    // counts 10 and a copy step 1, so 0x011 to 0x041 is 3 * 10 = 30.
    EXPECT_EQ(500, CMahJongPlayer::GetTileDistance(T(0x011), T(0x111)));
    EXPECT_EQ(1, CMahJongPlayer::GetTileDistance(T(0x011), T(0x012)));
    EXPECT_EQ(500, CMahJongPlayer::GetTileDistance(T(0x301), T(0x311)));
    EXPECT_EQ(30, CMahJongPlayer::GetTileDistance(T(0x011), T(0x041)));

    // Codes are replaced by position. 0x999 is not in the hand, so its partner 0x004 must not
    // appear.
    int oldCodes[2] = {0x002, 0x999};
    int newCodes[2] = {0x003, 0x004};
    player.ChangeHandTile(oldCodes, newCodes, 2);
    EXPECT_TRUE(player.HasTile(0x003) != NULL);
    EXPECT_TRUE(player.HasTile(0x004) == NULL);
}
}
