// vn480ctl bridges: what the bridge driver sees (real FTDI bridges, then virtual ones).

#include "ctl_command.h"
#include "ctl_options.h"

#include "device/logger_session.h"
#include "platform/bridge_driver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <cstdio>

namespace {

// Parses the arguments, then asks the bridge driver about each index and prints one text line per
// bridge, or one JSON array with --json. Returns 0 after listing, or CtlUsageError's result when
// the arguments are bad.
int RunBridges(const QStringList &argsIn)
{
    CtlArgs args;
    QString why;
    // --json is the only option accepted here, and Parse puts the reason for any rejection in why.
    if (!args.Parse(argsIn, {{QStringLiteral("--json")}}, &why))
        return CtlUsageError("bridges", why);
    // Any positional argument is rejected, and the message names the first one.
    if (!args.Positional().isEmpty())
        return CtlUsageError("bridges", QStringLiteral("unexpected argument \"%1\"").arg(args.Positional().first()));
    const bool json = args.Has(QStringLiteral("--json"));
    IBridgeDriver &driver = BridgeDriver();
    const int count = driver.BridgeCount();
    QJsonArray list;
    QTextStream out(stdout);
    // The "no bridges" text appears only in plain mode; JSON mode still prints an empty array.
    if (!json && count == 0)
        out << "no bridges\n";
    for (int i = 0; i < count; ++i) {
        const QString serial = driver.BridgeSerialNumber(i);
        const QString description = driver.BridgeDescription(i);
        const int port = driver.BridgeComPortNumber(i);
        // A port number of zero or less skips PortPath, so path stays empty and JSON carries an
        // empty string.
        const QString path = port > 0 ? driver.PortPath(port) : QString();
        // This is a substring match, so a serial containing LoggerBridgeMark anywhere is flagged.
        const bool logger = serial.contains(QStringView(LoggerBridgeMark));
        if (json) {
            list.append(QJsonObject{{QStringLiteral("index"), i},
                                    {QStringLiteral("serial"), serial},
                                    {QStringLiteral("description"), description},
                                    {QStringLiteral("port"), port},
                                    {QStringLiteral("path"), path},
                                    {QStringLiteral("logger"), logger}});
        } else {
            // Example: index 0, serial S1, description D and port 3 give 0  S1  "D"  port 3, then
            // the path in parentheses if there is one.
            out << i << "  " << serial << "  \"" << description << "\"  port " << port;
            if (!path.isEmpty())
                out << " (" << path << ")";
            if (logger)
                out << "  logger";
            out << "\n";
        }
    }
    if (json) {
        // The whole array is written once, after the loop, on a single line.
        out << QJsonDocument(list).toJson(QJsonDocument::Compact) << "\n";
    }
    return 0;
}

} // namespace

// Registers RunBridges under the name bridges, with the one-line summary and the longer help text.
VN480_CTL_COMMAND_DETAILS(bridges, "bridges", "bridges [--json]   list the USB bridges the driver sees", RunBridges,
                          "Lists every bridge: index, serial number, description, port number and device;\n"
                          "\"logger\" marks the logger's bridges (serial number containing ZEB).\n"
                          "\n"
                          "  --json   one JSON array of {index, serial, description, port, path, logger}\n");
