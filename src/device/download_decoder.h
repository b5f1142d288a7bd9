#pragma once
// Decoding of the download's block answers into raw series, in time order.

#include <QString>

class Class_CommandParameter;
class Class_SensorData;

namespace DownloadDecoder {

// The memory position the download reads, from the status read just before it.
struct MemoryLayout
{
    int recPoint = 0;       // points recorded (HARDSTAT_REC_POINT)
    int loopCount = 0;      // completed laps of the ring
    int memoryPointer = 0;  // last written point of the current lap
    int recMaxPoint = 60000;
};

// Joins the answers of every command of `job` with `code` ("24" or "21"), in job order,
// into records and appends their words to out.Data1 / out.Data2 (0 when a record has only
// one word). A wrapped ring is put back into time order so index 1 is the oldest point.
// False when an answer lacks its code followed by a space or its carriage return, when a
// record is not hex, or when the record count differs from layout.recPoint.
bool DecodeKind(const Class_CommandParameter &job, const QString &code, const MemoryLayout &layout,
                Class_SensorData &out);

// Decodes a single block answer text into (word1, word2) pairs appended to out; false on
// malformed text. Used by DecodeKind and exposed for fuzzing.
bool DecodeRecords(QStringView records, Class_SensorData &out, int *count = nullptr);

} // namespace DownloadDecoder
