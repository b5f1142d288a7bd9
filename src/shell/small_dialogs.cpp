/*
 * Builds three shell dialogs: the settings form for the temperature unit and MQTT publishing, the
 * version form, and the list of open child windows. The settings form loads the stored unit and
 * MQTT setting when it is built and tracks the clicked unit in `chosen_`. It stores both only in
 * `accept`, and only after an enabled MQTT setting has passed `MqttSettingTarget`. The window list
 * keeps `QPointer`s to the windows handed to `FillList`, so a window destroyed while the dialog is
 * open reads as null when it is chosen.
 */
#include "shell/small_dialogs.h"

#include "app/app_common.h"
#include "app/lang.h"
#include "device/live_publisher.h"
#include "shell/app_pictures.h"
#include "views/ui_metrics.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Gap between an option and its label, and between the label and its picture (twips).
constexpr double kLabelGapTwips = 50;
constexpr double kPictureGapTwips = 100;
// Height of each unit picture, turned into pixels with TwipsY so it scales with the dialog's
// vertical twips.
constexpr double kUnitPictureTwips = 300;

// The accessible name is the caption with its mnemonic markers removed, so "&OK" gives "OK".
QPushButton *Button(const QString &text, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAccessibleName(QString(text).remove(QLatin1Char('&')));
    return b;
}

} // namespace

// The fixed-size hint, together with SetFixedSize on the layout, keeps the dialog from being
// resized.
AppSettingForm::AppSettingForm(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint)
{
    const auto &lang = Lang();
    setObjectName(QStringLiteral("AppSettingForm"));
    setWindowTitle(lang.LANG_0099());
    setWindowIcon(AppIcon());
    setFont(UiFont(9));

    auto *frame = new QGroupBox(lang.LANG_0074(), this);
    frame->setObjectName(QStringLiteral("TempSettingFrame"));
    frame->setAccessibleName(lang.LANG_0074());
    auto *rows = new QVBoxLayout(frame);
    auto *group = new QButtonGroup(this);
    // Index 0 is the Celsius option and index 1 the Fahrenheit one, matching the accessible names
    // given to the pictures below.
    const QString names[2] = {lang.LANG_0098(), lang.LANG_0075()};
    const int pictureSize = TwipsY(this, kUnitPictureTwips);
    for (int i = 0; i < 2; ++i) {
        auto *row = new QHBoxLayout;
        row->setSpacing(0);
        options_[i] = new QRadioButton(frame);
        options_[i]->setObjectName(QStringLiteral("TempModeOption%1").arg(i));
        options_[i]->setAccessibleName(names[i]);
        labels_[i] = new QLabel(names[i], frame);
        labels_[i]->setObjectName(QStringLiteral("TempModeLabel%1").arg(i));
        pictures_[i] = new QLabel(frame);
        pictures_[i]->setObjectName(QStringLiteral("TempModeUnitPicture%1").arg(i));
        pictures_[i]->setPixmap(TempUnitPicture(i, pictureSize));
        pictures_[i]->setAccessibleName(i == 0 ? QStringLiteral("℃") : QStringLiteral("°F"));
        // The button id equals the array index, so idClicked hands `chosen_` the option's index
        // directly.
        group->addButton(options_[i], i);
        // The label's centre on the option's, the picture's top on the label's.
        row->addWidget(options_[i], 0, Qt::AlignVCenter);
        row->addSpacing(TwipsX(this, kLabelGapTwips));
        row->addWidget(labels_[i], 0, Qt::AlignVCenter);
        row->addSpacing(TwipsX(this, kPictureGapTwips));
        row->addWidget(pictures_[i], 0, Qt::AlignVCenter);
        row->addStretch(1);
        rows->addLayout(row);
        // A click on the label or the picture ticks the option, as on the option itself.
        labels_[i]->installEventFilter(this);
        pictures_[i]->installEventFilter(this);
    }
    // Data already converted keeps its unit: the user is told so before switching.
    // Broken by hand: a wrapped label in a fixed-size dialog is cut off.
    tempNote_ = new QLabel(QStringLiteral("次のダウンロード、リアルタイム測定と記録開始の画面から切り替わります。\n"
                                          "開いているウィンドウのデータは、いまの単位のまま表示されます。"),
                           frame);
    tempNote_->setObjectName(QStringLiteral("TempModeNote"));
    tempNote_->setFont(UiFont(8));
    rows->addWidget(tempNote_);

    // The broker that real-time runs publish their readings and alarms to.
    auto *mqtt = new QGroupBox(QStringLiteral("MQTT (Home Assistant など)"), this);
    mqtt->setObjectName(QStringLiteral("MqttSettingFrame"));
    mqtt->setAccessibleName(QStringLiteral("MQTT"));
    // The fields start from the stored setting; nothing is written back until accept.
    const MqttSetting setting = LoadMqttSetting();
    mqttCheck_ = new QCheckBox(QStringLiteral("リアルタイム測定の値とアラームを送信する(&M)"), mqtt);
    mqttCheck_->setObjectName(QStringLiteral("MqttCheck"));
    mqttCheck_->setAccessibleName(QStringLiteral("リアルタイム測定の値とアラームを送信する"));
    mqttCheck_->setChecked(setting.enabled);
    mqttUrl_ = new QLineEdit(setting.url, mqtt);
    mqttUrl_->setObjectName(QStringLiteral("MqttUrlText"));
    mqttUrl_->setAccessibleName(QStringLiteral("ブローカーのアドレス"));
    mqttUrl_->setPlaceholderText(QStringLiteral("mqtt://ホスト[:ポート][/接頭辞]"));
    // Wide enough for about 32 'm' characters, so a typical broker address shows whole.
    mqttUrl_->setMinimumWidth(mqttUrl_->fontMetrics().horizontalAdvance(QLatin1Char('m')) * 32);
    mqttPasswordFile_ = new QLineEdit(setting.passwordFile, mqtt);
    mqttPasswordFile_->setObjectName(QStringLiteral("MqttPasswordFileText"));
    mqttPasswordFile_->setAccessibleName(QStringLiteral("パスワードファイル"));
    mqttPasswordFile_->setPlaceholderText(QStringLiteral("なし (ログインしない)"));
    auto *urlLabel = new QLabel(QStringLiteral("ブローカー(&B)"), mqtt);
    // The buddy lets the label's mnemonic move the focus to the edit.
    urlLabel->setBuddy(mqttUrl_);
    auto *passwordLabel = new QLabel(QStringLiteral("パスワードファイル(&P)"), mqtt);
    passwordLabel->setBuddy(mqttPasswordFile_);
    auto *mqttRows = new QGridLayout(mqtt);
    mqttRows->addWidget(mqttCheck_, 0, 0, 1, 2);
    mqttRows->addWidget(urlLabel, 1, 0);
    mqttRows->addWidget(mqttUrl_, 1, 1);
    mqttRows->addWidget(passwordLabel, 2, 0);
    mqttRows->addWidget(mqttPasswordFile_, 2, 1);
    // The address and password fields are usable only while publishing is ticked; the call just
    // below matches them to the loaded state.
    auto follow = [this] {
        mqttUrl_->setEnabled(mqttCheck_->isChecked());
        mqttPasswordFile_->setEnabled(mqttCheck_->isChecked());
    };
    connect(mqttCheck_, &QCheckBox::toggled, this, follow);
    follow();

    // OkCancelRow creates the two buttons and fills `ok_` and `cancel_`; the OK caption is the
    // same text as the window title.
    auto *buttons = OkCancelRow(lang.LANG_0099(), &ok_, &cancel_, this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addWidget(mqtt);
    layout->addLayout(buttons);
    // The dialog's size follows its layout, which is why the note's line break is placed by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Any stored mode other than 1 is shown as mode 0, so the index into `options_` stays 0 or 1.
    chosen_ = GetTempMode() == 1 ? 1 : 0;
    options_[chosen_]->setChecked(true);
    // setChecked above emits no idClicked, which is why `chosen_` is set directly before it.
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { chosen_ = id; });
    connect(ok_, &QPushButton::clicked, this, &AppSettingForm::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void AppSettingForm::accept()
{
    // Both fields are trimmed before they are checked and saved.
    const MqttSetting setting{mqttCheck_->isChecked(), mqttUrl_->text().trimmed(), mqttPasswordFile_->text().trimmed()};
    QString why;
    // Only an enabled setting is checked. When the check fails, the reason from MqttSettingTarget
    // is shown and the dialog stays open with the focus on the address; neither the unit nor the
    // MQTT setting is saved.
    if (setting.enabled && !MqttSettingTarget(setting, &why)) {
        QMessageBox::warning(this, AppName(), QStringLiteral("MQTT の設定を保存できません。\n%1").arg(why));
        mqttUrl_->setFocus();
        return;
    }
    // The unit and the MQTT setting are saved together, after the check.
    SaveTempMode(chosen_);
    SaveMqttSetting(setting);
    QDialog::accept();
}

// Acts on the button release. click() makes the radio button emit clicked, so the button group
// updates `chosen_` just as a direct click would. Returning true keeps the label from handling the
// event itself.
bool AppSettingForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        for (int i = 0; i < 2; ++i)
            if (watched == labels_[i] || watched == pictures_[i]) {
                options_[i]->click();
                return true;
            }
    }
    // Events for any other widget, and other event types, take the normal path.
    return QDialog::eventFilter(watched, event);
}

VersionForm::VersionForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("VersionForm"));
    setWindowTitle(Lang().LANG_0052());
    setWindowIcon(AppIcon());
    setFont(UiFont(9));
    image_ = new QLabel(this);
    image_->setObjectName(QStringLiteral("VarnelImage"));
    image_->setAccessibleName(QStringLiteral("製品画像"));
    // The product picture is scaled to 1500 by 1200 twips in this dialog's units.
    image_->setPixmap(ProductPicture(TwipsX(this, 1500), TwipsY(this, 1200)));
    image_->setVisible(true);
    company_ = new QLabel(CompanyName(), this);
    company_->setObjectName(QStringLiteral("CompanyNameLabel"));
    version_ = new QLabel(AppTitleWithVersion(), this);
    version_->setObjectName(QStringLiteral("AppVerLabel"));
    version_->setFont(UiFont(10, true));
    ok_ = Button(QStringLiteral("OK"), QStringLiteral("OK_Command"), this);
    // The default button lets Enter close the dialog.
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);

    auto *texts = new QVBoxLayout;
    // The stretches above and below centre the version and company name vertically beside the
    // picture.
    texts->addStretch(1);
    texts->addWidget(version_);
    texts->addSpacing(TwipsY(this, 120));
    texts->addWidget(company_);
    texts->addStretch(1);
    auto *top = new QHBoxLayout;
    top->addWidget(image_);
    top->addSpacing(TwipsX(this, 200));
    top->addLayout(texts, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// This dialog has no size constraint, so it can be resized; it starts at 5000 by 4000 twips.
WindowSelectForm::WindowSelectForm(QWidget *parent) : QDialog(parent)
{
    const auto &lang = Lang();
    setObjectName(QStringLiteral("WindowSelectForm"));
    setWindowTitle(lang.LANG_0035());
    setWindowIcon(AppIcon());
    setFont(UiFont(9));
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("WindowList"));
    list_->setAccessibleName(lang.LANG_0035());
    auto *buttons = OkCancelRow(lang.LANG_OK(), &ok_, &cancel_, this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addLayout(buttons);
    resize(TwipsX(this, 5000), TwipsY(this, 4000));
    connect(ok_, &QPushButton::clicked, this, &WindowSelectForm::Choose);
    connect(list_, &QListWidget::itemDoubleClicked, this, &WindowSelectForm::Choose);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void WindowSelectForm::FillList(const std::vector<QMdiSubWindow *> &windows)
{
    // Stored as QPointers, so a window destroyed later becomes null instead of dangling.
    windows_.assign(windows.begin(), windows.end());
    list_->clear();
    // A null window still gets a row, with an empty caption, so list rows and `windows_` keep the
    // same indices.
    for (QMdiSubWindow *w : windows)
        list_->addItem(w ? w->windowTitle() : QString());
    // An empty list leaves no row selected, and Choose then does nothing after closing.
    if (list_->count() > 0)
        list_->setCurrentRow(0);
}

void WindowSelectForm::WindowListUpdate(const std::vector<QMdiSubWindow *> &windows)
{
    FillList(windows);
    // exec blocks until the dialog is closed by OK, a double click or Cancel.
    exec();
}

void WindowSelectForm::Choose()
{
    // The row is read first; the dialog then closes even when the row turns out to be unusable.
    const int row = list_->currentRow();
    accept();
    // A current row of -1 (nothing selected) or beyond the stored windows ends here.
    if (row < 0 || row >= static_cast<int>(windows_.size()))
        return;
    QMdiSubWindow *w = windows_[static_cast<std::size_t>(row)];
    // The QPointer is null when the window was destroyed after the list was filled.
    if (!w)
        return;
    // Brought to the front only: a minimised window stays minimised.
    if (QMdiArea *area = w->mdiArea())
        area->setActiveSubWindow(w);
    w->raise();
}
