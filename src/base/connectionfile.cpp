/*
 * Reads and writes init.ini, a CRLF-separated key=value file of connection settings whose password
 * is kept in a reversible byte-wise scramble, and chooses where that file lives.
 * readConnectionFile understands the keys that connectionFileText writes, and writeConnectionFile
 * adds the file handling. modemConnectionSettings reads gateway.ini beside init.ini and otherwise
 * falls back to the settings it is given.
 */
#include "connectionfile.h"

#include "base/helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace kalawa {

QString scramblePassword(const QString &password)
{
    const QByteArray plain = password.toUtf8();
    QByteArray out(plain.size(), '\0');
    for (qsizetype i = 0; i < plain.size(); ++i) {
        // Each UTF-8 byte is added to the plain byte before it, modulo 256, and the first to
        // kScrambleOffset: bytes 10 and 20 become 10 + kScrambleOffset and 30.
        const auto previous = static_cast<unsigned char>(i == 0 ? kScrambleOffset : plain.at(i - 1));
        out[i] = static_cast<char>(static_cast<unsigned char>(plain.at(i)) + previous);
    }
    // Latin-1 maps each byte to one character and back, so the scrambled bytes survive the round
    // trip.
    return QString::fromLatin1(out);
}

QString unscramblePassword(const QString &scrambled)
{
    const QByteArray in = scrambled.toLatin1();
    QByteArray out(in.size(), '\0');
    for (qsizetype i = 0; i < in.size(); ++i) {
        // Subtracts the plain byte already recovered: 30 minus 10 gives 20 back.
        const auto previous = static_cast<unsigned char>(i == 0 ? kScrambleOffset : out.at(i - 1));
        out[i] = static_cast<char>(static_cast<unsigned char>(in.at(i)) - previous);
    }
    return QString::fromUtf8(out);
}

namespace {

// Trims characters at or below the blank from both ends.
QString trimmedControl(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= ' ')
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= ' ')
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

bool readConnectionFile(const QString &text, ConnectionSettings &settings)
{
    for (const QString &line : splitText(text, QStringLiteral("\r\n"))) {
        const QStringList pieces = splitText(line, QStringLiteral("="));
        // Blank lines and lines without "=" are skipped; keys match whatever their case, and
        // unknown keys are ignored.
        if (pieces.size() < 2)
            continue;
        const QString key = trimmedControl(pieces.at(0).toLower());
        const QString value = trimmedControl(pieces.at(1));
        if (key == QLatin1String("ipserver"))
            settings.host = value;
        else if (key == QLatin1String("port"))
            settings.port = value;
        else if (key == QLatin1String("db"))
            settings.database = value;
        else if (key == QLatin1String("user"))
            settings.user = value;
        else if (key == QLatin1String("pass"))
            settings.password = unscramblePassword(value);
        else if (key == QLatin1String("ca"))
            settings.tlsAuthority = value;
    }
    // True for any non-empty text, even one with no known key; fields the text lacks keep what
    // settings held before.
    return !text.isEmpty();
}

QString connectionFileText(const ConnectionSettings &settings)
{
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("ipserver=") + settings.host + crlf + QStringLiteral("port=") + settings.port + crlf
        + QStringLiteral("user=") + settings.user + crlf + QStringLiteral("db=") + settings.database + crlf
        + QStringLiteral("pass=") + scramblePassword(settings.password) + crlf
        + (settings.tlsAuthority.isEmpty() ? QString() : QStringLiteral("ca=") + settings.tlsAuthority + crlf);
}

bool writeConnectionFile(const QString &fileName, const ConnectionSettings &settings, QString *error)
{
    const auto failed = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    // A folder that cannot be made shows as the open's own failure below.
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    // Written in place, so that a file that exists keeps its owner, group and mode.
    QFile file(fileName);
    // Checked before the open, which creates a missing file.
    const bool created = !file.exists();
    if (!file.open(QIODevice::ReadWrite))
        return failed(file.errorString());
    // Only a new file is narrowed to owner read and write; an existing file's mode is kept.
    if (created && !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner))
        return failed(file.errorString());
    const QByteArray bytes = (connectionFileText(settings) + QStringLiteral("\r\n")).toLatin1();
    // ReadWrite does not truncate, so resize(0) drops the old contents first; the extra CRLF ends
    // the text with a blank line.
    if (!file.resize(0) || file.write(bytes) != bytes.size() || !file.flush())
        return failed(file.errorString());
    return true;
}

QString systemConnectionFile()
{
    return QStringLiteral("/etc/kalawa/init.ini");
}

QString gatewayConnectionFile(const QString &connectionFile)
{
    return QFileInfo(connectionFile).dir().filePath(QStringLiteral("gateway.ini"));
}

ConnectionSettings modemConnectionSettings(const QString &connectionFile, const ConnectionSettings &fallback)
{
    ConnectionSettings gateway;
    // A missing or empty gateway.ini, or one without a user, gives the fallback.
    if (!readConnectionFile(readTextFile(gatewayConnectionFile(connectionFile)), gateway) || gateway.user.isEmpty())
        return fallback;
    return gateway;
}

QString chooseConnectionFile(const ConnectionFilePlaces &places)
{
    // The file beside the program wins when that folder is writable or already holds it; next
    // comes the system file if it exists, else the user's config file, which may not exist yet.
    if (places.programFolderWritable || QFileInfo::exists(places.besideProgram))
        return places.besideProgram;
    if (QFileInfo::exists(places.systemFile))
        return places.systemFile;
    return places.userFile;
}

QString connectionFileLocation(const QString &programFolder)
{
    const QString folder = QDir(programFolder).absolutePath();
    // The install bin folder counts as not writable even when it is, so an installed program does
    // not choose init.ini beside itself unless one is already there.
    const bool writable = QFileInfo(folder).isWritable() && folder != QStringLiteral(KALAWA_INSTALL_BINDIR);
    return chooseConnectionFile({QDir(folder).filePath(QStringLiteral("init.ini")), writable, systemConnectionFile(),
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/kalawa/init.ini")});
}

} // namespace kalawa
