#pragma once

#include "db/connection.h"

#include <QString>

namespace kalawa {

// The offset added to the first byte of a scrambled password. Kept as it is:
// every init.ini and stored password written so far depends on it.
constexpr unsigned char kScrambleOffset = 0x4B;

// Reversible byte scramble of init.ini passwords: the first byte gets the
// offset, every further byte the previous plain byte added, modulo 256.
// The password is taken as UTF-8 bytes; the scrambled text holds one
// character per byte (Latin-1), as the 8-bit init.ini does.
QString scramblePassword(const QString &password);
QString unscramblePassword(const QString &scrambled);

// Fills settings from the text of init.ini: keys without case, key and
// value trimmed, text after a second "=" dropped, a line without a value
// ignored, the last of a repeated key kept. Returns false when the text
// held nothing at all.
bool readConnectionFile(const QString &text, ConnectionSettings &settings);

// The five lines of init.ini, each ended by CR LF (the password scrambled),
// and a sixth, "ca=", naming the server's certificate authority where TLS is used.
QString connectionFileText(const ConnectionSettings &settings);

// Writes init.ini, creating its folder when missing. A new file is readable
// by its owner only; one that exists keeps its owner, group and mode (the
// gateway's group reads /etc/kalawa/init.ini). False, with the system's reason
// in error, when it could not be written.
bool writeConnectionFile(const QString &fileName, const ConnectionSettings &settings, QString *error = nullptr);

// The connection file of an installed Kalawa, shared by the workstation's
// users (group kalawa) and the gateway service.
QString systemConnectionFile();

// The gateway's connection file beside a connection file: the gateway's own
// database account, readable by whoever runs the modem alone.
QString gatewayConnectionFile(const QString &connectionFile);

// The settings the modem worker connects with: the gateway's file beside the
// connection file when this user can read it, else the given ones (an office
// that shares one account).
ConnectionSettings modemConnectionSettings(const QString &connectionFile, const ConnectionSettings &fallback);

// Where init.ini is read and written, in this order: beside the program when
// it is there or the program's folder may take it; the system's file when it
// exists; the user's own ($XDG_CONFIG_HOME/kalawa/init.ini).
struct ConnectionFilePlaces
{
    QString besideProgram;
    bool programFolderWritable = false;
    QString systemFile;
    QString userFile;
};
QString chooseConnectionFile(const ConnectionFilePlaces &places);

// The choice for a program in programFolder. The folder the programs are
// installed in (/usr/bin) never takes init.ini, not even for root.
QString connectionFileLocation(const QString &programFolder);

} // namespace kalawa
