// Prints the time of one ready-hint pass of the client game after a draw: the hint for each
// of the 14 discard candidates, as the ready command's CMahJongClient::CheckSelfReady judges them, on
// ordinary random hands (median and worst) and on the worst wild-stone hand known (4 x four
// characters, 3 x five, 3 x six and 4 wild stones), in judge modes 2 and 3. The target: within
// one animation tick (31 ms) on the worst hand.
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

#include "rules/MahJongTile.h"
#include "support/RecordingFrame.h"
#include "table/MahjongClient.h"
#include "table/MahjongClientPlayer.h"

namespace
{
typedef std::chrono::steady_clock Clock;

struct Game
{
    CRecordingFrame frame;
    FrameServicesScope scope{&frame};
    CMahJongClient game;

    explicit Game(int kind)
    {
        MahJongInitParam p;
        memset(&p, 0, sizeof p);
        p.nGameKind = kind;
        p.nPlayers = 4;
        p.nTileSet = 0x1F;
        p.words4to7[1] = 2;
        p.words4to7[2] = 3;
        game.InitInstance(&p);
        game.ResetGameData();
        int chairs[4] = {0, 1, 2, 3};
        game.SetGameSeatAndBanker(chairs, 0, TRUE, TRUE);
        game.SetWind(0);
    }

    // The local hand: the codes on the first tiles of the game.
    void Hand(const std::vector<int>& codes, int hun)
    {
        game.ResetGameData();
        game.SetHunCode(hun);
        CMahJongPlayer* p = game.GetPlayer(0);
        for (size_t i = 0; i < codes.size(); ++i)
        {
            game.m_pTiles[i]->SetCode(codes[i]);
            p->AddHandTile(game.m_pTiles[i]);
        }
    }

    double PassMs()
    {
        auto start = Clock::now();
        game.CheckSelfReady();
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
};

int Code(int face, int copy)
{
    int kind = face < 27 ? face / 9 : (face < 31 ? 3 : 4);
    int rank = face < 27 ? face % 9 : (face < 31 ? face - 27 : face - 31);
    return kind << 8 | rank << 4 | copy;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
} // namespace

int main()
{
    printf("ready-hint pass of a 14-tile hand (14 discard candidates), ms\n");
    printf("| judge mode | ordinary hands, median | ordinary hands, worst | worst wild-stone hand, "
           "median of 9 |\n");
    printf("|---|---|---|---|\n");
    for (int kind : {2, 3})
    {
        Game g(kind);
        std::mt19937 rng(1207);
        std::vector<double> ordinary;
        for (int n = 0; n < 300; ++n)
        {
            std::vector<int> wall;
            for (int f = 0; f < 34; ++f)
                for (int c = 1; c <= 4; ++c)
                    wall.push_back(Code(f, c));
            std::shuffle(wall.begin(), wall.end(), rng);
            wall.resize(14);
            g.Hand(wall, 0);
            ordinary.push_back(g.PassMs());
        }
        std::vector<int> worst;
        for (int c = 1; c <= 4; ++c)
            worst.push_back(Code(3, c));
        for (int f = 4; f <= 5; ++f)
            for (int c = 1; c <= 3; ++c)
                worst.push_back(Code(f, c));
        for (int c = 1; c <= 4; ++c)
            worst.push_back(Code(31, c));
        std::vector<double> times;
        for (int n = 0; n < 9; ++n)
        {
            g.Hand(worst, Code(31, 1));
            times.push_back(g.PassMs());
        }
        printf("| %d | %.3f | %.3f | %.3f |\n", kind, Median(ordinary),
               *std::max_element(ordinary.begin(), ordinary.end()), Median(times));
    }
    return 0;
}
