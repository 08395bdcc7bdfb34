#pragma once

#include "output/listexport.h"

#include <QWidget>

#include <optional>

class QFileDialog;
class QTextBrowser;

namespace kalawa {

// "Web Preview": one exported list or HTML receipt, shown, printed and saved.
// Modeless; every export opens a new one, which frees itself when closed.
class WebPreviewWindow : public QWidget
{
    Q_OBJECT
public:
    // A list, shown as a table with the page's look, whole at once however
    // long, and its further tables below it; "Cetak" prints it, "Simpan" writes it as .xls, .xlsx or .csv.
    WebPreviewWindow(const ListExport &list, const QString &path, QWidget *parent = nullptr);
    // A ready page (the HTML receipts), shown as HTML; "Simpan" writes it as it is.
    WebPreviewWindow(const QByteArray &page, const QString &path, QWidget *parent = nullptr);

    QString path() const { return m_path; }

protected:
    // Esc closes the preview, as it does every window of the program.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void build(QWidget *view);
    void saveAs();
    void printPage();

    std::optional<ListExport> m_list;
    QByteArray m_page;
    QString m_path;
    QTextBrowser *m_browser = nullptr; // the receipts' view
};

// A save dialog of the program opens in the folder that the last one saved
// into during this run.
void useLastSaveFolder(QFileDialog &dialog);

// The "Export / Cetak" step of every list tab: "Tidak ada data" for an empty
// list; otherwise the page is built and written to rpt.html away from the
// window's thread, then a new preview opens. The main window's caption goes
// into the title after the prefix; the summary follows the row count.
void exportAndPreview(QWidget *parent, const ResultSet &rows, const QString &titlePrefix, const QDate &from,
    const QDate &to, const QString &summary);
// The same for a list whose title is complete, and which may carry more tables.
void exportAndPreview(QWidget *parent, const ListExport &list);

} // namespace kalawa
