/*
 * Builds the shop settings tab: SMS formats, the shop name, printer and receipt text, reply
 * patterns and chip balances, each bound to a field of ShopSettings or a row of ReplyPattern. The
 * tab is built before the login and filled by loadSettings, which reads the settings, patterns and
 * balances together in one background run. Saving and pattern storing share one background
 * connection, and loading uses another; while either is busy, both save buttons are disabled.
 * Balance reads run on a third connection, so they never disable the saves. The modem group and
 * its loader come from outside through setModemGroup, and the group is placed above the balance
 * group.
 */
#include "settingtab.h"

#include "db/backgroundconnection.h"
#include "ledger/replyoutcome.h"
#include "master/paymentmethodswindow.h"
#include "modem/chipbalance.h"
#include "shop/shopsettings.h"
#include "widgets/inputfilters.h"
#include "widgets/listgrid.h"
#include "widgets/messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kalawa {

namespace {

// Names the edit so it can be found by object name, and adds it as a labelled row; the edit gets
// its parent once the form is set on a widget.
QLineEdit *field(QFormLayout *form, const char *name, const QString &label)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(QLatin1String(name));
    form->addRow(label, edit);
    return edit;
}

QPlainTextEdit *memo(QFormLayout *form, const char *name, const QString &label)
{
    auto *edit = new QPlainTextEdit;
    edit->setObjectName(QLatin1String(name));
    // Caps each receipt memo at 90 pixels, so the stretch in the middle column goes to the pattern
    // group below the printer group.
    edit->setMaximumHeight(90);
    form->addRow(label, edit);
    return edit;
}

QGroupBox *group(const QString &title, QLayout *layout)
{
    auto *box = new QGroupBox(title);
    box->setLayout(layout);
    return box;
}

QPushButton *button(const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption);
    b->setObjectName(QLatin1String(name));
    return b;
}

// Fills columns 0 to 2 with order, pattern and outcome, which matches the grid's three columns;
// each call replaces any items already in that row.
void setPatternRow(QTableWidget *grid, int row, const ReplyPattern &pattern)
{
    const QStringList cells{pattern.order, pattern.pattern, pattern.outcome};
    for (int column = 0; column < cells.size(); ++column)
        grid->setItem(row, column, new QTableWidgetItem(cells.at(column)));
}

// "Hasil" is chosen, not typed: SUKSES or GAGAL.
class OutcomeDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Offers only the two outcome constants, so an edit in this column cannot produce any other
    // text.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *box = new QComboBox(parent);
        box->addItems({kSukses, kGagal});
        return box;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *box = static_cast<QComboBox *>(editor);
        // The cell is trimmed and uppercased before matching, so " gagal " selects GAGAL; text
        // that matches neither gives -1 from findText, which is clamped to 0 and selects kSukses.
        box->setCurrentIndex(std::max(0, box->findText(index.data().toString().trimmed().toUpper())));
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // Writes the chosen entry back as the cell's text, which storePatterns then uppercases
        // again.
        model->setData(index, static_cast<QComboBox *>(editor)->currentText());
    }
};

// Receipt headers and footers are stored with CR LF line ends.
QString storedLines(const QPlainTextEdit *memo)
{
    // For example, "Toko A\nJl. B" is stored as "Toko A\r\nJl. B".
    return memo->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

QString shownLines(QString stored)
{
    // Takes the string by value, so the replace works on a copy; a lone "\r" without "\n" is left
    // as it is.
    return stored.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

// What the tab shows after the login.
struct StoredSettings
{
    // Settings, patterns and balances are read in one run, so all three parts of the tab are
    // filled in the same answer.
    ShopSettings settings;
    QList<ReplyPattern> patterns;
    ResultSet balances;
};

} // namespace

// The grid starts with 0 rows and 3 columns. Loading, saving and balance reads get separate
// connections, so each reports its own busy state.
SettingTab::SettingTab(Connection &connection, QWidget *parent)
    : QWidget(parent)
    , m_connection(connection)
    , m_patterns(new QTableWidget(0, 3))
    , m_balances(new ListGrid)
    , m_save(new QPushButton(QStringLiteral("Simpan")))
    , m_savePatterns(button("bsimpanpola", QStringLiteral("Simpan Pola")))
    , m_modemPlace(new QVBoxLayout)
    , m_loading(std::make_unique<BackgroundConnection>(connection))
    , m_saving(std::make_unique<BackgroundConnection>(connection))
    , m_balanceReads(std::make_unique<BackgroundConnection>(connection))
{
    // Each field's object name is passed with it, and it differs from the ShopSettings member the
    // field maps to.
    auto *mkios = new QFormLayout;
    m_formatorder = field(mkios, "esethargajual", QStringLiteral("Order MKIOS"));
    m_formatcreaters = field(mkios, "esethargabeli", QStringLiteral("Buat RS Baru"));
    m_formatdep = field(mkios, "etransfer", QStringLiteral("Transfer Deposit"));
    m_namasd = field(mkios, "emodal", QStringLiteral("Nama SD Default"));
    m_smscenter = field(mkios, "esmscenter", QStringLiteral("SMS Center"));
    m_pin = field(mkios, "epin", QStringLiteral("Pin Transaksi"));

    auto *server = new QFormLayout;
    m_formatdepagen = field(server, "edepagen", QStringLiteral("Transfer Deposit"));
    m_smscenteragen = field(server, "ecenteragen", QStringLiteral("SMS Center"));
    m_pinagen = field(server, "epinagen", QStringLiteral("Pin Transaksi"));
    // Transaction PINs are not left readable on the screen.
    for (QLineEdit *pin : {m_pin, m_pinagen})
        pin->setEchoMode(QLineEdit::PasswordEchoOnEdit);

    auto *shop = new QFormLayout;
    m_namatoko = field(shop, "etoko", QStringLiteral("Nama Toko"));

    auto *printer = new QFormLayout;
    m_ukuranfont = field(printer, "eukuranfont", QStringLiteral("Ukuran Font "));
    m_jumlahprint = field(printer, "ejumprint", QStringLiteral("Jumlah Print Nota"));
    m_jumbaris = field(printer, "ejumbaris", QStringLiteral("Jumlah Baris"));
    // The LX checkbox takes a full-width row without a label.
    m_islx = new QCheckBox(QStringLiteral("Printer LX"));
    m_islx->setObjectName(QStringLiteral("ceklx"));
    printer->addRow(m_islx);
    m_header = memo(printer, "mheader", QStringLiteral("Header Nota"));
    m_footer = memo(printer, "mfooter", QStringLiteral("Footer Nota"));
    // The second argument differs per field: "-" for the font size, "," for the two counts, and
    // nothing for the interval below.
    allowDigits(m_ukuranfont, QStringLiteral("-"));
    allowDigits(m_jumlahprint, QStringLiteral(","));
    allowDigits(m_jumbaris, QStringLiteral(","));

    // Shown as it always was; its state is not kept.
    auto *unitPrice = new QCheckBox(QStringLiteral("Tampilkan Hargasatuan"));
    unitPrice->setObjectName(QStringLiteral("cekhargasatuan"));

    m_save->setObjectName(QStringLiteral("JvXPButton4"));
    auto *paymentMethods = new QPushButton(QStringLiteral("Cara Bayar"));
    paymentMethods->setObjectName(QStringLiteral("bcarabayar"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_save);
    buttons->addWidget(paymentMethods);
    buttons->addStretch();

    auto *left = new QVBoxLayout;
    left->addWidget(group(QStringLiteral("Format SMS ke Rantau Mkios"), mkios));
    left->addWidget(group(QStringLiteral("Format SMS ke Server Pulsa"), server));
    left->addLayout(shop);
    left->addWidget(unitPrice);
    left->addLayout(buttons);
    left->addStretch();
    m_patterns->setObjectName(QStringLiteral("gridpolabalasan"));
    // Column 1, the pattern, takes the spare width; column 2 is edited only through
    // OutcomeDelegate.
    m_patterns->setHorizontalHeaderLabels({QStringLiteral("Urutan"), QStringLiteral("Pola"), QStringLiteral("Hasil")});
    m_patterns->verticalHeader()->hide();
    m_patterns->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_patterns->setItemDelegateForColumn(2, new OutcomeDelegate(m_patterns));
    // Whole-row selection matches removePatternRow, which removes the current row.
    m_patterns->setSelectionBehavior(QAbstractItemView::SelectRows);
    auto *addPattern = button("btambahpola", QStringLiteral("Tambah"));
    auto *removePattern = button("bhapuspola", QStringLiteral("Hapus"));
    auto *patternButtons = new QHBoxLayout;
    patternButtons->addWidget(addPattern);
    patternButtons->addWidget(removePattern);
    patternButtons->addStretch();
    patternButtons->addWidget(m_savePatterns);
    auto *patterns = new QVBoxLayout;
    patterns->addWidget(m_patterns);
    patterns->addLayout(patternButtons);
    auto *patternGroup = group(QStringLiteral("Pola Balasan"), patterns);
    patternGroup->setObjectName(QStringLiteral("gpolabalasan"));

    auto *middle = new QVBoxLayout;
    middle->addWidget(group(QStringLiteral("Printer"), printer));
    // Stretch factor 1 gives the pattern group the height left under the printer group.
    middle->addWidget(patternGroup, 1);
    auto *balance = new QFormLayout;
    m_kodesaldo = field(balance, "ekodesaldo", QStringLiteral("Kode Cek Saldo"));
    m_kodesaldo->setPlaceholderText(QStringLiteral("*776# atau kata kunci SMS"));
    m_intervalsaldo = field(balance, "eintervalsaldo", QStringLiteral("Interval Cek Saldo (menit)"));
    m_batassaldo = field(balance, "ebatassaldo", QStringLiteral("Batas Saldo"));
    allowDigits(m_intervalsaldo, QString());
    allowAmount(m_batassaldo);
    m_balances->setObjectName(QStringLiteral("gridsaldochip"));
    auto *refreshBalances = button("brefreshsaldo", QStringLiteral("Refresh"));
    balance->addRow(m_balances);
    balance->addRow(refreshBalances);
    auto *balanceGroup = group(QStringLiteral("Saldo Chip"), balance);
    balanceGroup->setObjectName(QStringLiteral("gsaldochip"));
    // The balance group and a stretch fill the right column; setModemGroup later inserts the modem
    // group at index 0, above them.
    m_modemPlace->addWidget(balanceGroup, 1);
    m_modemPlace->addStretch();
    // The three columns get equal stretch.
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(middle, 1);
    layout->addLayout(m_modemPlace, 1);

    connect(m_save, &QPushButton::clicked, this, &SettingTab::saveSettings);
    connect(paymentMethods, &QPushButton::clicked, this, &SettingTab::openPaymentMethods);
    connect(addPattern, &QPushButton::clicked, this, &SettingTab::addPatternRow);
    connect(removePattern, &QPushButton::clicked, this, &SettingTab::removePatternRow);
    connect(m_savePatterns, &QPushButton::clicked, this, &SettingTab::storePatterns);
    connect(refreshBalances, &QPushButton::clicked, this, &SettingTab::refreshChipBalances);
    // A save before the load has answered would store the empty fields.
    for (const BackgroundConnection *work : {m_loading.get(), m_saving.get()})
        connect(work, &BackgroundConnection::busyChanged, this, &SettingTab::enableSaves);
}

SettingTab::~SettingTab()
{
    // A run that ends as its object goes no longer reaches the buttons.
    m_loading->disconnect(this);
    m_saving->disconnect(this);
}

// Each call inserts another widget at the top of the right column. Only the latest loader is kept,
// and loadSettings calls it on each load.
void SettingTab::setModemGroup(QWidget *group, std::function<void()> load)
{
    m_modemPlace->insertWidget(0, group);
    m_loadModemGroup = std::move(load);
}

void SettingTab::loadSettings()
{
    // The tab is built before the login; the columns can be asked only now.
    const QList<std::pair<QLineEdit *, const char *>> texts{{m_formatorder, "formatorder"},
        {m_formatcreaters, "formatcreaters"}, {m_formatdep, "formatdep"}, {m_namasd, "namasd"},
        {m_smscenter, "smscenter"}, {m_pin, "pin"}, {m_formatdepagen, "formatdepagen"},
        {m_smscenteragen, "smscenteragen"}, {m_pinagen, "pinagen"}, {m_namatoko, "namatoko"},
        {m_kodesaldo, "kodesaldo"}};
    // All eleven single-line text fields are tied to their column of the setting table; the
    // printer counts, interval and threshold are not in this list.
    for (const auto &[edit, column] : texts)
        limitToColumn(edit, m_connection, QStringLiteral("setting"), QLatin1String(column));
    m_loading->run<StoredSettings>(
        [](Connection &connection) {
            // The balances need the threshold from the settings just read, so they are read after
            // the settings in the same run.
            StoredSettings stored{loadShopSettings(connection), loadReplyPatterns(connection), {}};
            stored.balances = latestChipBalances(connection, stored.settings.balanceThreshold());
            return stored;
        },
        [this](const StoredSettings &stored) {
            // The fields, patterns and balance list are filled from one answer; on failure they
            // keep what they showed and a database error is shown.
            setSettings(stored.settings);
            showPatterns(stored.patterns);
            m_balances->setResult(stored.balances);
        },
        [this](const std::exception_ptr &error) { showFailure(error); });
    // The modem group's loader is called after the settings run has been started, not after its
    // answer.
    if (m_loadModemGroup)
        m_loadModemGroup();
}

bool SettingTab::isWorking() const
{
    // Unlike enableSaves, this also counts a balance read in progress.
    return m_loading->isBusy() || m_saving->isBusy() || m_balanceReads->isBusy();
}

void SettingTab::enableSaves()
{
    // Settings and patterns are saved on the same connection, so storing patterns also disables
    // the settings save until it answers.
    const bool free = !m_loading->isBusy() && !m_saving->isBusy();
    m_save->setEnabled(free);
    m_savePatterns->setEnabled(free);
}

void SettingTab::showFailure(const std::exception_ptr &error)
{
    Messages::databaseError(this, error);
}

// Header and footer are converted to CR LF; the printer counts, interval and threshold stay text
// as typed.
ShopSettings SettingTab::settings() const
{
    ShopSettings s;
    s.formatorder = m_formatorder->text();
    s.formatcreaters = m_formatcreaters->text();
    s.formatdep = m_formatdep->text();
    s.namasd = m_namasd->text();
    s.smscenter = m_smscenter->text();
    s.pin = m_pin->text();
    s.formatdepagen = m_formatdepagen->text();
    s.smscenteragen = m_smscenteragen->text();
    s.pinagen = m_pinagen->text();
    s.namatoko = m_namatoko->text();
    s.headernota = storedLines(m_header);
    s.footernota = storedLines(m_footer);
    s.ukuranfont = m_ukuranfont->text();
    s.jumlahprint = m_jumlahprint->text();
    s.jumbaris = m_jumbaris->text();
    s.islx = m_islx->isChecked();
    s.kodesaldo = m_kodesaldo->text();
    s.intervalsaldo = m_intervalsaldo->text();
    s.batassaldo = m_batassaldo->text();
    return s;
}

void SettingTab::setSettings(const ShopSettings &s)
{
    m_formatorder->setText(s.formatorder);
    m_formatcreaters->setText(s.formatcreaters);
    m_formatdep->setText(s.formatdep);
    m_namasd->setText(s.namasd);
    m_smscenter->setText(s.smscenter);
    m_pin->setText(s.pin);
    m_formatdepagen->setText(s.formatdepagen);
    m_smscenteragen->setText(s.smscenteragen);
    m_pinagen->setText(s.pinagen);
    m_namatoko->setText(s.namatoko);
    m_header->setPlainText(shownLines(s.headernota));
    m_footer->setPlainText(shownLines(s.footernota));
    m_ukuranfont->setText(s.ukuranfont);
    m_jumlahprint->setText(s.jumlahprint);
    m_jumbaris->setText(s.jumbaris);
    m_islx->setChecked(s.islx);
    m_kodesaldo->setText(s.kodesaldo);
    m_intervalsaldo->setText(s.intervalsaldo);
    m_batassaldo->setText(s.batassaldo);
}

// The trimmed balance code is checked first; any refusal text is shown and nothing is stored.
void SettingTab::saveSettings()
{
    const ShopSettings s = settings();
    if (const QString refusal = balanceCodeRefusal(s.kodesaldo.trimmed()); !refusal.isEmpty()) {
        Messages::error(this, refusal);
        return;
    }
    // The settings are captured by value, so edits made while the save runs do not change what is
    // stored.
    m_saving->run<bool>(
        [s](Connection &connection) {
            saveShopSettings(connection, s);
            return true;
        },
        [this](bool) {
            // The refresh that follows reads the threshold back from the database, and it is now
            // the saved value.
            Messages::information(this, QStringLiteral("Data Tersimpan"));
            // The warnings follow the threshold just saved.
            refreshChipBalances();
        },
        [this](const std::exception_ptr &error) { showFailure(error); });
}

// Failures are dropped here, while refreshChipBalances shows them.
void SettingTab::showChipBalances()
{
    // The list keeps what it showed; the status bar has the new balance.
    readChipBalances([](const std::exception_ptr &) {});
}

void SettingTab::refreshChipBalances()
{
    readChipBalances([this](const std::exception_ptr &error) { showFailure(error); });
}

// The threshold is read from the stored settings, not from the screen, so a threshold typed but
// not saved does not affect the list.
void SettingTab::readChipBalances(std::function<void(std::exception_ptr)> failed)
{
    m_balanceReads->run<ResultSet>(
        [](Connection &connection) {
            // Runs on the balance connection, which enableSaves does not watch, so the save
            // buttons stay enabled during a read.
            return latestChipBalances(connection, loadShopSettings(connection).balanceThreshold());
        },
        [this](const ResultSet &balances) { m_balances->setResult(balances); }, std::move(failed));
}

void SettingTab::openPaymentMethods()
{
    // A new window opens on each click, parented to the top-level window and shown without
    // blocking; its edit signal is passed on as this tab's own signal.
    auto *methods = new PaymentMethodsWindow(m_connection, window());
    connect(methods, &PaymentMethodsWindow::paymentMethodsEdited, this, &SettingTab::paymentMethodsEdited);
    methods->show();
}

void SettingTab::showPatterns(const QList<ReplyPattern> &patterns)
{
    // Setting the row count first drops rows beyond the new list; every remaining row is then
    // overwritten.
    m_patterns->setRowCount(int(patterns.size()));
    for (int row = 0; row < patterns.size(); ++row)
        setPatternRow(m_patterns, row, patterns.at(row));
}

void SettingTab::addPatternRow()
{
    // A new pattern is tried last; the shop moves it by its number.
    int last = 0;
    // For orders 1, 3 and 2 the highest is 3, so the new row gets 4; an empty grid gives 1, and a
    // cell that is not a number counts as 0.
    for (int row = 0; row < m_patterns->rowCount(); ++row) {
        if (const QTableWidgetItem *item = m_patterns->item(row, 0))
            last = std::max(last, item->text().toInt());
    }
    const int row = m_patterns->rowCount();
    m_patterns->insertRow(row);
    // The new row starts with an empty pattern and the outcome GAGAL, and its pattern cell opens
    // for typing.
    setPatternRow(m_patterns, row, {QString::number(last + 1), QString(), kGagal});
    m_patterns->setCurrentCell(row, 1);
    m_patterns->editItem(m_patterns->item(row, 1));
}

void SettingTab::removePatternRow()
{
    // Removes the row from the grid only; the database changes at the next storePatterns.
    if (m_patterns->currentRow() >= 0)
        m_patterns->removeRow(m_patterns->currentRow());
}

void SettingTab::storePatterns()
{
    // A missing item reads as an empty string.
    const auto cell = [this](int row, int column) {
        const QTableWidgetItem *item = m_patterns->item(row, column);
        return item ? item->text() : QString();
    };
    QList<ReplyPattern> patterns;
    // An outcome reads the same in any case: "sukses" is SUKSES.
    for (int row = 0; row < m_patterns->rowCount(); ++row)
        patterns.append({cell(row, 0), cell(row, 1), cell(row, 2).trimmed().toUpper()});
    // Classifying every stored reply again takes minutes on a large database.
    using Stored = std::pair<QString, QList<ReplyPattern>>;
    m_saving->run<Stored>(
        [patterns](Connection &connection) {
            // A non-empty refusal means nothing was stored, so the patterns are reloaded only on
            // success.
            const QString refusal = saveReplyPatterns(connection, patterns);
            return Stored{refusal, refusal.isEmpty() ? loadReplyPatterns(connection) : QList<ReplyPattern>()};
        },
        [this](const Stored &stored) {
            // After a refusal the grid keeps the rows as typed, and the refusal is shown as an
            // information message.
            if (!stored.first.isEmpty()) {
                Messages::information(this, stored.first);
                return;
            }
            // On success the grid shows the patterns as read back from the database, not as typed.
            showPatterns(stored.second);
            Messages::information(this, QStringLiteral("Data Tersimpan"));
        },
        [this](const std::exception_ptr &error) { showFailure(error); });
}

} // namespace kalawa
