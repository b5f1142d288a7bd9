// vn480-emulator: an emulated VN480-TH logger on a pseudo-terminal, announced
// as a virtual USB bridge so the controller finds it like a real one.

#include "logger_emulator.h"

#include "app/ansi_text.h"
#include "app/app_common.h"
#include "device/recording_settings.h"
#include "platform/bridge_driver.h"
#include "platform/termination_signals.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>

namespace {

// Splits a comma list, skipping empty items, trimming and upper-casing each, so "2a, 21" matches
// the codes "2A" and "21"; an unset option gives an empty string and so an empty set.
QSet<QByteArray> Codes(const QString &list)
{
    QSet<QByteArray> codes;
    for (const QString &c : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
        codes.insert(c.trimmed().toUpper().toLatin1());
    return codes;
}

// The tools' interval syntax ("10秒", "5分", "10s", "5m", seconds): interval unit (0 seconds,
// 1 minutes) and value, up to the one byte the logger keeps.
bool ParseInterval(const QString &text, int &unit, int &value)
{
    // Values above 255 are refused because the logger keeps the interval value in one byte.
    return RecordingSettings::ParseIntervalText(text, &value, &unit) && value <= 255;
}

// Carriage returns are shown as \r so each exchange prints on one line; past 60 bytes the text is
// cut and the length of the unescaped bytes is appended.
QByteArray Shorten(const QByteArray &bytes)
{
    QByteArray b = bytes;
    b.replace('\r', "\\r");
    return b.size() > 60 ? b.left(60) + "... (" + QByteArray::number(bytes.size()) + " bytes)" : b;
}

} // namespace

int main(int argc, char **argv)
{
    UsePrivateRuntimeFolderWhenUnset();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vn480-emulator"));
    QCoreApplication::setApplicationVersion(AppVersionText());

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Serves the VN480-TH logger's side of the serial protocol on a pseudo-terminal and announces it as a "
        "virtual USB bridge. Runs until interrupted; removes its bridge on exit."));
    const QCommandLineOption help = p.addHelpOption();
    const QCommandLineOption versionInfo = p.addVersionOption();
    const QCommandLineOption serial(QStringLiteral("serial"), QStringLiteral("Bridge serial number (default ZEB0E001)."), QStringLiteral("text"));
    const QCommandLineOption number(QStringLiteral("number"), QStringLiteral("Port number to declare (default: the driver chooses)."), QStringLiteral("n"));
    const QCommandLineOption noThrottle(QStringLiteral("no-throttle"), QStringLiteral("Answer as fast as the pty takes it, not at 115200 baud."));
    const QCommandLineOption baud(QStringLiteral("baud"), QStringLiteral("Line speed of the throttle (default 115200)."), QStringLiteral("rate"));
    const QCommandLineOption mode(QStringLiteral("mode"), QStringLiteral("Recorded run: one-time or loop (default one-time)."), QStringLiteral("mode"));
    const QCommandLineOption interval(QStringLiteral("interval"), QStringLiteral("Recording interval: 10秒, 5分, 10s, 5m or seconds (default 10s)."), QStringLiteral("interval"));
    const QCommandLineOption points(QStringLiteral("points"), QStringLiteral("Points recorded so far; in loop mode may exceed 60000 (default 1000)."), QStringLiteral("n"));
    const QCommandLineOption saturateLoops(QStringLiteral("saturate-loops"), QStringLiteral("Report at most 4 laps of the ring (default: the true count up to 255)."));
    const QCommandLineOption stopped(QStringLiteral("stopped"), QStringLiteral("The recorded run has ended (default: still recording)."));
    const QCommandLineOption empty(QStringLiteral("empty"), QStringLiteral("Nothing recorded."));
    const QCommandLineOption name(QStringLiteral("name"), QStringLiteral("Recognition name: up to 4 one-byte characters of code page 932 (ASCII or half-width katakana, e.g. ﾃｽﾄ1)."), QStringLiteral("name"));
    const QCommandLineOption model(QStringLiteral("model"), QStringLiteral("Model name answered to 00 (default VN480-aTH)."), QStringLiteral("name"));
    const QCommandLineOption version(QStringLiteral("firmware"), QStringLiteral("Two version digits (default 15 = 1.05)."), QStringLiteral("digits"));
    const QCommandLineOption downloaded(QStringLiteral("downloaded"), QStringLiteral("The memory is already marked as downloaded."));
    const QCommandLineOption batteryLow(QStringLiteral("battery-low"), QStringLiteral("Report a low battery: readings below the limits (2.3 V, external 5.0 V) and the low bit, so a recording start is refused."));
    const QCommandLineOption noTrailingComma(QStringLiteral("no-trailing-comma"), QStringLiteral("Block answers end without a comma after the last record."));
    const QCommandLineOption latency(QStringLiteral("latency"), QStringLiteral("Fault: delay before each answer."), QStringLiteral("ms"));
    const QCommandLineOption pieces(QStringLiteral("pieces"), QStringLiteral("Fault: send each answer in n pieces, 5 ms apart."), QStringLiteral("n"));
    const QCommandLineOption refuse(QStringLiteral("refuse"), QStringLiteral("Fault: always answer ERR to these codes (comma list)."), QStringLiteral("codes"));
    const QCommandLineOption refuseNext(QStringLiteral("refuse-next"), QStringLiteral("Fault: answer ERR to the next n commands."), QStringLiteral("n"));
    const QCommandLineOption drop(QStringLiteral("drop"), QStringLiteral("Fault: never answer these codes (comma list)."), QStringLiteral("codes"));
    const QCommandLineOption dropNext(QStringLiteral("drop-next"), QStringLiteral("Fault: do not answer the next n commands."), QStringLiteral("n"));
    const QCommandLineOption garble(QStringLiteral("garble"), QStringLiteral("Fault: garble the echoed code of these codes (comma list)."), QStringLiteral("codes"));
    const QCommandLineOption garbleNext(QStringLiteral("garble-next"), QStringLiteral("Fault: garble the echoed code of the next n answers."), QStringLiteral("n"));
    const QCommandLineOption foreignNext(QStringLiteral("foreign-next"), QStringLiteral("Fault: answer the next n commands with the answer of another command."), QStringLiteral("n"));
    const QCommandLineOption shortBlock(QStringLiteral("short-block-next"), QStringLiteral("Fault: the next n block answers lack their last record."), QStringLiteral("n"));
    const QCommandLineOption unplug(QStringLiteral("unplug-after"), QStringLiteral("Fault: pull the plug after this many answer bytes."), QStringLiteral("bytes"));
    const QCommandLineOption verbose(QStringLiteral("verbose"), QStringLiteral("Print every command and answer."));
    p.addOptions({serial, number, noThrottle, baud, mode, interval, points, saturateLoops, stopped, empty, name, model, version,
                  downloaded, batteryLow, noTrailingComma, latency, pieces, refuse, refuseNext, drop, dropNext, garble,
                  garbleNext, foreignNext, shortBlock, unplug, verbose});
    QTextStream err(stderr);
    QTextStream out(stdout);
    // Every usage error exits 2, like vn480ctl's; help and version go to standard output.
    auto fail = [&err](const QString &message) {
        err << "vn480-emulator: " << message << "\n(vn480-emulator --help lists the options)" << Qt::endl;
        return 2;
    };
    // Fails on unknown options or options missing their values, before help or version are
    // checked.
    if (!p.parse(app.arguments()))
        return fail(p.errorText());
    if (p.isSet(help)) {
        out << p.helpText() << Qt::flush;
        // A failed write of the help text, e.g. to a closed stdout, exits 1.
        return out.status() == QTextStream::Ok ? 0 : 1;
    }
    if (p.isSet(versionInfo)) {
        out << "vn480-emulator (" << AppName() << ") " << AppVersionText() << Qt::endl;
        return out.status() == QTextStream::Ok ? 0 : 1;
    }
    if (!p.positionalArguments().isEmpty())
        return fail(QStringLiteral("unexpected argument \"%1\"").arg(p.positionalArguments().first()));
    // An unset option returns the fallback without touching *ok; a set one that is not a whole
    // number from 0 to INT_MAX clears *ok but still returns its value, so callers must check ok
    // before using it.
    auto intOption = [&p](const QCommandLineOption &o, qint64 fallback, bool *ok) -> qint64 {
        if (!p.isSet(o))
            return fallback;
        bool good = false;
        const qint64 v = p.value(o).toLongLong(&good);
        if (!good || v < 0 || v > INT_MAX)
            *ok = false;
        return v;
    };

    // ok accumulates over every intOption call, so one check after a group of options covers all
    // of them.
    bool ok = true;
    EmulatorOptions options;
    if (p.isSet(serial))
        options.serial = p.value(serial);
    // Only a warning: the emulator still starts with any serial.
    if (!options.serial.contains(QLatin1String("ZEB")))
        err << "vn480-emulator: note: the controller only recognises serial numbers containing ZEB" << Qt::endl;
    const qint64 numberValue = intOption(number, 0, &ok);
    options.throttle = !p.isSet(noThrottle);
    const qint64 baudValue = intOption(baud, 115200, &ok);
    // Number 0, the default, lets the driver choose the port; baud must be positive.
    if (!ok || numberValue > 9999 || baudValue <= 0 || baudValue > 100000000)
        return fail(QStringLiteral("--number takes a whole number from 1 to 9999 and --baud one from 1 to 100000000"));
    options.number = static_cast<int>(numberValue);
    options.baud = static_cast<int>(baudValue);

    RunProfile run;
    if (p.isSet(mode)) {
        const QString m = p.value(mode);
        if (m == QLatin1String("loop"))
            run.loop = true;
        else if (m != QLatin1String("one-time"))
            return fail(QStringLiteral("--mode is one-time or loop"));
    }
    if (p.isSet(interval) && !ParseInterval(p.value(interval), run.intervalUnit, run.intervalValue))
        return fail(QStringLiteral("--interval is 1秒..255秒 or 1分..255分 (also 10s, 5m, or a number of seconds)"));
    // Points are read before the ok check below, so a malformed --points is caught there together
    // with its range.
    run.points = intOption(points, 1000, &ok);
    run.stillRecording = !p.isSet(stopped);
    if (!ok || run.points < 1)
        return fail(QStringLiteral("--points takes a whole number from 1"));
    // A loop run may hold more points than the memory; Preload then splits them into laps and a
    // pointer.
    if (!run.loop && run.points > LoggerState::MemoryPoints)
        return fail(QStringLiteral("a one-time run holds at most 60000 points"));

    // The state is a reference into the emulator, so everything set up below is what it answers
    // once started.
    LoggerEmulator emulator(options);
    LoggerState &state = emulator.State();
    if (p.isSet(model)) {
        const QString text = p.value(model);
        // One to 20 characters from 0x21 to 0x7E: printable ASCII without spaces.
        if (text.isEmpty() || text.size() > 20 || !std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7F; }))
            return fail(QStringLiteral("--model takes up to 20 printable ASCII characters"));
        state.modelName = text.toLatin1();
    }
    if (p.isSet(version)) {
        const QString text = p.value(version);
        // The extra comparison with '9' turns away non-ASCII digits, which isDigit also accepts.
        if (text.size() != 2 || !text[0].isDigit() || !text[1].isDigit() || text[0].unicode() > '9' || text[1].unicode() > '9')
            return fail(QStringLiteral("--firmware takes two digits (15 for 1.05)"));
        state.version = text.toLatin1();
    }
    if (p.isSet(name)) {
        // The logger keeps four bytes of code page 932, as the controller writes them: one
        // byte a character (ASCII or half-width katakana).
        const QString text = p.value(name).leftJustified(4, u' ', true);
        const QByteArray bytes = TextToAnsi(text);
        // The round trip rejects any character that takes two bytes or has no code page 932 form:
        // "ﾃｽﾄ1" gives four bytes that convert back unchanged.
        if (bytes.size() != 4 || AnsiToText(bytes) != text)
            return fail(QStringLiteral("--name takes up to 4 characters of one byte each in code page 932 "
                                       "(ASCII or half-width katakana such as ﾃｽﾄ1)"));
        state.name = bytes;
    }
    // With --empty the memory stays zeroed and the logger stopped, with pointer 0.
    if (!p.isSet(empty))
        state.Preload(run);
    // Preload restores loopNext to its previous value, so the run's mode is set again here; this
    // also applies the interval and mode when --empty skipped Preload.
    state.intervalUnit = run.intervalUnit;
    state.intervalValue = run.intervalValue;
    state.loopNext = run.loop;
    state.downloaded = p.isSet(downloaded);
    // Always called, so without --battery-low the normal battery readings are set explicitly.
    state.SetBatteryLow(p.isSet(batteryLow));
    state.trailingComma = !p.isSet(noTrailingComma);
    state.saturateLoops = p.isSet(saturateLoops);

    EmulatorFaults &faults = emulator.Faults();
    faults.latencyMs = static_cast<int>(intOption(latency, 0, &ok));
    faults.pieces = static_cast<int>(intOption(pieces, 1, &ok));
    faults.refuseNext = static_cast<int>(intOption(refuseNext, 0, &ok));
    faults.dropNext = static_cast<int>(intOption(dropNext, 0, &ok));
    faults.garbleNext = static_cast<int>(intOption(garbleNext, 0, &ok));
    faults.foreignNext = static_cast<int>(intOption(foreignNext, 0, &ok));
    faults.shortBlockNext = static_cast<int>(intOption(shortBlock, 0, &ok));
    // Without --unplug-after the field stays -1, the value meaning no unplugging.
    faults.unplugAfterBytes = p.isSet(unplug) ? intOption(unplug, -1, &ok) : -1;
    faults.refuseCodes = Codes(p.value(refuse));
    faults.dropCodes = Codes(p.value(drop));
    faults.garbleCodes = Codes(p.value(garble));
    // One check covers every numeric fault option; a negative or non-numeric value in any of them
    // ends the program with exit 2.
    if (!ok)
        return fail(QStringLiteral("fault options take whole numbers from 0"));

    // Turning these signals into an orderly quit lets the code after app.exec stop the emulator
    // and remove the bridge files.
    TerminationSignals terminate({SIGINT, SIGTERM, SIGHUP});
    if (!terminate.IsValid())
        return fail(QStringLiteral("cannot set up signal handling"));
    QObject::connect(&terminate, &TerminationSignals::Arrived, &app, &QCoreApplication::quit);

    QString error;
    // Starts only after all options are applied, so the first command already sees the configured
    // state and faults.
    if (!emulator.Start(&error))
        return fail(error);

    const QString bridgeFile = emulator.BridgeFile();
    const bool chatty = p.isSet(verbose);
    QObject::connect(&emulator, &LoggerEmulator::CommandHandled, &app,
                     [&out, &emulator, chatty](const QByteArray &line, const QByteArray &answer) {
        if (chatty)
            out << "<- " << Shorten(line) << "   -> " << (answer.isEmpty() ? QByteArray("(no answer)") : Shorten(answer)) << Qt::endl;
        // The state check prints the note only when "48 01" actually left the memory marked as
        // downloaded.
        if (line.startsWith("48 01") && emulator.State().downloaded)
            out << "memory marked as downloaded" << Qt::endl;
    });
    // An unplug fault ends the program like a signal, so the same cleanup runs after exec.
    QObject::connect(&emulator, &LoggerEmulator::Unplugged, &app, [&out]() {
        out << "unplugged" << Qt::endl;
        QCoreApplication::quit();
    });

    out << "port: " << emulator.PortPath() << Qt::endl;
    out << "bridge: " << emulator.BridgeFile() << Qt::endl;
    out << "serial: " << options.serial << Qt::endl;
    // pointer counts points in the current lap: a loop run of 150000 points prints "30000 (loop, 2
    // laps)".
    out << "recorded points: " << state.pointer << (state.laps > 0 ? QStringLiteral(" (loop, %1 laps)").arg(state.laps) : QString())
        << Qt::endl;

    const int rc = app.exec();
    // Disconnecting first keeps any Unplugged emitted while stopping from printing "unplugged" or
    // calling quit again.
    QObject::disconnect(&emulator, &LoggerEmulator::Unplugged, nullptr, nullptr);
    QString cbusLog = bridgeFile;
    // "name.bridge" becomes "name", from which the ".cbus" path is built; an empty path stays
    // empty and is skipped below.
    cbusLog.chop(QStringLiteral(".bridge").size());
    emulator.Stop();
    // The driver's CBUS log belongs to this bridge and goes with it.
    if (!bridgeFile.isEmpty())
        QFile::remove(cbusLog + QStringLiteral(".cbus"));
    // Reports whether the controller marked the memory as downloaded during the session.
    out << "memory " << (emulator.State().downloaded ? "downloaded" : "not downloaded") << "; bridge removed" << Qt::endl;
    // The exit status is whatever the event loop returned.
    return rc;
}
