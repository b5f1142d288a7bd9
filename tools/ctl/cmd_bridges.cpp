// vn480ctl bridges: what the bridge driver sees (real FTDI bridges, then virtual ones).

#include "ctl_command.h"

#include "app/application_status.h"
#include "platform/bridge_driver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <cstdio>

namespace {

int RunBridges(const QStringList &argsIn)
{
    QStringList args = argsIn;
    const bool json = args.removeAll(QStringLiteral("--json")) > 0;
    QTextStream err(stderr);
    if (!args.isEmpty()) {
        err << "usage: vn480ctl bridges [--json]\n";
        return 2;
    }
    IBridgeDriver &driver = BridgeDriver();
    const int count = driver.BridgeCount();
    QJsonArray list;
    QTextStream out(stdout);
    if (!json && count == 0)
        out << "no bridges\n";
    for (int i = 0; i < count; ++i) {
        const QString serial = driver.BridgeSerialNumber(i);
        const QString description = driver.BridgeDescription(i);
        const int port = driver.BridgeComPortNumber(i);
        const QString path = port > 0 ? driver.PortPath(port) : QString();
        const bool logger = serial.contains(QStringView(ApplicationStatus::LoggerBridgeMark));
        if (json) {
            list.append(QJsonObject{{QStringLiteral("index"), i},
                                    {QStringLiteral("serial"), serial},
                                    {QStringLiteral("description"), description},
                                    {QStringLiteral("port"), port},
                                    {QStringLiteral("path"), path},
                                    {QStringLiteral("logger"), logger}});
        } else {
            out << i << "  " << serial << "  \"" << description << "\"  port " << port;
            if (!path.isEmpty())
                out << " (" << path << ")";
            if (logger)
                out << "  logger";
            out << "\n";
        }
    }
    if (json) {
        out << QJsonDocument(list).toJson(QJsonDocument::Compact) << "\n";
    }
    return 0;
}

} // namespace

VN480_CTL_COMMAND(bridges, "bridges", "bridges [--json]   list the USB bridges the driver sees", RunBridges);
