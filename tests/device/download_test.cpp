// Decoding of the download's block answers into raw series in time order.

#include "data/sensor_data.h"
#include "device/command_parameter.h"
#include "device/download_decoder.h"
#include "device/wire_format.h"

#include <gtest/gtest.h>

#include <algorithm>

using DownloadDecoder::DecodeKind;
using DownloadDecoder::MemoryLayout;

namespace {

// A job of "24" blocks for memory points 1..n whose answers carry each point's number in
// the first word and 0xF000 + number in the second.
Class_CommandParameter Blocks(int n, bool trailingComma = true, const QString &code = "24")
{
    // One "24" command covers each run of up to 1000 points. For n = 2500 the blocks are 1–1000,
    // 1001–2000 and 2001–2500.
    Class_CommandParameter job;
    for (int first = 1; first <= n; first += 1000) {
        const int last = std::min(first + 999, n);
        job.Add_OutCommand(code, WireFormat::CommandText(code, WireFormat::WordField(first) + WireFormat::WordField(last)), {});
        QString answer = code + ' ';
        for (int p = first; p <= last; ++p) {
            // Below 65536 points the first word is the point number itself. That lets every
            // decoded record be traced back to its memory point after any reordering.
            answer += WireFormat::WordField(p % 65536) + WireFormat::WordField(0xF000 + p % 4096);
            // The comma after the last record is optional, so both answer forms can be built.
            if (p < last || trailingComma)
                answer += ',';
        }
        // Count() is the index of the command just added, so each answer attaches to its own
        // block.
        job.Items(job.Count())->InCommand_STR = answer + '\r';
    }
    return job;
}

// The pointer equals the record count and no laps are set, so memory order is already time order.
MemoryLayout OneTime(int points)
{
    MemoryLayout m;
    m.recPoint = points;
    m.memoryPointer = points;
    return m;
}

} // namespace

TEST(DownloadTest, OneTimeBlocksInMemoryOrderWithOrWithoutTrailingComma)
{
    for (bool comma : {true, false}) {
        Class_SensorData out;
        ASSERT_TRUE(DecodeKind(Blocks(2500, comma), "24", OneTime(2500), out)) << comma;
        ASSERT_EQ(out.Data1->size(), 2500);
        EXPECT_EQ(out.Data1->StoredValue(1), 1);
        EXPECT_EQ(out.Data1->StoredValue(2500), 2500);
        // Point 1001 is the first record of the second block, which checks that blocks join in
        // order.
        EXPECT_EQ(out.Data2->StoredValue(1001), 0xF000 + 1001);
    }
}

TEST(DownloadTest, RingPutBackInTimeOrder)
{
    // A ring that lapped once with its pointer at 100 is rotated. Record 1 is point 101, record
    // 59900 is point 60000, and record 59901 wraps to point 1.
    MemoryLayout ring;
    ring.recPoint = 60000;
    ring.loopCount = 1;
    ring.memoryPointer = 100;
    const Class_CommandParameter job = Blocks(60000);
    // Count() is the last index, so the block count is Count()+1: 60000 / 1000 = 60.
    ASSERT_EQ(job.Count() + 1, 60);
    Class_SensorData out;
    ASSERT_TRUE(DecodeKind(job, "24", ring, out));
    EXPECT_EQ(out.Data1->StoredValue(1), 101);
    EXPECT_EQ(out.Data1->StoredValue(59900), 60000);
    EXPECT_EQ(out.Data1->StoredValue(59901), 1);
    EXPECT_EQ(out.Data1->StoredValue(60000), 100);
    EXPECT_EQ(out.Data2->StoredValue(59901), 0xF000 + 1);

    ring.memoryPointer = 60000; // the pointer at the end: no reordering
    Class_SensorData same;
    ASSERT_TRUE(DecodeKind(job, "24", ring, same));
    EXPECT_EQ(same.Data1->StoredValue(1), 1);
}

TEST(DownloadTest, CurrentRecordWithOneWordAndOnlyItsOwnCode)
{
    Class_CommandParameter job = Blocks(3);
    // Decoding asks for "21" only, so the three "24" answers before it are ignored.
    job.Add_OutCommand("21", "21 00010003\r", {});
    // Records may be one word or two. A one-word record leaves 0 in Data2, as point 1 shows.
    job.Items(job.Count())->InCommand_STR = "21 0010,0020FFFF,0030\r";
    Class_SensorData current;
    ASSERT_TRUE(DecodeKind(job, "21", OneTime(3), current));
    EXPECT_EQ(current.Data1->StoredValue(2), 0x20);
    EXPECT_EQ(current.Data2->StoredValue(1), 0);
    EXPECT_EQ(current.Data2->StoredValue(2), 0xFFFF);
}

TEST(DownloadTest, MalformedBlocksFail)
{
    Class_SensorData out;
    // With 1000 records in the blocks, a layout expecting 1001 or 999 both fail, so the counts
    // must match exactly.
    EXPECT_FALSE(DecodeKind(Blocks(1000), "24", OneTime(1001), out)) << "one record too few";
    EXPECT_FALSE(DecodeKind(Blocks(1000), "24", OneTime(999), out)) << "one record too many";

    // Each answer breaks one rule of the block format. The rules are: a closing carriage return,
    // the code followed by a space, no empty records, hex digits only, and a fixed record length.
    const std::pair<QString, const char *> bad[] = {
        {"24 00010002,00030004", "no carriage return"},
        {"2400010002,00030004\r", "no code followed by a space"},
        {"ERR\r", "a refusal"},
        {"24 00010002,,00030004\r", "an empty record"},
        {"24 0001000G,00030004\r", "not hex"},
        {"24 000100020,0003000\r", "wrong record length"},
    };
    for (const auto &[answer, why] : bad) {
        Class_CommandParameter job;
        // Each case gets a fresh one-command job whose only answer is the malformed text.
        job.Add_OutCommand("24", "24 00010002\r", {});
        job.Items(0)->InCommand_STR = answer;
        Class_SensorData o;
        EXPECT_FALSE(DecodeKind(job, "24", OneTime(2), o)) << why;
    }
}
