/*
 * Shows the window in which a sales order is taken, changed or reprinted, and drives its saving
 * and printing. Each show calls loadForm, which clears the grid and reads the clock, the
 * self-service right, the catalogue and the choice lists in the background. showForm then lists
 * one row per product at quantity 0. Editing a quantity or a price recalculates that row's Sub
 * Total and the totals, and outlet and canvaser names are looked up as their boxes change. Save
 * collects a SalesOrder, runs saveSalesOrder off the GUI thread, then goes through showSaved,
 * printReceipt and readyForNext.
 */
#include "saleswindow.h"

#include "accounts/access.h"
#include "base/helpers.h"
#include "base/session.h"
#include "db/connection.h"
#include "db/dberror.h"
#include "master/filterlists.h"
#include "master/outlets.h"
#include "master/partners.h"
#include "orders/receiptdata.h"
#include "orders/receiptservice.h"
#include "widgets/inputfilters.h"
#include "widgets/messages.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStringListModel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kalawa {

namespace {

// Grid columns in display order. ColumnCount is the number of columns and the bound of the loop in
// addRow.
enum Column { ColNo, ColCode, ColName, ColQty, ColPrice, ColSubtotal, ColumnCount };

// An editable box whose typed text is never added to its items. upperCase forces capitals in its
// line edit.
QComboBox *comboBox(const QString &name, bool upperCase)
{
    auto *box = new QComboBox;
    box->setObjectName(name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    if (upperCase)
        forceUpperCase(box->lineEdit());
    return box;
}

// Wraps a layout in a widget painted with a fixed red window colour; the top and bottom field
// areas use it.
QWidget *panel(QLayout *layout)
{
    auto *widget = new QWidget;
    widget->setLayout(layout);
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, QColor(255, 100, 100));
    widget->setPalette(palette);
    return widget;
}

// A cell may have no item; it then reads as empty text.
QString textIn(const QTableWidgetItem *item)
{
    return item ? item->text() : QString();
}

// A save's answer, and the self-service right read afresh with it.
struct SaveAnswer
{
    SalesSave saved;
    bool selfService = false;
};

// The receipt of a stored order, or what reading it failed with.
struct ReceiptRead
{
    Receipt receipt;
    // Carries a DbError thrown on the background connection back to the callback on the window.
    std::exception_ptr failure;
};

} // namespace

// What the window reads to take an order: the clock and the self-service
// right, the product catalogue and the lists to choose from.
struct SalesOrderWindow::OrderForm
{
    TerminalState terminal;
    ResultSet catalogue;
    QStringList paymentMethods;
    QStringList canvasers;
};

// A big total that keeps the width the window gives it: a longer number is
// drawn smaller instead of widening the window past the screen.
class BigTotal : public QLabel
{
public:
    explicit BigTotal(const QString &name)
        : QLabel(QStringLiteral("0"))
    {
        setObjectName(name);
        // m_font holds the doubled bold font as the largest size. fit starts from it each time, so
        // a shorter total gets the full size back.
        m_font = font();
        m_font.setPointSize(m_font.pointSize() * 2);
        m_font.setBold(true);
        setFont(m_font);
        setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }

    void setTotal(const QString &total)
    {
        setText(total);
        fit();
    }

    // Room for a usual total; the width never follows the text.
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(m_font);
        // The hint is the width of a nine-digit total with its separators in the full font,
        // whatever text is shown.
        return {metrics.horizontalAdvance(QStringLiteral("999.999.999")), metrics.height()};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        fit();
    }

private:
    void fit()
    {
        QFont font = m_font;
        // Shrinks by a tenth per step until the text fits the contents width or the size is 4
        // points or less. For example, from 20 points it goes to 18, then 16.2, then 14.58, and so
        // on.
        while (font.pointSizeF() > 4 && QFontMetrics(font).horizontalAdvance(text()) > contentsRect().width())
            font.setPointSizeF(font.pointSizeF() * 0.9);
        setFont(font);
    }

    QFont m_font;
};

SalesOrderWindow::SalesOrderWindow(Connection &connection, const Session &session, QWidget *parent)
    : EntryWindow(parent)
    , m_connection(connection)
    , m_session(session)
    , m_date(dateField(QStringLiteral("dtpickjual")))
    , m_time(field(QStringLiteral("ewaktujual")))
    , m_nota(field(QStringLiteral("enota")))
    , m_quantityTotal(new BigTotal(QStringLiteral("sjumj")))
    , m_total(new BigTotal(QStringLiteral("stotalj")))
    , m_outlet(comboBox(QStringLiteral("crs"), false))
    , m_outletMatches(new QStringListModel(this))
    , m_outletName(new QLabel(QStringLiteral("-")))
    , m_lastDigitsLabel(new QLabel(QStringLiteral("4 Digit Akhir RS")))
    , m_lastDigits(field(QStringLiteral("e4digitrs")))
    , m_canvaser(comboBox(QStringLiteral("ccanvas"), true))
    , m_canvaserName(new QLabel(QStringLiteral("-")))
    , m_grid(new QTableWidget(0, ColumnCount))
    , m_paymentMethod(comboBox(QStringLiteral("ccarabayar"), true))
    , m_total2(new BigTotal(QStringLiteral("stotalj2")))
    , m_note(new QPlainTextEdit)
    , m_save(button(QStringLiteral("JvXPButton4"), QStringLiteral("&Simpan Order && Cetak")))
    , m_close(button(QStringLiteral("JvXPButton7"), QStringLiteral("&Tutup")))
{
    setObjectName(QStringLiteral("Tfrtambahjual"));
    setWindowTitle(QStringLiteral("Tambah Penjualan"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_nota->setText(kAutoNota);
    m_outletName->setObjectName(QStringLiteral("lnama"));
    m_canvaserName->setObjectName(QStringLiteral("lcanv"));
    m_note->setObjectName(QStringLiteral("mcatatanj"));
    m_note->setMaximumHeight(60);
    limitToColumn(m_nota, connection, QStringLiteral("penjualan"), QStringLiteral("nota"));
    m_save->setDefault(true);
    // The box offers the numbers that match what is typed, asked as it is typed.
    auto *completer = new QCompleter(m_outletMatches, this);
    // The model already holds the server's matches for the typed text, so the popup shows them
    // unfiltered.
    completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_outlet->setCompleter(completer);

    m_grid->setObjectName(QStringLiteral("NextGrid1"));
    m_grid->setHorizontalHeaderLabels(
        {QStringLiteral("No."), QStringLiteral("Kode Produk"), QStringLiteral("Nama Produk"), QStringLiteral("Qty"),
            QStringLiteral("Harga Satuan"), QStringLiteral("Sub Total")});
    m_grid->horizontalHeader()->setSectionResizeMode(ColName, QHeaderView::Stretch);
    m_grid->verticalHeader()->hide();
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The filter catches Delete on the grid and removes the current row (see eventFilter).
    m_grid->installEventFilter(this);
    // The same removal is offered from the grid's context menu.
    auto *removeRow = new QAction(QStringLiteral("Hapus Baris ini"), m_grid);
    removeRow->setObjectName(QStringLiteral("Hapus1"));
    m_grid->addAction(removeRow);

    auto *top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("Tanggal")), 0, 0);
    top->addWidget(m_date, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("Waktu")), 0, 2);
    top->addWidget(m_time, 0, 3);
    top->addWidget(new QLabel(QStringLiteral("Nota")), 0, 4);
    top->addWidget(m_nota, 0, 5);
    top->addWidget(new QLabel(QStringLiteral("Qty")), 0, 6);
    top->addWidget(m_quantityTotal, 0, 7);
    top->addWidget(new QLabel(QStringLiteral("MSISDN RS")), 1, 0);
    top->addWidget(m_outlet, 1, 1);
    top->addWidget(m_outletName, 1, 2, 1, 2);
    top->addWidget(m_lastDigitsLabel, 1, 4);
    top->addWidget(m_lastDigits, 1, 5);
    top->addWidget(new QLabel(QStringLiteral("Total")), 1, 6);
    top->addWidget(m_total, 1, 7);
    top->addWidget(new QLabel(QStringLiteral("CANVASER")), 2, 0);
    top->addWidget(m_canvaser, 2, 1);
    top->addWidget(m_canvaserName, 2, 2, 1, 2);
    top->setColumnStretch(7, 1);
    // A large total widens the window rather than squeezing these fields ("UTO" for "AUTO").
    for (QLineEdit *keep : {m_time, m_nota, m_lastDigits})
        keep->setMinimumWidth(keep->sizeHint().width());

    auto *bottom = new QGridLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Cara Bayar")), 0, 0);
    bottom->addWidget(m_paymentMethod, 0, 1);
    bottom->addWidget(new QLabel(QStringLiteral("Total Harga")), 0, 2);
    bottom->addWidget(m_total2, 0, 3);
    bottom->addWidget(new QLabel(QStringLiteral("Catatan")), 1, 0);
    bottom->addWidget(m_note, 1, 1, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_close);
    bottom->addLayout(buttons, 2, 0, 1, 4);
    bottom->setColumnStretch(3, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(panel(top));
    layout->addWidget(m_grid, 1);
    layout->addWidget(panel(bottom));
    resize(800, 600);

    // Every change to the nota text, setNota included, asks loadOrderOfNota to load that order.
    connect(m_nota, &QLineEdit::textChanged, this, &SalesOrderWindow::loadOrderOfNota);
    // Each change of the outlet or payment-method text reruns the outlet name lookup.
    connect(m_outlet, &QComboBox::editTextChanged, this, &SalesOrderWindow::showOutletName);
    // Only typing asks the server for matching numbers; text set by code does not.
    connect(m_outlet->lineEdit(), &QLineEdit::textEdited, this, &SalesOrderWindow::offerOutlets);
    connect(m_paymentMethod, &QComboBox::editTextChanged, this, &SalesOrderWindow::showOutletName);
    connect(m_lastDigits, &QLineEdit::textChanged, this, &SalesOrderWindow::findOutletByLastDigits);
    connect(m_canvaser, &QComboBox::editTextChanged, this, &SalesOrderWindow::showCanvaserName);
    // Editing a cell recalculates its row. addRow, recalculateLine and removeCurrentLine block the
    // grid's signals, so their own writes do not trigger this.
    connect(m_grid, &QTableWidget::cellChanged, this, &SalesOrderWindow::recalculateLine);
    connect(removeRow, &QAction::triggered, this, &SalesOrderWindow::removeCurrentLine);
    connect(m_save, &QPushButton::clicked, this, [this] { runAfterLookups([this] { run([this] { saveOrder(); }); }); });
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
}

void SalesOrderWindow::setChangeMode(bool on)
{
    // Change mode also keeps refreshOnActivation from overwriting a loaded date and time, and
    // tells the save to replace the stored order. It must be on before setNota.
    m_changeMode = on;
    setWindowTitle(on ? QStringLiteral("Ubah Penjualan") : QStringLiteral("Tambah Penjualan"));
}

void SalesOrderWindow::setPrintOnly(bool on)
{
    // showEvent resets this flag to false, so it holds only when set after the window is shown.
    m_printOnly = on;
    if (on)
        setWindowTitle(QStringLiteral("Cetak Nota Penjualan"));
}

void SalesOrderWindow::setNota(const QString &nota)
{
    m_nota->setText(nota);
}

void SalesOrderWindow::showAsTerminal()
{
    // A frameless window kept on top, with no close button, for a customer's terminal.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    m_close->hide();
    showMaximized();
}

void SalesOrderWindow::showEvent(QShowEvent *event)
{
    EntryWindow::showEvent(event);
    // Every show starts from an empty form and reads the catalogue anew.
    m_printOnly = false;
    loadForm();
}

void SalesOrderWindow::changeEvent(QEvent *event)
{
    EntryWindow::changeEvent(event);
    // Each time the window becomes active, the clock and the self-service right are read again.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        refreshOnActivation();
}

void SalesOrderWindow::closeEvent(QCloseEvent *event)
{
    EntryWindow::closeEvent(event);
    // A close the base class refused leaves the program running.
    if (!event->isAccepted())
        return;
    bool selfService = m_selfService;
    // selfService starts from the last known right and is overwritten by the fresh read inside
    // run.
    run([&] { selfService = hasRight(m_connection, m_session.user, kSelfServiceRight); });
    // A customer's terminal has nothing behind this window.
    if (selfService)
        QCoreApplication::quit();
}

void SalesOrderWindow::keyPressEvent(QKeyEvent *event)
{
    // Closing a customer's terminal ends the program: a key must not do that.
    if (m_selfService && event->key() == Qt::Key_Escape)
        return;
    EntryWindow::keyPressEvent(event);
}

bool SalesOrderWindow::eventFilter(QObject *watched, QEvent *event)
{
    // A cell being edited has the keys itself; the grid sees Delete only outside editing.
    if (watched == m_grid && event->type() == QEvent::KeyRelease
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        removeCurrentLine();
        return true;
    }
    return EntryWindow::eventFilter(watched, event);
}

void SalesOrderWindow::loadForm()
{
    // What the last order left goes at once; the window fills when the server answers.
    m_grid->setRowCount(0);
    updateTotals();
    m_outlet->setEditText(QString());
    m_canvaser->setEditText(QString());
    // The form is read off the GUI thread and handed to showForm when the answer arrives.
    lookup<OrderForm>(
        m_grid, m_connection,
        [user = m_session.user](Connection &connection) {
            return OrderForm{readTerminalState(connection, user), salesCatalogue(connection),
                paymentMethodNames(connection), partnerIds(connection, PartnerKind::Canvaser)};
        },
        [this](const OrderForm &form) { showForm(form); });
}

void SalesOrderWindow::showForm(const OrderForm &form)
{
    // Activation sets them again; a window never activated still saves a valid time.
    showTime(form.terminal.serverTime, m_date, m_time);
    showSelfService(form.terminal.selfService);
    const ResultSet &catalogue = form.catalogue;
    for (int row = 0; row < catalogue.rowCount(); ++row) {
        // Each catalogue row becomes a line with quantity 0 and Sub Total 0; the price is
        // formatted through displayText.
        addRow({catalogue.value(row, 0).toString(), catalogue.value(row, 1).toString(), QStringLiteral("0"),
            displayText(catalogue.value(row, 2)), QStringLiteral("0")});
    }
    updateTotals();
    // Payment methods are replaced outright, while the canvaser list goes through refill.
    m_paymentMethod->clear();
    m_paymentMethod->addItems(form.paymentMethods);
    refill(m_canvaser, form.canvasers);
}

void SalesOrderWindow::showSelfService(bool selfService)
{
    m_selfService = selfService;
    // A customer finds no outlet by a few digits: that would show another shop's number and name.
    m_lastDigitsLabel->setHidden(m_selfService);
    m_lastDigits->setHidden(m_selfService);
    if (!m_selfService)
        return;
    // Nor sets the date, the nota or a price.
    for (QWidget *w : std::initializer_list<QWidget *>{m_date, m_time, m_nota})
        w->setEnabled(false);
    // Prices of rows already in the grid are locked here. addRow makes the price cell of later
    // rows read-only while m_selfService is set.
    lockPrices();
}

void SalesOrderWindow::refreshOnActivation()
{
    // Read in the background: switching windows while the server is away must not freeze this one.
    lookup<TerminalState>(
        this, m_connection,
        [user = m_session.user](Connection &connection) { return readTerminalState(connection, user); },
        [this](const TerminalState &state) {
            // A loaded order keeps its own date and time; only the user changes them.
            if (!m_changeMode)
                showTime(state.serverTime, m_date, m_time);
            // The right can change between activations, so it is applied again each time.
            showSelfService(state.selfService);
        });
}

void SalesOrderWindow::addRow(const SalesLine &line)
{
    // Blocked so building the row does not call recalculateLine for each cell.
    const QSignalBlocker blocker(m_grid);
    const int row = m_grid->rowCount();
    m_grid->insertRow(row);
    const QStringList texts{QString::number(row + 1), line.product, line.name, formatNumber(line.quantity),
        formatNumber(line.price), formatNumber(line.subtotal)};
    for (int column = 0; column < ColumnCount; ++column) {
        auto *item = new QTableWidgetItem(texts.at(column));
        // Quantity is editable, and price only outside self-service. Number, code, name and Sub
        // Total stay read-only.
        const bool editable = column == ColQty || (column == ColPrice && !m_selfService);
        item->setFlags(editable ? item->flags() | Qt::ItemIsEditable : item->flags() & ~Qt::ItemIsEditable);
        if (column >= ColQty)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_grid->setItem(row, column, item);
    }
}

void SalesOrderWindow::lockPrices()
{
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        if (QTableWidgetItem *item = m_grid->item(row, ColPrice))
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    }
}

void SalesOrderWindow::recalculateLine(int row, int column)
{
    if (column != ColQty && column != ColPrice)
        return;
    // Blocked so the text written below does not call this slot again.
    const QSignalBlocker blocker(m_grid);
    // A number typed is shown as every number here ("10500" as "10.500"), and read back so.
    QTableWidgetItem *edited = m_grid->item(row, column);
    // Only a non-negative value with the allowed decimals is rewritten in display form; anything
    // else stays as typed.
    if (const std::optional<Hundredths> value = readHundredths(textIn(edited), column == ColQty ? 0 : 2);
        value && *value >= 0)
        edited->setText(formatNumber(hundredthsText(*value)));
    // A cell that does not hold a number leaves the Sub Total as it was.
    if (const std::optional<Hundredths> subtotal
        = lineSubtotal(textIn(m_grid->item(row, ColQty)), textIn(m_grid->item(row, ColPrice))))
        m_grid->item(row, ColSubtotal)->setText(formatNumber(hundredthsText(*subtotal)));
    updateTotals();
}

void SalesOrderWindow::removeCurrentLine()
{
    const int row = m_grid->currentRow();
    if (row < 0)
        return;
    // The row is removed first, then the rows after it are renumbered with signals blocked;
    // removing row 2 of 4 renumbers the old rows 3 and 4 as 2 and 3.
    m_grid->removeRow(row);
    const QSignalBlocker blocker(m_grid);
    for (int r = row; r < m_grid->rowCount(); ++r)
        m_grid->item(r, ColNo)->setText(QString::number(r + 1));
    updateTotals();
}

void SalesOrderWindow::updateTotals()
{
    // Exact sums: a cell that does not hold a number counts as 0.
    Hundredths quantity = 0;
    Hundredths total = 0;
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        // Quantities are whole numbers in the grid but are read with two decimals, like the Sub
        // Total. For example, rows holding 2 and 3 give a Qty total of 5.
        quantity += readHundredths(textIn(m_grid->item(row, ColQty)), 2).value_or(0);
        total += readHundredths(textIn(m_grid->item(row, ColSubtotal)), 2).value_or(0);
    }
    m_quantityTotal->setTotal(formatNumber(hundredthsText(quantity)));
    m_total->setTotal(formatNumber(hundredthsText(total)));
    // The bottom total repeats the text of the top one.
    m_total2->setTotal(m_total->text());
    // Columns are refitted so the new numbers show whole.
    fitColumns();
}

void SalesOrderWindow::fitColumns()
{
    // Every number whole; the product name takes the room that is left.
    for (int column : {ColNo, ColCode, ColQty, ColPrice, ColSubtotal})
        m_grid->resizeColumnToContents(column);
}

void SalesOrderWindow::loadOrderOfNota()
{
    // Outside change mode a typed nota is only the nota to save under, and nothing is loaded.
    if (!m_changeMode)
        return;
    lookup<std::optional<SalesOrder>>(
        m_nota, m_connection,
        [nota = m_nota->text()](Connection &connection) { return loadSalesOrder(connection, nota); },
        [this](const std::optional<SalesOrder> &order) { showOrder(order); });
}

void SalesOrderWindow::showOrder(const std::optional<SalesOrder> &order)
{
    // The grid is cleared first. A nota with no stored lines leaves it empty and the other fields
    // as they were.
    m_grid->setRowCount(0);
    if (order) {
        for (const SalesLine &line : order->lines)
            addRow(line);
        m_date->setDate(order->date);
        m_time->setText(order->time);
        m_paymentMethod->setEditText(order->paymentMethod);
        m_canvaser->setEditText(order->canvaser);
        m_outlet->setEditText(order->msisdn);
        m_note->setPlainText(order->note);
    }
    // The names are looked up again for the loaded outlet and canvaser.
    showOutletName();
    showCanvaserName();
    updateTotals();
    // Print-only disables the outlet, payment method, note and grid, and turns the save button
    // into CETAK.
    if (m_printOnly) {
        for (QWidget *w : std::initializer_list<QWidget *>{m_outlet, m_paymentMethod, m_note, m_grid})
            w->setEnabled(false);
        m_save->setText(QStringLiteral("CETAK"));
    }
}

void SalesOrderWindow::showOutletName()
{
    // Cleared before the lookup, so a number with no outlet leaves the name empty.
    m_outletName->clear();
    lookup<std::optional<OutletInput>>(
        m_outletName, m_connection,
        [msisdn = m_outlet->currentText()](Connection &connection) { return findOutlet(connection, msisdn); },
        [this](const std::optional<OutletInput> &outlet) {
            if (outlet)
                m_outletName->setText(outlet->name);
        });
}

void SalesOrderWindow::offerOutlets(const QString &typed)
{
    // A customer's terminal offers no outlet's number: the customer types their own.
    if (m_selfService) {
        // The match list is emptied rather than filled.
        m_outletMatches->setStringList({});
        return;
    }
    lookup<QStringList>(
        m_outletMatches, m_connection,
        [typed](Connection &connection) { return matchingOutletNumbers(connection, typed); },
        [this](const QStringList &matches) { showOutletMatches(matches); });
}

void SalesOrderWindow::showOutletMatches(const QStringList &matches)
{
    m_outletMatches->setStringList(matches);
    if (matches.isEmpty())
        return;
    // The offered numbers show whole, however narrow the box.
    QAbstractItemView *popup = m_outlet->completer()->popup();
    int widest = 0;
    for (const QString &number : matches)
        widest = std::max(widest, popup->fontMetrics().horizontalAdvance(number));
    // The popup needs room for the widest number, the scroll bar, four frame widths and a 16-pixel
    // margin.
    popup->setMinimumWidth(widest + popup->verticalScrollBar()->sizeHint().width() + 4 * popup->frameWidth() + 16);
    m_outlet->completer()->complete();
}

void SalesOrderWindow::findOutletByLastDigits()
{
    // A search starts at four characters; with fewer characters, or in self-service, nothing
    // happens.
    if (m_selfService || m_lastDigits->text().size() <= 3)
        return;
    const QString digits = m_lastDigits->text().trimmed();
    if (digits != m_lastDigits->text()) {
        // Writing the trimmed digits back is blocked, so it does not start this search again.
        const QSignalBlocker blocker(m_lastDigits);
        m_lastDigits->setText(digits);
    }
    lookup<std::optional<OutletInput>>(
        m_lastDigits, m_connection,
        [digits](Connection &connection) { return findOutletEndingWith(connection, digits); },
        [this](const std::optional<OutletInput> &outlet) {
            if (!outlet)
                return;
            // Setting the number also starts the name lookup through editTextChanged; the name
            // found here is shown at once.
            m_outlet->setEditText(outlet->msisdn);
            m_outletName->setText(outlet->name);
        });
}

void SalesOrderWindow::showCanvaserName()
{
    m_canvaserName->clear();
    lookup<QString>(
        m_canvaserName, m_connection,
        [id = m_canvaser->currentText()](
            Connection &connection) { return partnerName(connection, PartnerKind::Canvaser, id); },
        [this](const QString &name) { m_canvaserName->setText(name); });
}

SalesOrder SalesOrderWindow::collect() const
{
    SalesOrder order;
    order.date = m_date->date();
    order.time = m_time->text();
    order.nota = m_nota->text();
    order.msisdn = m_outlet->currentText();
    order.canvaser = m_canvaser->currentText();
    order.paymentMethod = m_paymentMethod->currentText();
    order.note = m_note->toPlainText();
    const auto text = [this](int row, int column) {
        const QTableWidgetItem *item = m_grid->item(row, column);
        return item ? item->text() : QString();
    };
    // Every grid row is collected, those with quantity 0 included; saveSalesOrder decides which
    // lines are stored.
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        order.lines.append(
            {text(row, ColCode), text(row, ColName), text(row, ColQty), text(row, ColPrice), text(row, ColSubtotal)});
    }
    return order;
}

void SalesOrderWindow::saveOrder()
{
    const SalesOrder order = collect();
    // Print-only takes precedence over change mode, and change mode over new.
    const SalesMode mode = m_printOnly ? SalesMode::PrintOnly : m_changeMode ? SalesMode::Change : SalesMode::New;
    // The save may wait for the server (another save of the day, a reconnect):
    // the window keeps answering meanwhile.
    runInBackground<SaveAnswer>(
        m_connection,
        [order, mode, user = m_session.user](Connection &connection) {
            // Read before the save: failing, it leaves nothing stored that the
            // next press would store a second time.
            const bool selfService = mode != SalesMode::PrintOnly && hasRight(connection, user, kSelfServiceRight);
            return SaveAnswer{saveSalesOrder(connection, order, mode, user), selfService};
        },
        [this, mode](const SaveAnswer &answer) { showSaved(mode, answer.saved, answer.selfService); });
}

void SalesOrderWindow::showSaved(SalesMode mode, const SalesSave &saved, bool selfService)
{
    // An empty grid is ignored without a message.
    if (saved.result == SalesSave::NoLines)
        return;
    // Any other refusal shows the message saveSalesOrder built.
    if (saved.result != SalesSave::Saved) {
        Messages::information(this, saved.message);
        return;
    }
    // Print-only skips both the signal and the question, and prints directly.
    bool print = true;
    if (!m_printOnly) {
        // The list tab reruns its search on this signal.
        emit orderSaved();
        if (selfService) {
            // The customer names the order at the cashier by its nota.
            Messages::information(this,
                QStringLiteral("Order Tersimpan dengan Nota ") + saved.nota
                    + QStringLiteral(", Silahkan menuju Kasir untuk melakukan Pembayaran. Terimakasih"));
        } else {
            print = Messages::question(
                this, QStringLiteral("Data Nota ") + saved.nota + QStringLiteral(" telah tersimpan, Cetak Nota ?"));
        }
    }
    if (print)
        printReceipt(mode, saved.nota);
    else
        readyForNext(mode);
}

void SalesOrderWindow::printReceipt(SalesMode mode, const QString &nota)
{
    // The receipt is read in the background. Only DbError is caught, and it is carried to the
    // callback.
    runInBackground<ReceiptRead>(
        m_connection,
        [cashier = m_session.user, nota](Connection &connection) {
            ReceiptRead read;
            try {
                read.receipt = salesReceipt(connection, cashier, nota);
            } catch (const DbError &) {
                read.failure = std::current_exception();
            }
            return read;
        },
        [this, mode](const ReceiptRead &read) {
            // The order is stored whatever the receipt does: the window goes on
            // to the next order, else the next press would store it twice.
            if (read.failure)
                Messages::databaseError(this, read.failure);
            else
                ReceiptService(this).printSalesReceipt(read.receipt);
            readyForNext(mode);
        });
}

void SalesOrderWindow::readyForNext(SalesMode mode)
{
    // The changed order is done: a second save here would replace it with
    // whatever is typed next.
    if (mode == SalesMode::Change) {
        // After a change the window closes instead of taking another order.
        close();
        return;
    }
    markSaved();
    // Ready for the next order (at a terminal: the next customer), on the full catalogue again.
    if (mode == SalesMode::New) {
        m_note->clear();
        m_lastDigits->clear();
    }
    loadForm();
}

} // namespace kalawa
