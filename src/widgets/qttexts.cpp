/*
 * Supplies Indonesian texts for the strings that Qt's own widgets show, through a translator that
 * answers from a fixed table keyed on the English source text. useIndonesianTexts installs one
 * lasting instance of it and sets the default locale. From then on Qt's translate calls reach
 * translate(), which answers only contexts whose first letter is Q and leaves every other text to
 * the next translator or to its source text. The table is built once, on its first lookup, and
 * never changes.
 */
#include "qttexts.h"

#include <QCoreApplication>
#include <QHash>
#include <QLocale>

namespace kalawa {

namespace {

// Qt's source texts, by the class that shows them; one text reads the same
// wherever Qt uses it.
const QHash<QByteArray, QString> &texts()
{
    // Keys are the exact source texts, mnemonic ampersands and placeholders included: "&Save" and
    // "Save" are separate entries. "%1" stays in the Indonesian text so that Qt's arg() still
    // fills it. Two keys may share one text, as "Back" and "Go back" both do.
    static const QHash<QByteArray, QString> table{
        // Standard buttons (QPlatformTheme, QDialogButtonBox, QMessageBox)
        {"OK", QStringLiteral("OK")},
        {"&OK", QStringLiteral("&OK")},
        {"Save", QStringLiteral("Simpan")},
        {"&Save", QStringLiteral("&Simpan")},
        {"Save All", QStringLiteral("Simpan Semua")},
        {"Open", QStringLiteral("Buka")},
        {"&Open", QStringLiteral("&Buka")},
        {"&Yes", QStringLiteral("&Ya")},
        {"Yes to &All", QStringLiteral("Ya untuk &Semua")},
        {"&No", QStringLiteral("&Tidak")},
        {"N&o to All", QStringLiteral("T&idak untuk Semua")},
        {"Abort", QStringLiteral("Hentikan")},
        {"Retry", QStringLiteral("Ulangi")},
        {"Ignore", QStringLiteral("Abaikan")},
        {"Close", QStringLiteral("Tutup")},
        {"&Close", QStringLiteral("&Tutup")},
        {"Cancel", QStringLiteral("Batal")},
        {"&Cancel", QStringLiteral("&Batal")},
        {"Discard", QStringLiteral("Buang")},
        {"Help", QStringLiteral("Bantuan")},
        {"Apply", QStringLiteral("Terapkan")},
        {"Reset", QStringLiteral("Atur Ulang")},
        {"Restore Defaults", QStringLiteral("Kembalikan Bawaan")},
        {"Show Details...", QStringLiteral("Tampilkan Rincian...")},
        {"Hide Details...", QStringLiteral("Sembunyikan Rincian...")},
        // File dialog (QFileDialog, QFileSystemModel)
        {"Look in:", QStringLiteral("Lihat di:")},
        {"File &name:", QStringLiteral("&Nama file:")},
        {"Files of type:", QStringLiteral("Jenis file:")},
        {"Back", QStringLiteral("Kembali")},
        {"Forward", QStringLiteral("Maju")},
        {"Go back", QStringLiteral("Kembali")},
        {"Go forward", QStringLiteral("Maju")},
        {"Parent Directory", QStringLiteral("Folder Induk")},
        {"Go to the parent directory", QStringLiteral("Ke folder induk")},
        {"Create New Folder", QStringLiteral("Buat Folder Baru")},
        {"Create a New Folder", QStringLiteral("Buat folder baru")},
        {"New Folder", QStringLiteral("Folder Baru")},
        {"&New Folder", QStringLiteral("Folder &Baru")},
        {"List View", QStringLiteral("Tampilan Daftar")},
        {"Detail View", QStringLiteral("Tampilan Rinci")},
        {"Change to list view mode", QStringLiteral("Tampilkan sebagai daftar")},
        {"Change to detail view mode", QStringLiteral("Tampilkan dengan rincian")},
        {"Sidebar", QStringLiteral("Panel samping")},
        {"List of places and bookmarks", QStringLiteral("Daftar tempat dan penanda")},
        {"Files", QStringLiteral("File")},
        {"Recent Places", QStringLiteral("Tempat Terakhir")},
        {"&Rename", QStringLiteral("&Ganti Nama")},
        {"&Delete", QStringLiteral("&Hapus")},
        {"Show &hidden files", QStringLiteral("Tampilkan file &tersembunyi")},
        {"Save As", QStringLiteral("Simpan Sebagai")},
        {"Directory:", QStringLiteral("Folder:")},
        {"Directories", QStringLiteral("Folder")},
        {"All Files (*)", QStringLiteral("Semua File (*)")},
        {"%1 already exists.\nDo you want to replace it?", QStringLiteral("%1 sudah ada.\nGanti file itu?")},
        {"%1\nFile not found.\nPlease verify the correct file name was given.",
            QStringLiteral("%1\nFile tidak ditemukan.\nPeriksa nama file yang diberikan.")},
        {"%1\nDirectory not found.\nPlease verify the correct directory name was given.",
            QStringLiteral("%1\nFolder tidak ditemukan.\nPeriksa nama folder yang diberikan.")},
        {"Are you sure you want to delete '%1'?", QStringLiteral("Yakin menghapus '%1'?")},
        {"Could not delete directory.", QStringLiteral("Folder tidak dapat dihapus.")},
        {"Name", QStringLiteral("Nama")},
        {"Size", QStringLiteral("Ukuran")},
        {"Type", QStringLiteral("Jenis")},
        {"Date Modified", QStringLiteral("Tanggal Diubah")},
        {"My Computer", QStringLiteral("Komputer Saya")},
        {"Computer", QStringLiteral("Komputer")},
        {"File Folder", QStringLiteral("Folder File")},
        {"Folder", QStringLiteral("Folder")},
        {"Unknown", QStringLiteral("Tidak dikenal")},
        // Print preview and print dialog
        {"Print Preview", QStringLiteral("Pratinjau Cetak")},
        {"Next page", QStringLiteral("Halaman berikutnya")},
        {"Previous page", QStringLiteral("Halaman sebelumnya")},
        {"First page", QStringLiteral("Halaman pertama")},
        {"Last page", QStringLiteral("Halaman terakhir")},
        {"Fit width", QStringLiteral("Sesuaikan lebar")},
        {"Fit page", QStringLiteral("Sesuaikan halaman")},
        {"Zoom in", QStringLiteral("Perbesar")},
        {"Zoom out", QStringLiteral("Perkecil")},
        {"Portrait", QStringLiteral("Tegak")},
        {"Landscape", QStringLiteral("Mendatar")},
        {"Show single page", QStringLiteral("Satu halaman")},
        {"Show facing pages", QStringLiteral("Dua halaman berhadapan")},
        {"Show overview of all pages", QStringLiteral("Semua halaman")},
        {"Print", QStringLiteral("Cetak")},
        {"&Print", QStringLiteral("&Cetak")},
        {"Page setup", QStringLiteral("Pengaturan halaman")},
        {"Page Setup", QStringLiteral("Pengaturan Halaman")},
        {"Export to PDF", QStringLiteral("Ekspor ke PDF")},
        {"Printer", QStringLiteral("Printer")},
        {"Copies", QStringLiteral("Salinan")},
        {"Pages", QStringLiteral("Halaman")},
        {"&Options >>", QStringLiteral("&Pilihan >>")},
        {"&Options <<", QStringLiteral("&Pilihan <<")},
        {"Print to File (PDF)", QStringLiteral("Cetak ke File (PDF)")},
        {"Local file", QStringLiteral("File lokal")},
        {"Write PDF file", QStringLiteral("Tulis file PDF")},
        {"Properties", QStringLiteral("Properti")},
        {"Paper", QStringLiteral("Kertas")},
        {"Orientation", QStringLiteral("Orientasi")},
        {"Margins", QStringLiteral("Margin")},
        // Edit menus of fields (QLineEdit, QWidgetTextControl, QAbstractSpinBox)
        {"&Undo", QStringLiteral("&Batalkan")},
        {"&Redo", QStringLiteral("&Ulangi")},
        {"Cu&t", QStringLiteral("Po&tong")},
        {"&Copy", QStringLiteral("&Salin")},
        {"Copy &Link Location", QStringLiteral("Salin &Alamat Tautan")},
        {"&Paste", QStringLiteral("&Tempel")},
        {"Delete", QStringLiteral("Hapus")},
        {"Select All", QStringLiteral("Pilih Semua")},
        {"&Select All", QStringLiteral("&Pilih Semua")},
        {"&Step up", QStringLiteral("&Naik")},
        {"Step &down", QStringLiteral("&Turun")},
    };
    // A function-local static is initialised once, even when calls come from several threads, and
    // the returned reference stays valid until the program ends.
    return table;
}

} // namespace

// The disambiguation and the plural count are ignored, so one source text always gets the same
// answer, whichever Q class asks and however many items it counts.
QString IndonesianQtTexts::translate(const char *context, const char *sourceText, const char *, int) const
{
    // Only Qt's own classes: the program's texts are Indonesian already.
    if (!context || context[0] != 'Q' || !sourceText)
        return QString();
    // value() gives an empty QString for a text not in the table. Qt treats an empty answer from a
    // translator as none and goes on to the next translator or shows the source text, so an
    // untranslated Qt text appears in English rather than blank.
    return texts().value(QByteArray(sourceText));
}

void useIndonesianTexts()
{
    // Affects QLocale objects that are default-constructed after this call; objects made earlier
    // keep the locale they were built with.
    QLocale::setDefault(QLocale(QLocale::Indonesian, QLocale::Indonesia));
    // Static so the translator outlives this call: installTranslator keeps only the pointer, and a
    // local object would be destroyed on return while still installed.
    static IndonesianQtTexts translator;
    // Qt asks the most recently installed translator first, so a translator installed after this
    // one can override these texts.
    QCoreApplication::installTranslator(&translator);
}

} // namespace kalawa
