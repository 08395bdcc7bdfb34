/*
 * Finds this workstation's eight-digit id and Kalawa's data folder, each from an environment
 * variable when set, otherwise from the system.
 */
#include "workstation.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

namespace kalawa {

namespace {

QString normalisedId(const QString &text)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9A-F]{8}$"));
    // Only the first eight characters count, upper-cased; anything that is not eight hexadecimal
    // digits gives an empty id.
    const QString id = text.trimmed().left(8).toUpper();
    return hex.match(id).hasMatch() ? id : QString();
}

} // namespace

QString workstationId()
{
    const QString forced = qEnvironmentVariable("KALAWA_WORKSTATION_ID");
    // An override that is set but invalid returns empty rather than falling back to the machine
    // id.
    if (!forced.isEmpty())
        return normalisedId(forced);
    for (const char *path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        QFile file(QString::fromLatin1(path));
        if (file.open(QIODevice::ReadOnly)) {
            const QString id = normalisedId(QString::fromLatin1(file.readLine()));
            if (!id.isEmpty())
                return id;
        }
    }
    return QString();
}

QString dataFolder()
{
    QString folder = qEnvironmentVariable("KALAWA_DATA_DIR");
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/kalawa");
    // The folder is returned as an absolute path whether or not mkpath succeeded.
    QDir().mkpath(folder);
    return QDir(folder).absolutePath();
}

} // namespace kalawa
