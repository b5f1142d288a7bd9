/*
 * Turns the text of one correction box, or of a pasted batch of twelve, into slope and intercept
 * values. ParseCorrectionText is the single parser. ApplyBatchText runs it on each cleaned part,
 * choosing the decimal places by position, and writes to the pairs only after every part has
 * parsed.
 */
#include "device/correction_input.h"

#include "app/app_common.h"
#include "app/daydate.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace CorrectionInput {

double ParseCorrectionText(const QString &text, int decimals)
{
    // An asterisk anywhere, as in "1*2", wins over any digits.
    if (text.contains(u'*'))
        return NoChangeValue;
    // An optionally signed decimal number, blanks around it allowed.
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?\\s*$"));
    if (!number.match(text).hasMatch())
        return InputErrorValue;
    bool ok = false;
    const double raw = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(raw))
        return InputErrorValue;
    const double rounded = FormatNumber(raw, u"0.000").toDouble();
    // With 3 decimals the limit is 32.767, and with 2 it is 327.67, so 40 becomes 32.767 in the
    // first case and stays 40 in the second.
    const double limit = INT16_POSITIVE_MAX / std::pow(10.0, decimals);
    return std::clamp(rounded, -limit, limit);
}

QString FormatCorrectionValue(double value, int decimals)
{
    return FormatNumber(value, QStringLiteral("0.") + QString(std::max(0, decimals), u'0'));
}

QString CleanBatchText(const QString &text)
{
    QString t = text;
    t.replace(u'\r', u' ');
    t.replace(u'\n', u' ');
    t.replace(u'\t', u' ');
    // Each pass halves a run of blanks, so ten passes bring a run of up to 1024 blanks down to
    // one.
    for (int i = 0; i < 10; ++i)
        t.replace(QStringLiteral("  "), QStringLiteral(" "));
    while (t.startsWith(u' '))
        t.remove(0, 1);
    while (t.endsWith(u' '))
        t.chop(1);
    return t;
}

bool ApplyBatchText(const QString &cleaned, Class_CorrectionValue &values)
{
    const QStringList parts = cleaned.split(u' ');
    if (parts.size() != 12)
        return false;
    double parsed[12];
    for (int i = 0; i < 12; ++i) {
        // Parts 9 and 11 are the temperature and humidity intercepts, which carry two decimals.
        const int decimals = (i == 9 || i == 11) ? CV_TH_INTERCEPT_DECIMAL_PLACES : CV_DEFAULT_DECIMAL_PLACES;
        parsed[i] = ParseCorrectionText(parts[i], decimals);
        if (parsed[i] == InputErrorValue)
            return false;
    }
    Class_CV_One *pairs[6] = {&values.CV_ACM1(), &values.CV_ACM2(), &values.CV_ACM3(),
                              &values.CV_ACM4(), &values.CV_TEMP(), &values.CV_HUMI()};
    for (int p = 0; p < 6; ++p) {
        if (parsed[2 * p] != NoChangeValue)
            pairs[p]->CV_Slope = parsed[2 * p];
        if (parsed[2 * p + 1] != NoChangeValue)
            pairs[p]->CV_Intercept = parsed[2 * p + 1];
    }
    return true;
}

} // namespace CorrectionInput
