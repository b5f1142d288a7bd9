// The serial command engine against the logger emulator over a pseudo-terminal.

#include "engine_fixture.h"

#include "device/form_command_control.h"
#include "device/wire_format.h"
#include "platform/serial_port.h"

namespace {

// Builds a fresh engine per test after the fixture's SetUp, so the platform context and session
// already exist. Job ends are counted through the engine's handler.
class EngineTest : public LinkTest
{
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        engine = std::make_unique<Form_CommandControl>();
        engine->SetJobEndHandler([this] { ++jobEnds; });
    }
    void TearDown() override
    {
        // The engine is reset before the fixture's TearDown, so it goes before the platform
        // context and emulator it uses.
        engine.reset();
        LinkTest::TearDown();
    }

    // Each code becomes a command with an empty argument field.
    std::shared_ptr<Class_CommandParameter> Job(std::initializer_list<const char *> codes)
    {
        auto job = std::make_shared<Class_CommandParameter>();
        for (const char *code : codes)
            job->Add_OutCommand(code, WireFormat::CommandText(code, {}), {});
        return job;
    }

    // Runs the job on port `number` and waits for its end.
    void Run(const std::shared_ptr<Class_CommandParameter> &job, int number = 1)
    {
        engine->Port_Setting(number);
        engine->ComStart(job);
        // The wait ends on the handler's count rather than on Running().
        ASSERT_TRUE(WaitFor([&] { return jobEnds > 0; })) << "the job never ended";
    }

    // InCommand_STR holds the raw answer, or a marker such as "TimeOut", "ERR" or "ComPortError".
    QString Answer(const std::shared_ptr<Class_CommandParameter> &job, int i) { return job->Items(i)->InCommand_STR; }

    std::unique_ptr<Form_CommandControl> engine;
    int jobEnds = 0;
};

// A device that streams bytes without ever sending a carriage return: 4 KB on every other look.
class StreamingPort : public ISerialPort
{
public:
    explicit StreamingPort(qint64 *received) : received_(received) {}
    void Configure() override {}
    bool Open(const QString &) override { return open_ = true; }
    void Close() override { open_ = false; }
    bool IsOpen() const override { return open_; }
    // Odd-numbered looks report a chunk and even ones report nothing, so input arrives in bursts.
    qint64 BytesWaiting() override { return (++looks_ % 2) ? Chunk : 0; }
    QByteArray ReadAll() override
    {
        *received_ += Chunk;
        // The bytes are all '5' and never include a carriage return, so no answer can ever
        // complete.
        return QByteArray(Chunk, '5');
    }
    bool DiscardInput() override { return true; }
    bool Write(const QByteArray &) override { return true; }
    SerialPortError Error() const override { return SerialPortError::None; }
    QString ErrorText() const override { return {}; }
    void ClearError() override {}
    static constexpr int Chunk = 4096;

private:
    qint64 *received_;
    bool open_ = false;
    int looks_ = 0;
};

} // namespace

// The factory is swapped only while the engine is built, so that engine opens a StreamingPort.
// Leaving the scope restores the earlier context for everything else.
TEST_F(EngineTest, EndlessAnswerIsCutOffAsAGarbledAnswer)
{
    qint64 received = 0;
    {
        PlatformContext context = CurrentPlatformContext();
        context.serialPortFactory = [&received] { return std::make_unique<StreamingPort>(&received); };
        ScopedPlatformContext streaming(context);
        // Replacing the engine drops the handler installed in SetUp, so it is set again below.
        engine = std::make_unique<Form_CommandControl>();
    }
    engine->SetJobEndHandler([this] { ++jobEnds; });
    auto job = Job({"24", "49"});
    Run(job);
    // Far more than a 1000-record block (about 9 KB) may arrive, but not without limit; the
    // answer then belongs to no command, so the job's end sees a garbled answer.
    EXPECT_GT(received, 16 * 1024);
    // The upper bound shows that the engine stops reading on its own instead of waiting forever.
    EXPECT_LT(received, 1024 * 1024);
    // The cut-off input matches no command echo and is not a timeout. The second command never
    // runs.
    EXPECT_FALSE(Answer(job, 0).contains("24 "));
    EXPECT_NE(Answer(job, 0), Form_CommandControl::COMMAND_MESSAGE_TIMEOUT());
    EXPECT_TRUE(Answer(job, 1).isEmpty());
    EXPECT_FALSE(engine->Running());
}

TEST_F(EngineTest, AnswersInPiecesAreJoinedUntilTheCarriageReturn)
{
    // Command "47" answers with the name's characters in hex, so "AB12" reads back as 41423132.
    StartEmulator().State().name = "AB12";
    // Each answer arrives in five pieces 8 ms apart, and the engine must keep reading until the
    // carriage return.
    emulator->Faults().pieces = 5;
    emulator->Faults().pieceGapMs = 8;
    auto job = Job({"47", "49"});
    Run(job);
    EXPECT_EQ(Answer(job, 0), "47 41423132\r");
    EXPECT_EQ(Answer(job, 1), "49 00\r");
    EXPECT_EQ(jobEnds, 1);
    // No commands remain and the input timer is stopped. It is a precise timer, so its short polls
    // keep millisecond accuracy.
    EXPECT_EQ(engine->NumberOfRemainder(), 0);
    EXPECT_FALSE(engine->InputTimer().isActive());
    EXPECT_EQ(engine->InputTimer().timerType(), Qt::PreciseTimer);
}

TEST_F(EngineTest, RefusalsAreCountedOverTheJobAndTheTwentiethIsKept)
{
    // Every "42" is refused with "ERR".
    StartEmulator().Faults().refuseCodes = {"42"};
    auto job = Job({"42", "49", "42"});
    Run(job);
    // 20 sends of the first "42", one "49", then the count starts again: 20 more sends.
    EXPECT_EQ(emulator->CommandsReceived(), 41);
    // After twenty refusals the "ERR" itself becomes the answer and the job moves on.
    EXPECT_EQ(Answer(job, 0), "ERR\r");
    EXPECT_EQ(Answer(job, 1), "49 00\r");
    EXPECT_EQ(Answer(job, 2), "ERR\r");
}

TEST_F(EngineTest, SilentLoggerGivesTimeOutAfterFiveSends)
{
    // "47" is never answered, so the engine sends "42" once and "47" five times, then gives up.
    StartEmulator().Faults().dropCodes = {"47"};
    auto job = Job({"42", "47", "49"});
    Run(job);
    EXPECT_EQ(emulator->CommandsReceived(), 1 + 5);
    EXPECT_EQ(Answer(job, 1), "TimeOut");
    // The job ends at the timeout, so "49" is never sent.
    EXPECT_TRUE(Answer(job, 2).isEmpty());
    // The unsent command stays queued until ComEntryReset clears it.
    EXPECT_EQ(engine->NumberOfRemainder(), 1);
    engine->ComEntryReset();
    EXPECT_EQ(engine->NumberOfRemainder(), 0);
}

TEST_F(EngineTest, PortThatCannotBeOpenedEndsTheJobWithComPortError)
{
    StartEmulator(1);
    auto job = Job({"42", "49"});
    Run(job, 9); // no bridge has number 9 and no /dev/ttyUSB8 exists here
    EXPECT_EQ(Answer(job, 0), "ComPortError");
    EXPECT_TRUE(Answer(job, 1).isEmpty());
    // The open failed, so no byte reached the emulator on port 1.
    EXPECT_EQ(emulator->CommandsReceived(), 0);

    // Port_Setting takes its argument by reference and raises 0 to 1.
    int zero = 0;
    engine->Port_Setting(zero);
    EXPECT_EQ(zero, 1);
}

TEST_F(EngineTest, DeviceVanishingMidAnswerIsAPortError)
{
    StartEmulator().Faults().unplugAfterBytes = 16; // inside the second answer
    emulator->State().name = "ABCD";
    auto job = Job({"47", "47", "47"});
    Run(job);
    // The first read completes. The unplug cuts the second read, which becomes "ComPortError", and
    // the engine closes the port.
    EXPECT_EQ(Answer(job, 0), "47 41424344\r");
    EXPECT_EQ(Answer(job, 1), "ComPortError");
    EXPECT_FALSE(engine->PortIsOpen());
}

TEST_F(EngineTest, ProgressRatioFollowsTheCommands)
{
    StartEmulator();
    auto job = Job({"42", "49", "4A", "50"});
    double before = -1;
    // The ratio is read inside the job-end handler, before anything after the job can change it.
    // With four commands the last index, 3, over 4 gives 75.
    engine->SetJobEndHandler([&] {
        ++jobEnds;
        before = engine->Input_ProgressRatio();
    });
    Run(job);
    EXPECT_DOUBLE_EQ(before, 75.0); // the last command's index over the command count
}
