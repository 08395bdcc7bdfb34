#pragma once

#include "output/listexport.h"

#include <QTextLength>
#include <QWidget>

#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTextBrowser;
class QTimer;

namespace kalawa {

// "Web Preview": one exported list or HTML receipt, shown, printed and saved.
// Modeless; every export opens a new one, which frees itself when closed.
class TFRwebonly : public QWidget
{
    Q_OBJECT
public:
    // A list: "Simpan" writes it as .xls, .xlsx or .csv.
    TFRwebonly(const ListExport &list, const QByteArray &page, const QString &path, QWidget *parent = nullptr);
    // A ready page (the HTML receipts): "Simpan" writes the page as it is.
    TFRwebonly(const QByteArray &page, const QString &path, QWidget *parent = nullptr);

    QString path() const { return m_path; }
    bool isLoaded() const;

signals:
    void loaded();

private:
    void build();
    void loadNextPart();
    void JvXPButton1Click();
    void JvXPButton2Click();

    std::optional<ListExport> m_list;
    QByteArray m_page;
    QString m_path;
    QList<QByteArray> m_parts;
    int m_nextPart = 0;
    QList<QTextLength> m_widths;
    QTextBrowser *m_view = nullptr;
    QPushButton *m_print = nullptr;
    QProgressBar *m_progress = nullptr;
    QTimer *m_showProgress = nullptr;
};

// The "Export / Cetak" step of every list tab: "Tidak ada data" for an empty
// list; otherwise the page is built and written to rpt.html away from the
// window's thread, then a new preview opens. The main window's caption goes
// into the title after the prefix; the summary follows the row count.
void exportcetak(QWidget *parent, const ResultSet &rows, const QString &titlePrefix, const QDate &from, const QDate &to,
    const QString &summary);

} // namespace kalawa
