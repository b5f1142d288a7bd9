// Fuzz target of the download's block decoder: any block answers decode or fail cleanly;
// decoded series have exactly the recorded points, words of 16 bits, and a wrapped ring is
// the plain memory order rotated at the pointer.

#include "data/sensor_data.h"
#include "device/command_parameter.h"
#include "device/download_decoder.h"

#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 4)
        return 0;
    // Header: the recorded points (small, so the ring fits), the pointer and the code.
    const int max = 1 + data[0] % 64;
    const int pointer = data[1] % (max + 1);
    const bool current = data[2] & 1;
    const QString code = current ? QStringLiteral("21") : QStringLiteral("24");
    const QByteArray body(reinterpret_cast<const char *>(data + 3), static_cast<qsizetype>(size - 3));

    // Blocks are separated by a NUL in the input; each becomes one command's answer.
    Class_CommandParameter job;
    for (const QByteArray &answer : body.split('\0')) {
        job.Add_OutCommand(code, code + QStringLiteral(" 00010001\r"), {});
        job.Items(job.Count())->InCommand_STR = AnsiToText(answer);
    }
    job.Add_OutCommand(QStringLiteral("48"), QStringLiteral("48 01\r"), {});

    DownloadDecoder::MemoryLayout plain;
    plain.recPoint = max;
    plain.memoryPointer = max;
    plain.recMaxPoint = max;
    Class_SensorData inOrder;
    const bool ok = DownloadDecoder::DecodeKind(job, code, plain, inOrder);
    if (!ok)
        return 0;
    Check(inOrder.Data1->size() == max && inOrder.Data2->size() == max);
    for (int i = 1; i <= max; ++i) {
        Check(inOrder.Data1->StoredValue(i) >= 0 && inOrder.Data1->StoredValue(i) <= 0xFFFF);
        Check(inOrder.Data2->StoredValue(i) >= 0 && inOrder.Data2->StoredValue(i) <= 0xFFFF);
    }
    DownloadDecoder::MemoryLayout ring = plain;
    ring.loopCount = 1;
    ring.memoryPointer = pointer;
    Class_SensorData rotated;
    Check(DownloadDecoder::DecodeKind(job, code, ring, rotated));
    Check(rotated.Data1->size() == max);
    for (int i = 1; i <= max; ++i) {
        const int memory = (pointer + i - 1) % max + 1;
        Check(rotated.Data1->StoredValue(i) == inOrder.Data1->StoredValue(memory));
        Check(rotated.Data2->StoredValue(i) == inOrder.Data2->StoredValue(memory));
    }
    // One record short fails.
    DownloadDecoder::MemoryLayout more = plain;
    more.recPoint = max + 1;
    Class_SensorData none;
    Check(!DownloadDecoder::DecodeKind(job, code, more, none));
    return 0;
}
