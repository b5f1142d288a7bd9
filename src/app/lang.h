/*
 * Holds every shown text once, as an X-macro list of key and text pairs that is expanded twice. In
 * the class below, each key becomes a member function that returns its text. In lang.cpp, the same
 * list fills an array that is indexed by key name for lookups at run time. Because both come from
 * the one list, a key added here is at once a method and a searchable name, and the list's order
 * is the order of that array. Several keys may share a text, but each key may appear only once.
 */
#pragma once
// The table of every text the program shows. Code refers to texts only by key.

#include <QString>
#include <QStringView>

// Composed texts are built from these parts at compile time.
#define PRODUCT_NAME_VARNEL u""
// Both are string-literal macros, not variables, because entries join them to other literals by
// writing them side by side, and the compiler merges adjacent literals into one char16_t literal.
// An entry that adds a suffix to APP_NAME works only while APP_NAME stays a literal. For the same
// reason, every text in the list must stay a single literal or a run of adjacent literals:
// QStringLiteral in the class needs one, and so does the constexpr array in lang.cpp. Multi-line
// entries also rely on this merging.
#define APP_NAME u"VN480-TH Controller"

// X(key, text) for every key, in the table's own order.
#define VN480_LANG_TEXTS \
    X(LanguageName, u"Japanese") \
    X(Lang_TYPE_FILE, u"ファイルデータ") \
    X(Lang_TYPE_LOG, u"ダウンロードデータ") \
    X(Lang_TYPE_REALTIME, u"リアルタイムデータ") \
    X(Lang_DEW_POINT_NAME, u"露点") \
    X(Lang_HUMI_NAME, u"湿度") \
    X(Lang_TEMP_NAME, u"温度") \
    X(Lang_REC_DATE_NAME, u"日時") \
    X(Lang_REC_NUMBER_NAME, u"番号") \
    X(Lang_REMARKS_NAME, u"備考") \
    X(Lang_VOLTAGE_VOLT_NAME, u"電圧") \
    X(Lang_ACM_NAME, u"電流") \
    X(Lang_ACM_RANGE, u"ＡＣＭレンジ") \
    X(Lang_CURRENT_MILLIAMPERE_NAME, u"電流") \
    X(Lang_HUMI_UNIT, u"%RH") \
    X(Lang_TEMP_C_UNIT, u"℃") \
    X(Lang_TEMP_F_UNIT, u"ﾟF") \
    X(Lang_VOLTAGE_VOLT_UNIT, u"V") \
    X(Lang_CURRENT_MILLIAMPERE_UNIT, u"mA") \
    X(Lang_ACM_UNIT, u"uA") \
    X(Lang_ABNORMALITY_NONE, u"異常なし") \
    X(Lang_DOWNLOADED, u"ダウンロード済み") \
    X(Lang_Empty_, u"未設定") \
    X(Lang_ENDS_DUE_TO_THE_VOLTAGE_DECREASE, u"電池異常により記録終了") \
    X(Lang_LOOP, u"ループ") \
    X(Lang_MINUTE, u"分") \
    X(Lang_NO_RESERVING, u"予約無し") \
    X(Lang_NORMALITY, u"正常") \
    X(Lang_OFF, u"ＯＦＦ") \
    X(Lang_ON, u"ＯＮ") \
    X(Lang_ONE_TIME, u"ワンタイム") \
    X(Lang_POINT, u"点") \
    X(Lang_REC_STOP, u"記録停止中") \
    X(Lang_RECODING, u"記録中") \
    X(Lang_RESERVING, u"予約登録中") \
    X(Lang_SECOND, u"秒") \
    X(Lang_TEMP_STOP, u"一時停止中") \
    X(Lang_UNDOWNLOAD, u"未ダウンロード") \
    X(Lang_VOLTAGE_DECREASE, u"電圧低下") \
    X(Lang_ms, u"ms") \
    X(CompanyName_ZEB, u"ゼブ株式会社") \
    X(INFOMATION_RECOGNITION_NAME, u"認識名称") \
    X(INFOMATION_REC_HEAD_DATE, u"先頭記録日時") \
    X(INFOMATION_REC_END_DATE, u"最終記録日時") \
    X(INFOMATION_REC_INTERVAL, u"記録間隔") \
    X(INFOMATION_RESERVATION_INTERVAL, u"記録間隔") \
    X(INFOMATION_REC_POINT, u"記録点数") \
    X(INFOMATION_PRINT_RANGE, u"印刷範囲") \
    X(Lang_RANGE_TO, u"から") \
    X(INFOMATION_NAME, u"機種名") \
    X(INFOMATION_VERSION, u"ﾌｧｰﾑｳｪｱﾊﾞｰｼﾞｮﾝ") \
    X(INFOMATION_STATE_OF_OPERATION, u"動作状態") \
    X(INFOMATION_VOLTAGE_OF_BATTERY, u"電池電圧") \
    X(INFOMATION_VOLTAGE_OF_EXTERNAL_BATTERY, u"外部電池電圧") \
    X(INFOMATION_VOLTAGE_OF_INTERNAL_BATTERY, u"内部電池電圧") \
    X(INFOMATION_REC_START_DATE, u"記録開始日時") \
    X(INFOMATION_RESERVATION_START_DATE, u"記録開始日時") \
    X(INFOMATION_REC_MODE_NOW_SETTING, u"記録モード") \
    X(INFOMATION_ALARM, u"アラーム") \
    X(INFOMATION_UPPER_BOUND, u"上限温度") \
    X(INFOMATION_LOWER_BOUND, u"下限温度") \
    X(INFOMATION_ALARM_UPPER_BOUND, u"アラーム上限温度") \
    X(INFOMATION_ALARM_LOWER_BOUND, u"アラーム下限温度") \
    X(INFOMATION_LOOP, u"ループ回数") \
    X(INFOMATION_CLOCK, u"時計") \
    X(INFOMATION_RESERVE, u"予約") \
    X(LANG_0019, PRODUCT_NAME_VARNEL u" 状態") \
    X(LANG_0062, u"リアルタイム") \
    X(LANG_0067, u"ログ") \
    X(LANG_0086, u"更新") \
    X(LANG_0082, u"記録開始／予約登録") \
    X(LANG_0042, u"ダウンロード") \
    X(LANG_0080, u"記録を停止しダウンロード") \
    X(LANG_0118, u"予約登録を取消") \
    X(LANG_0068, u"一時停止") \
    X(LANG_0093, u"終了") \
    X(LANG_0103, u"測定開始") \
    X(LANG_0116, u"未接続") \
    X(LANG_0092, u"自動スクロール") \
    X(LANG_0104, u"測定再開") \
    X(LANG_0063, u"リアルタイムデータ") \
    X(LANG_0015, u"℃") \
    X(LANG_0010, u"ﾟＦ") \
    X(LANG_0089, u"最新記録日時") \
    X(LANG_0001, u"   最高") \
    X(LANG_0002, u"   最低") \
    X(LANG_0003, u"   平均") \
    X(LANG_STAT_TAB, u"統計") \
    X(LANG_STAT_MKT, u"MKT") \
    X(LANG_STAT_UPPER, u"上限") \
    X(LANG_STAT_LOWER, u"下限") \
    X(LANG_STAT_ABOVE, u"上限超過") \
    X(LANG_STAT_BELOW, u"下限超過") \
    X(LANG_STAT_WITHIN, u"範囲内") \
    X(LANG_STAT_OFF, u"なし") \
    X(LANG_STAT_DAYS, u"日") \
    X(LANG_STAT_TIMES, u"回") \
    X(LANG_LIMITS_COMMAND, u"上限・下限...") \
    X(LANG_LIMITS_TITLE, u"上限・下限") \
    X(LANG_LIMITS_ENERGY, u"MKTの活性化エネルギー") \
    X(LANG_LIMITS_ORDER, u"下限が上限を超えています。") \
    X(LANG_0004, u"  0000/00/00  ") \
    X(LANG_0005, u"ｱﾌﾟﾘｹｰｼｮﾝｿﾌﾄ ﾊﾞｰｼｮﾝ") \
    X(LANG_0006, u"▲　各種設定　▲") \
    X(LANG_0007, u"▲▲") \
    X(LANG_0008, u"▼　各種設定　▼") \
    X(LANG_0009, u"▼▼") \
    X(LANG_0011, u"0") \
    X(LANG_0012, u"0.0") \
    X(LANG_0014, u"0123456789") \
    X(LANG_0016, u"csvﾌｧｲﾙ(*.csv)") \
    X(LANG_0017, u"dd日 hh時nn分") \
    X(LANG_ReserveDateThisYear, u"mm月dd日 hh時nn分") \
    X(LANG_0020, PRODUCT_NAME_VARNEL u"操作ﾊﾟﾈﾙ") \
    X(LANG_0021, PRODUCT_NAME_VARNEL u"操作ﾊﾟﾈﾙ表示(&L)") \
    X(LANG_0023, u"ZEB WEB ﾍﾟｰｼﾞ(&W)") \
    X(LANG_0024, u"yyyy/mm/dd hh:00:00") \
    X(LANG_0025, u"yyyy/mm/dd hh:nn:ss") \
    X(LANG_0032, u"yyyy年mm月dd日") \
    X(LANG_0121, u"yyyy年mm月dd日 ") \
    X(LANG_0026, u"yyyy年mm月dd日 hh") \
    X(LANG_0027, u"yyyy年mm月dd日 hh時") \
    X(LANG_0028, u"yyyy年mm月dd日 hh時nn") \
    X(LANG_0031, u"yyyy年mm月dd日 hh時nn分") \
    X(LANG_0029, u"yyyy年mm月dd日 hh時nn分 から") \
    X(LANG_0030, u"yyyy年mm月dd日 hh時nn分 です。") \
    X(LANG_0033, u"ｱﾌﾟﾘｹｰｼｮﾝ ﾊﾞｰｼﾞｮﾝ(&V)") \
    X(LANG_0034, u"アラーム設定") \
    X(LANG_0035, u"ｳｨﾝﾄﾞｳ") \
    X(LANG_0036, u"ｳｨﾝﾄﾞｳ(&W)") \
    X(LANG_0037, u"ｳｨﾝﾄﾞｳの選択(&M)") \
    X(LANG_0040, u"グラフ") \
    X(LANG_0041, u"ｸﾞﾗﾌ印刷") \
    X(LANG_0043, u"ダウンロードしますか？") \
    X(LANG_0044, u"ダウンロードデータはありません") \
    X(LANG_0045, u"ダウンロード失敗") \
    X(LANG_0046, u"ダウンロード中") \
    X(LANG_0047, u"ﾂｰﾙ(&T)") \
    X(LANG_0048, u"ﾃﾞｰﾀﾌｧｲﾙを開く(&O)") \
    X(LANG_0049, u"ﾃﾞｰﾀ情報") \
    X(LANG_0050, u"データ展開中") \
    X(LANG_0051, u"のデータを保存しますか？") \
    X(LANG_0052, u"ﾊﾞｰｼﾞｮﾝ") \
    X(LANG_0053, u"ﾊﾞｰｼﾞｮﾝ(&V)") \
    X(LANG_0054, u"ﾌｧｲﾙ(&F)") \
    X(LANG_0055, u"ファイルを開く") \
    X(LANG_0056, u"ファイルを保存する") \
    X(LANG_0057, u"ファイル開けませんでした") \
    X(LANG_0058, u"ファイル保存できませんでした") \
    X(LANG_0059, u"ﾌﾟﾘﾝﾀｰ選択") \
    X(LANG_0060, u"ﾍﾟｰｼﾞ") \
    X(LANG_0061, u"ポート番号を 1～16 に設定してください") \
    X(LANG_0064, u"リアルタイム測定") \
    X(LANG_0065, u"リアルタイム測定中") \
    X(LANG_0066, u"ﾘｽﾄ印刷") \
    X(LANG_0069, u"一度もダウンロードしていないデータがあります") \
    X(LANG_0070, u"一覧") \
    X(LANG_0071, u"印刷") \
    X(LANG_0072, u"印刷選択") \
    X(LANG_0073, u"印刷中") \
    X(LANG_0074, u"温度表示設定") \
    X(LANG_0075, u"華氏") \
    X(LANG_0076, u"回") \
    X(LANG_0077, u"開始") \
    X(LANG_0078, u"記録モード設定") \
    X(LANG_0079, u"記録を開始すると以前のデータは失われます") \
    X(LANG_0081, u"記録開始") \
    X(LANG_0083, u"記録開始日時を予約する") \
    X(LANG_0084, u"記録間隔") \
    X(LANG_0085, u"記録無し") \
    X(LANG_0087, u"再試行しますか？") \
    X(LANG_0088, u"最小") \
    X(LANG_0090, u"最大") \
    X(LANG_0091, u"時計設定") \
    X(LANG_0094, u"終了(&X)") \
    X(LANG_0095, u"重ねて表示(&D)") \
    X(LANG_0096, u"詳細情報") \
    X(LANG_0097, u"整列(&T)") \
    X(LANG_0098, u"摂氏") \
    X(LANG_0099, u"設定") \
    X(LANG_0100, u"設定(&S)") \
    X(LANG_0101, u"設定しました") \
    X(LANG_0102, u"全範囲表示") \
    X(LANG_0105, u"測定終了") \
    X(LANG_0107, u"通信を開始できませんでした") \
    X(LANG_0108, u"電池を交換してください") \
    X(LANG_0109, u"登録無し") \
    X(LANG_0110, u"認識名称には次の文字は使えません") \
    X(LANG_0111, u"認識名称設定") \
    X(LANG_0112, u"表示データ") \
    X(LANG_0113, u"表示中のグラフをそのまま印刷") \
    X(LANG_0114, u"平均") \
    X(LANG_0115, u"保存(csv)") \
    X(LANG_0117, u"約") \
    X(LANG_0119, u"予約登録可能な日時は") \
    X(LANG_0120, u"ﾃﾞｰﾀ情報を印刷する") \
    X(LANG_0123, u"通信エラー") \
    X(LANG_TimeOutAdvice, u"ロガーから応答がありません。\r\n" \
                          u"USBケーブルの接続を確かめ、ロガーを挿し直してから、もう一度操作してください。") \
    X(LANG_ComPortErrorAdvice, u"ロガーとの通信ポートが使えなくなりました（ロガーが取り外された可能性があります）。\r\n" \
                               u"ロガーを挿し直し、ロガー情報が表示されてから、もう一度操作してください。") \
    X(LANG_CommErrorAdvice, u"ロガーからの応答が正しくありません。\r\n" \
                            u"USBケーブルの接続を確かめ、ロガーを挿し直してから、もう一度操作してください。") \
    X(LANG_LoggerUnpluggedInRealTime, u"ロガーが取り外されたため、リアルタイム測定を終了しました。") \
    X(LANG_0124, u"リアルタイム測定を終了します") \
    X(LANG_0125, u"※リアルタイム測定は50万点で記録停止します。") \
    X(LANG_0126, u"記録間隔設定") \
    X(LANG_0127, u"点日時") \
    X(LANG_Cancel, u"ｷｬﾝｾﾙ") \
    X(LANG_OK, u"OK") \
    X(LANG_After, u"変換後") \
    X(LANG_Before, u"変換前") \
    X(LANG_ConvertData_T, u"データ変換") \
    X(LANG_ConvertData_D, u"変換する") \
    X(LANG_ConvertedData, u"変換後のデータ") \
    X(LANG_Max, u"上限値") \
    X(LANG_Min, u"下限値") \
    X(LANG_OriginalData, u"変換前のデータ") \
    X(LANG_SelectSaveData, u"保存データ選択") \
    X(LANG_Name, u"名称") \
    X(LANG_Unit, u"単位") \
    X(LANG_ConvertData, u"現在の設定でデータ変換しますか？") \
    X(LANG_OriginalDataNotSaved, u"変換前のデータは保存されません。") \
    X(LANG_SaveDataQ, u"保存しますか？") \
    X(LANG_ConvertedDataNotSaved, u"変換後のデータは保存されません。") \
    X(ProductName_Varnel, u"") \
    X(ProductName_QM, u"") \
    X(AppName_VarnelControl, u"VN480-TH Controller") \
    X(AppName_VarnelControl_Debug, APP_NAME u" (検査用)") \
    X(LANG_Converted, u"変更済み") \
    X(LANG_Range_AUTO, u"自動") \
    X(LANG_Range_A, u"0～10μA") \
    X(LANG_Range_B, u"0～100μA") \
    X(LANG_PrintFailed, u"印刷できませんでした") \
    X(LANG_PortInUse, u"このロガーは別のプログラムが使用中です") \
    X(LANG_PdfPrinter, u"PDF ファイル") \
    X(LANG_GraphCopy, u"グラフをコピー") \
    X(LANG_GraphExport, u"グラフを書き出す...") \
    X(LANG_GraphExportTitle, u"グラフの書き出し") \
    X(LANG_GraphExportTarget, u"書き出し先") \
    X(LANG_GraphExportClipboard, u"クリップボード") \
    X(LANG_GraphExportPng, u"PNG 画像ファイル") \
    X(LANG_GraphExportSvg, u"SVG 画像ファイル") \
    X(LANG_GraphExportSize, u"大きさ") \
    X(LANG_GraphExportShownSize, u"表示中の大きさ") \
    X(LANG_GraphExportChosenSize, u"大きさを指定") \
    X(LANG_GraphExportWidth, u"幅") \
    X(LANG_GraphExportHeight, u"高さ") \
    X(LANG_GraphExportPixels, u"ピクセル") \
    X(LANG_GraphExportColours, u"色") \
    X(LANG_GraphExportScreenColours, u"画面と同じ (黒地)") \
    X(LANG_GraphExportPaperColours, u"印刷と同じ (白地)") \
    X(LANG_GraphExportFailed, u"グラフを書き出せませんでした") \
    X(LANG_RealTimeRecover, u"保存されていないリアルタイム測定データがあります。開きますか？") \
    X(LANG_UnsavedDataRecover, u"保存されていないデータ (ダウンロードまたはリアルタイム測定) があります。開きますか？") \
    X(LANG_UndownloadedOverwriteConfirm, u"一度もダウンロードしていない %1点のデータは失われます。記録を開始しますか？") \
    X(LANG_ReplaceAppendedName, u"「%1」は既にあります。置き換えますか？") \
    X(LANG_DownloadCancelled, u"ダウンロードを中止しました。データは保存されていません。\r\n" \
                              u"ロガーのメモリはダウンロード済みにしていません。") \
    X(LANG_DownloadCopyFailed, u"ダウンロードしたデータの控えを書き込めませんでした。\r\n" \
                               u"ロガーのメモリはダウンロード済みにしていません。データを保存してください。") \
    X(LANG_RealTimeJournalFailed, u"リアルタイム測定データの控えを書き込めませんでした。\r\n" \
                                  u"測定は続けますが、異常終了したときにはデータを復元できません。") \
    X(LANG_QuestionCancel, u"キャンセル") \
    X(LANG_RealTimeJournalUnreadable, u"次のリアルタイム測定データの控えは読み込めないため開けません。")

// Holds no data. Every member is either generated from the list or reads the static index in
// lang.cpp, so the one instance from Lang() only serves as a handle. Some texts are patterns for
// FormatDate (yyyy, mm, dd, hh, nn, ss) or for FormatNumber (0, 0.0). A few carry a %1 placeholder
// in QString::arg style, and the long notices break lines with a carriage return and line feed.
// When a text is edited, those placeholder letters and markers must stay as they are, or the
// formatted output changes.
class Class_LangageJapanese
{
public:
// Defines, for each key, a const member function of the same name that returns its text through
// QStringLiteral. QStringLiteral stores the UTF-16 data at compile time, so a call does no
// run-time conversion. A key must therefore be a valid identifier and must not clash with Text,
// HasKey or KeyCount. It must also be unique: a repeated key is a redefinition that stops the
// build here, before the hash in lang.cpp could quietly keep only one of the two.
#define X(key, text) \
    QString key() const { return QStringLiteral(text); }
    // The expansion happens inside the public section, so every generated accessor is public. X is
    // undefined right after, so that lang.cpp, which includes this header, can define X its own
    // way for its array without a macro redefinition.
    VN480_LANG_TEXTS
#undef X

    // Looks a text up by its key name; an unknown key gives an empty text.
    QString Text(QStringView key) const;
    // True when the key exists in the table.
    static bool HasKey(QStringView key);
    // Number of keys in the table.
    static int KeyCount();
};

// The one shared instance.
const Class_LangageJapanese &Lang();
