#pragma once
// Parsing of the logger's answers into a status record.

#include <QString>

#include <optional>

class Class_HardStatus;
class Class_CV_One;

namespace ResponseParsers {

// The answer data: the answer with spaces trimmed at both ends, split at spaces; the second
// piece, or the first when there is no second. A trailing carriage return stays on it.
QString AnswerData(const QString &answer);

// Characters [position, position + width) of the data (1-based position, shorter at the end
// of the data) read as one hexadecimal number; none when empty or not all hex digits.
std::optional<int> HexField(const QString &data, int position, int width);

// Parses one answer by its command code into `building`; true when understood. Fields stored
// before a failure is found stay. An identify answer ("00") also refreshes `modelReference`
// with a copy of `building`, and "13" reads the model of `modelReference`. With `allMemory`
// (the inspection build's all-memory download) the recorded-mode answer counts at least one lap.
bool ParseResponse(const QString &code, const QString &answer, Class_HardStatus &building,
                   Class_HardStatus &modelReference, bool allMemory = false);

// A correction pair: the data without carriage returns and spaces must be 8 hex characters,
// slope then intercept, each a 16-bit two's complement with the pair's own decimal places.
bool ParseCorrectionPair(const QString &data, Class_CV_One &target);

// Rounding to one decimal: floor(v * 10 + 0.5) / 10.
double RoundOneDecimal(double v);

} // namespace ResponseParsers
