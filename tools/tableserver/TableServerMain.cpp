// tableserver [--seed N] [--port P] [--hands N] [--auto] [--auto-ready] [--cipher] [--wild]
//             [--multiplier] [--reconnect-ms MS] [--turn-seconds S] [--transcript FILE]
//             [--port-file FILE] [--chat-port-file FILE] [--stack CODES]
// --auto plays the client's chair too (no client; one hand unless --hands says more);
// --wild turns a tile from the wall's tail each hand whose face is wild;
// --auto-ready has the rule ask the client to declare itself ready without a click;
// --multiplier offers the score multiplier between hands (0xB00A);
// --reconnect-ms is how long a client whose connection broke may take to log in again
// (default 30000, 0: the game ends with the connection);
// --turn-seconds gives the client a turn clock of that many seconds with each own turn and
// claim offer, a claim offer's at most 20 (the client passes, or asks the server to play the
// turn, when it runs out; an offer is withdrawn 20 s after it went, and never before its clock
// has run out and 5 s more have passed): 15 by default, as at a real table; 0 turns the clock
// off;
// --stack puts these tiles (tile codes in hexadecimal, separated by commas, each tile once) on
// top of the first hand's wall, in the order the deal takes them: the banker's 14 first, then
// 13 for each chair after it, then the draws (a fixed table to look at, as the tests set one).
// Prints "tableserver chat service on 127.0.0.1:PORT" (the port the launch record names as the
// chat server's) and "tableserver listening on 127.0.0.1:PORT" once it accepts the client, and
// writes the ports into the chat port file and the port file (in that order) when they are
// named.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "rules/TileCode.h"
#include "tools/tableserver/TableServer.h"

// The tile codes of --stack: false when one is no tile, is given twice, or the list holds more
// tiles than a wall.
static bool ParseStack(const char* text, std::vector<int>* out)
{
    const char* p = text;
    while (*p)
    {
        char* end = nullptr;
        long code = strtol(p, &end, 16);
        if (end == p || code <= 0 || code > 0xFFF || !TileIsValid((int)code) ||
            std::find(out->begin(), out->end(), (int)code) != out->end() || out->size() >= 144)
            return false;
        out->push_back((int)code);
        p = end;
        if (*p == ',')
            ++p;
        else if (*p)
            return false;
    }
    return !out->empty();
}

int main(int argc, char** argv)
{
    TableServerOptions opt;
    const char* portFile = nullptr;
    const char* chatPortFile = nullptr;
    for (int i = 1; i < argc; ++i)
    {
        const char* a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!strcmp(a, "--auto"))
            opt.autoClient = true;
        else if (!strcmp(a, "--wild"))
            opt.wild = true;
        else if (!strcmp(a, "--auto-ready"))
            opt.autoReady = true;
        else if (!strcmp(a, "--cipher"))
            opt.cipher = true;
        else if (!strcmp(a, "--multiplier"))
            opt.multiplier = true;
        else if (v && !strcmp(a, "--reconnect-ms"))
            opt.reconnectMs = (DWORD)strtoul(argv[++i], nullptr, 10);
        else if (v && !strcmp(a, "--turn-seconds"))
            opt.turnSeconds = atoi(argv[++i]);
        else if (v && !strcmp(a, "--seed"))
            opt.seed = (unsigned)strtoul(argv[++i], nullptr, 10);
        else if (v && !strcmp(a, "--port"))
            opt.port = (USHORT)strtoul(argv[++i], nullptr, 10);
        else if (v && !strcmp(a, "--hands"))
            opt.hands = atoi(argv[++i]);
        else if (v && !strcmp(a, "--transcript"))
            opt.transcriptPath = argv[++i];
        else if (v && !strcmp(a, "--port-file"))
            portFile = argv[++i];
        else if (v && !strcmp(a, "--chat-port-file"))
            chatPortFile = argv[++i];
        else if (v && !strcmp(a, "--stack") && ParseStack(argv[++i], &opt.stackedWall))
            ;
        else
        {
            fprintf(stderr,
                    "usage: tableserver [--seed N] [--port P] [--hands N] [--auto] [--auto-ready]"
                    " [--cipher] [--wild] [--multiplier] [--reconnect-ms MS] [--turn-seconds S]"
                    " [--transcript FILE] [--port-file FILE] [--chat-port-file FILE]"
                    " [--stack CODES]\n");
            return 2;
        }
    }
    if (opt.autoClient && opt.hands == 0)
        opt.hands = 1;
    if (!StartWinsock())
        return 1;
    CTableServer server(opt);
    if (!server.Listen())
    {
        fprintf(stderr, "tableserver: cannot listen on 127.0.0.1:%u\n", (unsigned)opt.port);
        return 1;
    }
    if (!opt.autoClient)
    {
        auto writePort = [](const char* path, USHORT port)
        {
            FILE* f = path ? fopen(path, "w") : nullptr;
            if (f)
            {
                fprintf(f, "%u\n", (unsigned)port);
                fclose(f);
            }
        };
        writePort(chatPortFile, server.chatPort());
        writePort(portFile, server.port());
        printf("tableserver chat service on 127.0.0.1:%u\n", (unsigned)server.chatPort());
        printf("tableserver listening on 127.0.0.1:%u\n", (unsigned)server.port());
        fflush(stdout);
    }
    int hands = server.Run();
    const int* t = server.totals();
    printf("tableserver: %d hands, %d drawn, %d refused; totals %d %d %d %d\n", hands,
           server.drawnHands(), server.refusals(), t[0], t[1], t[2], t[3]);
    return 0;
}
