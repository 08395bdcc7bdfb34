#pragma once

#include "master/commandtext.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace kalawa {

class Connection;

// The three lists that can be loaded from a tab-separated text file.
enum class ImportKind { Outlets, Canvasers, Agents };

// What a load does with a line whose id is stored already.
enum class ImportMethod { Update, Skip, Stop };

// Everything that tells the three imports apart.
struct ImportDescription
{
    int fields; // fields a line needs
    QString table;
    QString key; // the id column, filled from the first field
    QStringList sampleLabels; // one per field, in file order
    QString idLabel; // the id's caption in messages, e.g. "MSISDN RS"
    CommandValue idValue; // the id goes into commands: what it may hold
    int phoneField; // the field (from 0) of a phone number, CommandValue::Phone
    QString phoneLabel; // its caption in messages
    QString columns; // the insert's column list
    QList<int> storedFields; // the fields (from 0) that fill the columns, in column order
    QString fixedValues; // values after the fields, before date, time and user ("1," for an outlet's flag)
};

const ImportDescription &importDescription(ImportKind kind);

// The text of an import file for the "Isi File" box: UTF-8 when the bytes
// are valid UTF-8, otherwise Windows-1252 (what the old workstations wrote);
// CR LF, LF and CR all end a line; every double quote is gone. Empty when the
// file cannot be read or holds nothing.
QString readImportFile(const QString &fileName);

// The box's text cut into lines (CR LF or LF) and a line into its fields at TAB,
// with the splitting rule of splitText: a last empty piece is dropped.
QStringList importLines(const QString &text);
QStringList importFields(const QString &line);

// The id of a line's fields as it is stored: trimmed, and upper case where
// the id is a code (canvasers, agents).
QString importId(const ImportDescription &description, const QStringList &fields);

// What stops a load before it starts: "Tidak ada data" for an empty box, the
// list's message for a first line without exactly the fields it needs, or the
// lines whose id cannot go into a command or whose phone number is not one
// ("Baris 5: MSISDN RS ..."); empty when the load may go on.
QString importProblem(ImportKind kind, const QString &text);

// "Sample Data :" with the first line's fields, ending with the question.
QString sampleQuestion(ImportKind kind, const QString &text);

QString stopMessage(ImportKind kind, const QString &id);

struct ImportResult
{
    enum class End { Finished, Stopped, Cancelled, Failed };
    End end = End::Finished;
    int stored = 0; // new rows
    int skipped = 0; // lines with too few fields, and stored ids under "Skip bila sudah ada"
    QStringList skippedLines; // "Baris 3: ..." for the first kListedLines skipped lines
    int replaced = 0; // stored ids replaced under "Update Data"
    int line = 0; // Stopped, Failed: the line (from 1) it ended at; Cancelled: the last line handled
    QString id; // Stopped: the id that is stored already
    QString error; // Failed: the server's text; lines before `line` are stored
};

// How many lines a message lists by number; "… dan N baris lain" stands for the rest.
constexpr int kListedLines = 20;

// "Tersimpan 3 baris, dilewati 1 baris, diganti 0 baris".
QString importCounts(const ImportResult &result);

// The message that ends a load: how it ended and what it stored, then the
// skipped lines with their reasons. A Failed load's text follows the server's.
QString importMessage(ImportKind kind, const ImportResult &result);

// Loads the lines of text with the same outcome, line for line, as checking
// and writing each line in turn (a later line sees the earlier lines'
// rows), but looks ids up and writes rows batchSize lines at a time.
// progress, when given, is called after each line with the number of lines
// handled; returning false stops the load after that line, keeping what was
// written. Date and time are the clock's at each line; user goes into `op`.
ImportResult runImport(Connection &connection, ImportKind kind, ImportMethod method, const QString &text,
    const QString &user, const std::function<bool(int)> &progress = {}, int batchSize = 1000);

} // namespace kalawa
