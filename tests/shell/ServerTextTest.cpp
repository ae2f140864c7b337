// What the socket's text call-back makes of a server text: the text shown, whether the table
// ends, whether later connection errors stay silent, the frame's state word and the trustee mark.
#include <gtest/gtest.h>

#include "shell/ShellCallbacks.h"

TEST(ServerText, EachRuleInItsOrder)
{
    const char* over = "所有用户已退出，本桌游戏结束！";
    struct Case
    {
        const char* text;
        int away;
        const char* shown;
        bool gameOver, silence;
        int state, trustee;
    } cases[] = {
        {"请您站起!", 0, "请您站起!", true, true, 1, 0},
        // A leading name is put in front; leaving players end the table.
        {"[张三]已经退出该游戏", 0, over, true, false, -1, 0},
        // Cut after the name's bracket, the limit text appended; the game goes on.
        {"[张三]因为这局游戏结束时您的麻将豆太多", 0,
         "张三[张三]的麻将豆已大于本房间的最高限制,请您选择其他房间继续游戏!", false, false, -1, 0},
        {"提示:网络连接被服务器复位", 0, over, true, true, -1, 0},
        // At the very start the reset text is not the rule's: shown as it is.
        {"网络连接被服务器复位", 0, "网络连接被服务器复位", false, false, -1, 0},
        {"本局游戏结束", 0, over, true, true, -1, 0},
        {"请稍等一会儿", 0, "", false, false, -1, 0},
        {"您的麻将豆不够本房间最低要求", 0, "您的麻将豆不够本房间最低要求", true, false, -1, 0},
        // Elsewhere than at byte 4 the same words are a plain notice.
        {"对不起,您的麻将豆不够本房间最低要求", 0, "对不起,您的麻将豆不够本房间最低要求", false,
         false, -1, 0},
        {"请您离开", 0, "请您离开", true, true, 10, 0},
        {"游戏无法继续进行", 0, "游戏无法继续进行", true, true, -1, 0},
        {"已经成功解除托管", 4, "", false, false, -1, 0},
        // The away players: any one sets state 3; all four end the table.
        {"欢迎", 0, "欢迎", false, false, -1, 0},
        {"您已进入游戏托管中", 1, "您已进入游戏托管中", false, false, 3, 1},
        {"超时自动托管中", 0, "超时自动托管中", false, false, -1, 1},
        {"你好", 4, "所有玩家托管，游戏结束！", true, true, 2, 0},
    };
    for (const Case& c : cases)
    {
        ServerTextVerdict v = JudgeServerText(c.text, c.away);
        EXPECT_EQ(v.shown, c.shown) << c.text;
        EXPECT_EQ(v.gameOver, c.gameOver) << c.text;
        EXPECT_EQ(v.silenceErrors, c.silence) << c.text;
        EXPECT_EQ(v.state, c.state) << c.text;
        EXPECT_EQ(v.trusteeFlag, c.trustee) << c.text;
    }
}

TEST(ShellHelpers, SplitCommaListCutsInPlace)
{
    struct Case
    {
        const char* text;
        int n;
        std::vector<std::string> items;
    } cases[] = {
        {"a,b,c", 5, {"a", "b", "c"}},
        {"  one , two  ,three ", 5, {"one", "two", "three"}},
        {"a,b,c", 2, {"a", "b"}},
        {"x,,y", 5, {"x", "", "y"}},
        {"   ", 5, {}},
        {"", 5, {}},
        {"a", 0, {}},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.text);
        std::string buffer = k.text;
        std::vector<char> writable(buffer.begin(), buffer.end());
        writable.push_back(0);
        char* items[8] = {};
        int n = SplitCommaList(writable.data(), items, k.n);
        ASSERT_EQ((int)k.items.size(), n);
        for (int i = 0; i < n; ++i)
        {
            // Every item points into the text itself.
            EXPECT_GE(items[i], writable.data());
            EXPECT_LT(items[i], writable.data() + writable.size());
            EXPECT_EQ(k.items[i], items[i]);
        }
    }
    char* items[2];
    EXPECT_EQ(0, SplitCommaList(NULL, items, 2));
    char text[] = "a";
    EXPECT_EQ(0, SplitCommaList(text, NULL, 2));
}
