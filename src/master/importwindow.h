#pragma once

#include "base/session.h"
#include "master/importer.h"
#include "widgets/entrywindow.h"

#include <atomic>

class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QThread;
class QTimer;

namespace kalawa {

class Connection;

// "Tambah ... dari File": loads outlets, canvasers or agents from a
// tab-separated text file. The load runs on a thread of its own with its own
// connection, so the window keeps answering and "Batal" can stop it.
class ImportWindow : public EntryWindow
{
    Q_OBJECT
public:
    ImportWindow(ImportKind kind, Connection &connection, const Session &session, QWidget *parent);
    ~ImportWindow() override;

signals:
    // A load ended, having stored what it could.
    void imported();

private:
    void chooseFile();
    void startLoad();
    void loadFinished();
    void setLoading(bool loading);
    ImportMethod method() const;

    ImportKind m_kind;
    Connection &m_connection;
    Session m_session;
    QLineEdit *m_file;
    QPushButton *m_browse;
    QRadioButton *m_update;
    QRadioButton *m_skip;
    QRadioButton *m_stop;
    QPlainTextEdit *m_memo;
    QProgressBar *m_progress;
    QPushButton *m_cancelLoad;
    QPushButton *m_load;
    QTimer *m_progressTimer;
    QThread *m_thread = nullptr;
    std::atomic<int> m_handled{0};
    std::atomic<bool> m_cancelled{false};
    ImportResult m_result; // written by the load's thread, read once it has finished
};

} // namespace kalawa
