/*
 * Checks the Japanese text table: its key count, the gaps in its numbering, lookups by key name,
 * and that the named accessors return the same texts.
 */
#include "app/lang.h"

#include <gtest/gtest.h>

TEST(LangTable, HasEveryKeyOnce)
{
    // The table holds 259 keys. The numbers in the loop below are absent, and an unknown key gives
    // an empty string rather than failing.
    EXPECT_EQ(Class_LangageJapanese::KeyCount(), 259);
    EXPECT_TRUE(Class_LangageJapanese::HasKey(u"LANG_0127"));
    // Numbers the table skips.
    // (LANG_0018, a web address, is a setting.)
    for (const char16_t *missing : {u"LANG_0013", u"LANG_0018", u"LANG_0022", u"LANG_0038", u"LANG_0039", u"LANG_0106", u"LANG_0122"})
        EXPECT_FALSE(Class_LangageJapanese::HasKey(QStringView(missing))) << QString::fromUtf16(missing).toStdString();
    EXPECT_TRUE(Lang().Text(u"NO_SUCH_KEY").isEmpty());
}

TEST(LangTable, TextsKeepBlanksAndWidthForms)
{
    // Texts are compared exactly, so the leading blanks used for alignment, the half-width
    // katakana and the full-width letters must all survive. LANG_0010 and Lang_TEMP_F_UNIT differ
    // only in the width of the F.
    struct Case {
        const char16_t *key;
        const char16_t *text;
    } cases[] = {
        {u"LanguageName", u"Japanese"},
        {u"LANG_0001", u"   最高"},
        {u"LANG_0002", u"   最低"},
        {u"LANG_0003", u"   平均"},
        {u"LANG_0004", u"  0000/00/00  "},
        {u"LANG_0019", u" 状態"},
        {u"LANG_0020", u"操作ﾊﾟﾈﾙ"},
        {u"LANG_0021", u"操作ﾊﾟﾈﾙ表示(&L)"},
        {u"LANG_0121", u"yyyy年mm月dd日 "},
        {u"LANG_0010", u"ﾟＦ"},
        {u"Lang_TEMP_F_UNIT", u"ﾟF"},
        {u"Lang_ON", u"ＯＮ"},
        {u"LANG_Cancel", u"ｷｬﾝｾﾙ"},
        {u"LANG_Range_A", u"0～10μA"},
        {u"AppName_VarnelControl", u"VN480-TH Controller"},
        {u"AppName_VarnelControl_Debug", u"VN480-TH Controller (検査用)"},
        {u"ProductName_Varnel", u""},
        {u"ProductName_QM", u""},
        {u"LANG_0125", u"※リアルタイム測定は50万点で記録停止します。"},
        {u"LANG_0061", u"ポート番号を 1～16 に設定してください"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Lang().Text(QStringView(c.key)), QString::fromUtf16(c.text)) << QString::fromUtf16(c.key).toStdString();
    EXPECT_NE(Lang().LANG_0010(), Lang().Lang_TEMP_F_UNIT());
    // The accessor and the lookup by name agree.
    EXPECT_EQ(Lang().LANG_0057(), Lang().Text(u"LANG_0057"));
}
