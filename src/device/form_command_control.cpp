#include "device/form_command_control.h"

#include "platform/bridge_driver.h"
#include "platform/serial_port.h"

#include <algorithm>

namespace {
constexpr char EndMarker = '\r';
const QByteArray ErrorMarker = QByteArrayLiteral("ERR\r");
} // namespace

Form_CommandControl::Form_CommandControl(QObject *parent)
    : QObject(parent), port_(CreateSerialPort())
{
    inputTimer_.setTimerType(Qt::PreciseTimer);
    comEndTimer_.setTimerType(Qt::PreciseTimer);
    connect(&inputTimer_, &QTimer::timeout, this, &Form_CommandControl::InputTimerTick);
    connect(&comEndTimer_, &QTimer::timeout, this, &Form_CommandControl::ComEndTimerTick);
    connect(&mousePointerTimer_, &QTimer::timeout, this, &Form_CommandControl::MousePointerTimerTick);
    sendTimer_.setTimerType(Qt::PreciseTimer);
    sendTimer_.setSingleShot(true);
    connect(&sendTimer_, &QTimer::timeout, this, &Form_CommandControl::SendTimerTick);
    // All three timers are stopped until a job starts.
    SetTimer(inputTimer_, 0);
    SetTimer(comEndTimer_, 0);
    SetTimer(mousePointerTimer_, 0);
}

Form_CommandControl::~Form_CommandControl()
{
    StopTimers();
    if (port_)
        port_->Close();
}

void Form_CommandControl::StopTimers()
{
    inputTimer_.stop();
    comEndTimer_.stop();
    mousePointerTimer_.stop();
    sendTimer_.stop();
}

void Form_CommandControl::SetTimer(QTimer &timer, int interval)
{
    if (interval > 0) {
        timer.setInterval(interval);
        if (!timer.isActive())
            timer.start();
    } else {
        timer.stop();
        timer.setInterval(0);
    }
}

void Form_CommandControl::Port_Setting(int &port_number)
{
    Port_Close();
    if (port_number == 0)
        port_number = 1;
    // 115200 baud, 8N1, RTS off, no flow control; the engine polls, so no events are used.
    port_->Configure();
    portNumber_ = port_number;
    portPath_ = BridgeDriver().PortPath(port_number);
}

void Form_CommandControl::Port_SettingPath(const QString &path, int number)
{
    Port_Close();
    port_->Configure();
    portNumber_ = number;
    portPath_ = path;
}

void Form_CommandControl::Port_Open()
{
    if (!port_->IsOpen())
        portInUse_ = !port_->Open(portPath_) && port_->Error() == SerialPortError::InUse;
}

void Form_CommandControl::Port_Close()
{
    if (port_->IsOpen())
        port_->Close();
}

bool Form_CommandControl::PortIsOpen() const
{
    return port_->IsOpen();
}

bool Form_CommandControl::NextCommand()
{
    ++commandIndex_;
    currentCommand_ = currentJob_ ? currentJob_->Items(commandIndex_) : nullptr;
    return currentCommand_ != nullptr;
}

void Form_CommandControl::ComStart(std::shared_ptr<Class_CommandParameter> job)
{
    // A new job replaces every piece of state of the previous one.
    sendTimer_.stop();
    sending_ = false;
    ending_ = false;
    running_ = true;
    SetTimer(inputTimer_, 0);
    SetTimer(comEndTimer_, 0);
    inputBuffer_.clear();

    commandIndex_ = -1;
    currentJob_ = std::move(job);
    SetTimer(mousePointerTimer_, EngineLimits::BusyCursorDelayMs);
    if (!NextCommand()) {
        // Nothing to send: end at once so the caller still gets its job end.
        EndJob();
        return;
    }
    Port_Open();
    if (PortFailed())
        return;
    idleTicks_ = 0;
    timeoutCount_ = 0;
    errorCount_ = 0;
    SendCurrentCommand();
}

void Form_CommandControl::ComEntryReset()
{
    commandIndex_ = -1;
    currentCommand_.reset();
    currentJob_.reset();
}

int Form_CommandControl::NumberOfRemainder() const
{
    if (!currentJob_)
        return 0;
    return std::max(0, currentJob_->Count() - commandIndex_);
}

double Form_CommandControl::Input_ProgressRatio() const
{
    if (!currentJob_)
        return 0;
    const double ratio = static_cast<double>(commandIndex_) / (currentJob_->Count() + 1) * 100.0;
    return std::clamp(ratio, 0.0, 100.0);
}

std::vector<int> Form_CommandControl::CheckComPort()
{
    std::vector<int> found;
    for (int n = 1; n <= EngineLimits::HighestPortNumber; ++n) {
        Port_Close();
        int number = n;
        Port_Setting(number);
        port_->ClearError();
        if (port_->Open(portPath_))
            found.push_back(n);
        Port_Close();
        port_->ClearError();
    }
    return found;
}

bool Form_CommandControl::PortFailed()
{
    if (port_->Error() == SerialPortError::None && port_->IsOpen())
        return false;
    FailPort();
    return true;
}

void Form_CommandControl::FailPort()
{
    port_->Close();
    port_->ClearError();
    if (currentCommand_)
        currentCommand_->InCommand_STR = COMMAND_MESSAGE_COMPORT_ERROR();
    EndJob();
}

// The logger needs a quiet moment before each command and a pause after each byte. Both are
// timer steps: the event loop runs on between them, and a job that ends or is replaced stops
// the timer, so nothing of an old command goes out afterwards.
void Form_CommandControl::SendCurrentCommand()
{
    sending_ = true;
    settled_ = false;
    outBytes_ = currentCommand_->OutCommand();
    outPos_ = 0;
    sendTimer_.start(EngineLimits::PreSendWaitMs);
}

void Form_CommandControl::SendTimerTick()
{
    if (!running_ || ending_ || !sending_ || !currentCommand_)
        return;
    if (!settled_) {
        settled_ = true;
        inputBuffer_.clear();
        port_->DiscardInput();
        if (PortFailed())
            return;
        SetTimer(inputTimer_, EngineLimits::PollIntervalMs);
    }
    if (outPos_ >= outBytes_.size()) {
        // The last byte's pause has passed: the answer is judged from now on.
        sending_ = false;
        return;
    }
    port_->Write(outBytes_.mid(outPos_, 1));
    if (PortFailed())
        return;
    ++outPos_;
    ++bytesWritten_;
    sendTimer_.start(EngineLimits::InterByteWaitMs);
}

void Form_CommandControl::InputTimerTick()
{
    if (!running_ || ending_ || !currentCommand_)
        return;
    while (port_->BytesWaiting() > 0) {
        idleTicks_ = 0;
        const QByteArray chunk = port_->ReadAll();
        if (PortFailed())
            return;
        bytesReceived_ += chunk.size();
        inputBuffer_.append(chunk);
        if (inputBuffer_.size() > EngineLimits::MaxAnswerBytes && !inputBuffer_.contains(EndMarker)) {
            // No answer is this long: whatever streams here belongs to no command. Recorded
            // as an answer without its code, so the job's end treats it as garbled.
            inputBuffer_.clear();
            currentCommand_->InCommand_STR.clear();
            EndJob();
            return;
        }
    }
    if (PortFailed())
        return;
    // While the command is still going out, early bytes are only collected; the answer is
    // judged once the whole command has been written.
    if (sending_)
        return;

    if (!inputBuffer_.contains(EndMarker)) {
        if (++idleTicks_ < EngineLimits::IdleTickLimit)
            return;
        ++timeoutCount_;
        idleTicks_ = 0;
        if (timeoutCount_ < EngineLimits::TimeoutLimit) {
            SendCurrentCommand();
            return;
        }
        timeoutCount_ = 0;
        currentCommand_->InCommand_STR = COMMAND_MESSAGE_TIMEOUT();
        EndJob();
        return;
    }

    idleTicks_ = 0;
    timeoutCount_ = 0;
    if (inputBuffer_.contains(ErrorMarker)) {
        if (++errorCount_ < EngineLimits::ErrorLimit) {
            SendCurrentCommand();
            return;
        }
        // The 20th refusal of the job is kept as the answer; counting starts again.
        errorCount_ = 0;
    }
    currentCommand_->InCommand_STR = AnsiToText(inputBuffer_);
    if (NumberOfRemainder() == 0) {
        EndJob();
        return;
    }
    NextCommand();
    SendCurrentCommand();
}

void Form_CommandControl::EndJob()
{
    sendTimer_.stop();
    sending_ = false;
    ending_ = true;
    SetTimer(inputTimer_, 0);
    SetTimer(comEndTimer_, EngineLimits::ComEndDelayMs);
}

void Form_CommandControl::ComEndTimerTick()
{
    SetTimer(comEndTimer_, 0);
    SetTimer(inputTimer_, 0);
    SetTimer(mousePointerTimer_, 0);
    if (busyCursor_)
        busyCursor_(false);
    running_ = false;
    ending_ = false;
    if (jobEnd_)
        jobEnd_();
}

void Form_CommandControl::MousePointerTimerTick()
{
    if (busyCursor_)
        busyCursor_(true);
}
