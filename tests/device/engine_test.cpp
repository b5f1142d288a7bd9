// The serial command engine against the logger emulator over a pseudo-terminal.

#include "engine_fixture.h"

#include "device/form_command_control.h"
#include "device/wire_format.h"

namespace {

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
        engine.reset();
        LinkTest::TearDown();
    }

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
        ASSERT_TRUE(WaitFor([&] { return jobEnds > 0; })) << "the job never ended";
    }

    QString Answer(const std::shared_ptr<Class_CommandParameter> &job, int i) { return job->Items(i)->InCommand_STR; }

    std::unique_ptr<Form_CommandControl> engine;
    int jobEnds = 0;
};

} // namespace

TEST_F(EngineTest, AnswersInPiecesAreJoinedUntilTheCarriageReturn)
{
    StartEmulator().State().name = "AB12";
    emulator->Faults().pieces = 5;
    emulator->Faults().pieceGapMs = 8;
    auto job = Job({"47", "49"});
    Run(job);
    EXPECT_EQ(Answer(job, 0), "47 41423132\r");
    EXPECT_EQ(Answer(job, 1), "49 00\r");
    EXPECT_EQ(jobEnds, 1);
    EXPECT_EQ(engine->NumberOfRemainder(), 0);
    EXPECT_FALSE(engine->InputTimer().isActive());
    EXPECT_EQ(engine->InputTimer().timerType(), Qt::PreciseTimer);
}

TEST_F(EngineTest, RefusalsAreCountedOverTheJobAndTheTwentiethIsKept)
{
    StartEmulator().Faults().refuseCodes = {"42"};
    auto job = Job({"42", "49", "42"});
    Run(job);
    // 20 sends of the first "42", one "49", then the count starts again: 20 more sends.
    EXPECT_EQ(emulator->CommandsReceived(), 41);
    EXPECT_EQ(Answer(job, 0), "ERR\r");
    EXPECT_EQ(Answer(job, 1), "49 00\r");
    EXPECT_EQ(Answer(job, 2), "ERR\r");
}

TEST_F(EngineTest, SilentLoggerGivesTimeOutAfterFiveSends)
{
    StartEmulator().Faults().dropCodes = {"47"};
    auto job = Job({"42", "47", "49"});
    Run(job);
    EXPECT_EQ(emulator->CommandsReceived(), 1 + 5);
    EXPECT_EQ(Answer(job, 1), "TimeOut");
    EXPECT_TRUE(Answer(job, 2).isEmpty());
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
    EXPECT_EQ(emulator->CommandsReceived(), 0);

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
    EXPECT_EQ(Answer(job, 0), "47 41424344\r");
    EXPECT_EQ(Answer(job, 1), "ComPortError");
    EXPECT_FALSE(engine->PortIsOpen());
}

TEST_F(EngineTest, ProgressRatioFollowsTheCommands)
{
    StartEmulator();
    auto job = Job({"42", "49", "4A", "50"});
    double before = -1;
    engine->SetJobEndHandler([&] {
        ++jobEnds;
        before = engine->Input_ProgressRatio();
    });
    Run(job);
    EXPECT_DOUBLE_EQ(before, 75.0); // the last command's index over the command count
}
