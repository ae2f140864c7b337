/*
 * Installs CRecordingFrame as the program's frame services and checks that calls made through the
 * interface can be read back as texts, words and message bytes, also when several threads call at
 * once. Both tests build what they send with Message and destroy or overwrite it soon after the
 * call, so the recorder has to keep copies of its own.
 */
#include "support/RecordingFrame.h"

#include <gtest/gtest.h>

#include <string.h>

#include <thread>
#include <vector>

namespace
{

// Builds a message in a buffer that is overwritten right after the call, as senders do.
std::vector<DWORD> Message(DWORD id, std::vector<DWORD> body, DWORD status = 0)
{
    // The second word is the size of the body in bytes, without the header or the status: a body
    // of four words gives 16.
    std::vector<DWORD> m = {id, (DWORD)(body.size() * 4)};
    // Ids with the top bit set carry a status word between the size and the body; for other ids
    // the status argument is ignored.
    if (id & 0x80000000u)
        m.push_back(status);
    m.insert(m.end(), body.begin(), body.end());
    return m;
}

TEST(RecordingFrame, RecordsCallsAndCopiesMessages)
{
    CRecordingFrame frame;
    {
        // The frame is installed only inside this block. Leaving it takes the frame out again, but
        // the frame itself lives on, so its records can be checked afterwards.
        FrameServicesScope installed(&frame);
        ASSERT_EQ(GetFrameServices(), &frame);
        IFrameServices* services = GetFrameServices();

        std::vector<DWORD> discard = Message(0xB016, {2, 17, 0, 0x123});
        EXPECT_TRUE(services->SendRequest((const MessageHeader*)discard.data()));
        // Spoils the sender's buffer. If the recorder had kept only the pointer, body[3] below
        // would read 0xEEEEEEEE instead of 0x123.
        std::fill(discard.begin(), discard.end(), 0xEEEEEEEE);
        std::vector<DWORD> pass = Message(0x8000B014, {2, 18}, 5);
        // Sets what SendMsg answers; the call is recorded all the same.
        frame.sendResult = FALSE;
        EXPECT_FALSE(
            static_cast<IFrameSender*>(services)->SendMsg((const MessageHeader*)pass.data(), 0));
        services->ShowButton(1, TRUE);
        services->Invalidate(LAYER_MIDDLE);
        services->PlaySound(6, 31, -1, 0, 0);
        services->SetPopupText("ready", FALSE);
        // Two records of 13 words each, recorded as 26 words in a row, so the 7 that starts the
        // second record is word 13.
        const DWORD meld[2][13] = {{0x101, 0, 1, 0x111, 0, 1, 0x121, 0, 2, 0, 0, 0, 1}, {7}};
        services->ShowClaimChoices((const MeldInfo*)meld, 2);
        services->WriteProfileString("Settings", "History", "a,b");
        // Written settings can be read back, and a missing one gives the caller's default. Neither
        // of these reads adds an entry to the list of calls checked below.
        EXPECT_EQ(CString(services->GetProfileString("Settings", "History", "")), CString("a,b"));
        EXPECT_EQ(services->GetProfileInt("Settings", "Missing", 7), 7u);
    }
    EXPECT_EQ(GetFrameServices(), nullptr);

    EXPECT_EQ(frame.Texts(),
              (std::vector<std::string>{"SendRequest(0xB016, 16)", "SendMsg(0x8000B014, 8, 0)",
                                        "ShowButton(1, 1)", "Invalidate(0x40000000)",
                                        "PlaySound(6, 31, -1, 0, 0)",
                                        "SetPopupText(1, 0, \"ready\")", "ShowClaimChoices(2)",
                                        "WriteProfileString(\"Settings\\History=a,b\")"}));
    CRecordingFrame::Call sent = frame.Last("SendRequest");
    EXPECT_EQ(CRecordingFrame::MessageId(sent), 0xB016u);
    EXPECT_EQ(CRecordingFrame::MessageBody(sent).size(), 16u);
    DWORD body[4];
    memcpy(body, CRecordingFrame::MessageBody(sent).data(), 16);
    EXPECT_EQ(body[3], 0x123u);
    CRecordingFrame::Call reply = frame.Last("SendMsg");
    EXPECT_EQ(CRecordingFrame::MessageStatus(reply), 5u);
    EXPECT_EQ(CRecordingFrame::MessageBody(reply).size(), 8u);
    EXPECT_EQ(frame.Last("ShowClaimChoices").words.size(), 26u);
    EXPECT_EQ(frame.Last("ShowClaimChoices").words[13], 7u);
    // Asking for a call that was never made gives an empty record, not an error.
    EXPECT_EQ(frame.Last("Nothing").name, "");
}

// The deal thread sends and plays sounds while the GUI thread does: nothing is lost.
TEST(RecordingFrame, RecordsFromSeveralThreads)
{
    CRecordingFrame frame;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [&frame, t]
            {
                // Each message lives for one turn of this loop, so the recorder copies from
                // short-lived buffers on four threads at once.
                for (int i = 0; i < 500; ++i)
                {
                    std::vector<DWORD> m = Message(0xB0A2, {(DWORD)t, (DWORD)i});
                    frame.SendToServer((const MessageHeader*)m.data());
                    frame.PlaySound(t, i, -1, 0, 0);
                }
            });
    }
    for (std::thread& t : threads)
        t.join();
    // Four threads with 500 turns each.
    EXPECT_EQ(frame.Count("SendToServer"), 2000);
    EXPECT_EQ(frame.Count("PlaySound"), 2000);
}

} // namespace
