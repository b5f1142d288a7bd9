// Correction values typed or pasted: rounding, clamping, "*" and the batch rules.

#include "app/app_common.h"
#include "device/correction_input.h"

#include <gtest/gtest.h>

using namespace CorrectionInput;

TEST(CorrectionInput, ParsingRoundsClampsAndMarks)
{
    struct Case {
        const char *text;
        int decimals;
        double want;
    };
    const Case cases[] = {
        {"40", 3, 32.767},        {"-400", 2, -327.67},   {"1.23456", 3, 1.235}, {"1.23456", 2, 1.235},
        {" -0.5 ", 3, -0.5},      {"+2", 3, 2},           {".5", 3, 0.5},        {"1e1", 3, 10},
        {"*", 3, NoChangeValue},  {"1*", 3, NoChangeValue}, {"abc", 3, InputErrorValue},
        {"", 3, InputErrorValue}, {"1,5", 3, InputErrorValue}, {"1.2.3", 3, InputErrorValue},
        {"nan", 3, InputErrorValue}, {"1e999", 3, InputErrorValue},
    };
    // Each row goes through ParseCorrectionText. "40" with 3 decimals clamps to 32.767 and "-400"
    // with 2 decimals clamps to -327.67, which is the same 32767 units at each scale. "*" and "1*"
    // give NoChangeValue. Empty, comma-decimal, repeated-dot, "nan" and overflowing text give
    // InputErrorValue.
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(ParseCorrectionText(QString::fromUtf8(c.text), c.decimals), c.want) << c.text;
    // FormatCorrectionValue always writes the given number of decimals and keeps a minus sign, so
    // 1 becomes "1.000".
    EXPECT_EQ(FormatCorrectionValue(1, 3), QStringLiteral("1.000"));
    EXPECT_EQ(FormatCorrectionValue(-0.5, 2), QStringLiteral("-0.50"));
}

TEST(CorrectionInput, BatchTextNeedsTwelvePartsAndKeepsStars)
{
    // Tabs, CR/LF and runs of spaces each collapse to one space, and both ends are trimmed.
    EXPECT_EQ(CleanBatchText(QStringLiteral("\t 1\r\n2\t\t3    4 \n")), QStringLiteral("1 2 3 4"));

    Class_CorrectionValue cv;
    // The twelve parts pair up as slope then intercept for ACM1, ACM2, ACM3, ACM4, TEMP and HUMI
    // in turn. So 1.5 and 0.55 land in TEMP, and the final "*" leaves HUMI's intercept at its
    // prior value of 0.
    const QString twelveLines = QStringLiteral("1.1\n0.1\n1.2\t0.2\n1.3  0.3\r\n1.4 0.4\n1.5 0.55\n1.6 *\n");
    ASSERT_TRUE(ApplyBatchText(CleanBatchText(twelveLines), cv));
    EXPECT_DOUBLE_EQ(cv.CV_ACM1().CV_Slope, 1.1);
    EXPECT_DOUBLE_EQ(cv.CV_ACM4().CV_Intercept, 0.4);
    EXPECT_DOUBLE_EQ(cv.CV_TEMP().CV_Slope, 1.5);
    EXPECT_DOUBLE_EQ(cv.CV_TEMP().CV_Intercept, 0.55);
    EXPECT_DOUBLE_EQ(cv.CV_HUMI().CV_Slope, 1.6);
    EXPECT_DOUBLE_EQ(cv.CV_HUMI().CV_Intercept, 0.0); // "*" kept it

    // The copy lets each failed apply be checked for leaving cv untouched. The inputs are eleven
    // parts, thirteen parts, and twelve parts with one non-number.
    const Class_CorrectionValue before = cv;
    for (const char *bad : {"1 2 3 4 5 6 7 8 9 10 11", "1 2 3 4 5 6 7 8 9 10 11 12 13", "1 2 3 4 5 6 7 8 9 10 11 x"}) {
        EXPECT_FALSE(ApplyBatchText(CleanBatchText(QString::fromUtf8(bad)), cv)) << bad;
        EXPECT_DOUBLE_EQ(cv.CV_ACM1().CV_Slope, before.CV_ACM1().CV_Slope);
    }
    // Clamping by the part's decimals: parts 9 and 11 are intercepts of two decimals.
    ASSERT_TRUE(ApplyBatchText(QStringLiteral("40 0 1 0 1 0 1 0 1 -400 1 400"), cv));
    // 40 is ACM1's three-decimal slope and clamps to 32.767. -400 and 400 are the two-decimal
    // intercepts of TEMP and HUMI and clamp to ±327.67.
    EXPECT_DOUBLE_EQ(cv.CV_ACM1().CV_Slope, 32.767);
    EXPECT_DOUBLE_EQ(cv.CV_TEMP().CV_Intercept, -327.67);
    EXPECT_DOUBLE_EQ(cv.CV_HUMI().CV_Intercept, 327.67);
}
