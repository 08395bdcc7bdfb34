/*
 * A window for adding and deleting payment methods. The constructor builds a form with an
 * upper-cased name tied to the carabayar column, a settlement box that starts checked, and a grid,
 * then wires Save, Delete and Close. Each show that the program asks for clears the name and
 * reloads the grid in the background. Adding and deleting also run in the background and reload
 * the grid when they succeed. An accepted close emits paymentMethodsEdited.
 */
#include "paymentmethodswindow.h"

#include "master/paymentmethods.h"
#include "widgets/inputfilters.h"
#include "widgets/listgrid.h"
#include "widgets/messages.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kalawa {

PaymentMethodsWindow::PaymentMethodsWindow(Connection &connection, QWidget *owner)
    : EntryWindow(owner)
    , m_connection(connection)
    , m_name(new QLineEdit)
    , m_needsSettlement(new QCheckBox(QStringLiteral("Perlu pelunasan")))
    , m_grid(new ListGrid)
{
    setObjectName(QStringLiteral("Tfrcarabayar"));
    setWindowTitle(QStringLiteral("Cara Pembayaran"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(420, 360);
    m_name->setObjectName(QStringLiteral("eid"));
    forceUpperCase(m_name);
    limitToColumn(m_name, m_connection, QStringLiteral("carabayar"), QStringLiteral("carabayar"));
    m_needsSettlement->setObjectName(QStringLiteral("CheckBox1"));
    // Only the constructor sets this box, and showEvent clears just the name, so the box keeps its
    // last state from one show to the next.
    m_needsSettlement->setChecked(true);
    m_grid->setObjectName(QStringLiteral("DBGrid2"));

    auto *save = new QPushButton(QStringLiteral("Simpan "));
    save->setObjectName(QStringLiteral("JvXPButton1"));
    save->setDefault(true);
    auto *remove = new QPushButton(QStringLiteral("Hapus"));
    remove->setObjectName(QStringLiteral("bhapusjual"));
    auto *done = new QPushButton(QStringLiteral("Tutup"));
    done->setObjectName(QStringLiteral("speedbutton4"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Cara Bayar"), m_name);
    form->addRow(m_needsSettlement);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(save);
    buttons->addWidget(remove);
    buttons->addStretch();
    buttons->addWidget(done);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The stretch factor of 1 gives the grid all the extra height when the window grows.
    layout->addWidget(m_grid, 1);

    connect(save, &QPushButton::clicked, this, &PaymentMethodsWindow::addMethod);
    connect(remove, &QPushButton::clicked, this, &PaymentMethodsWindow::deleteSelectedMethod);
    // Closing through QWidget::close runs closeEvent, so this button also emits
    // paymentMethodsEdited.
    connect(done, &QPushButton::clicked, this, &QWidget::close);
}

void PaymentMethodsWindow::showEvent(QShowEvent *event)
{
    EntryWindow::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored. They leave the typed name and the grid alone; only a show() call clears and
    // refreshes them.
    if (event->spontaneous())
        return;
    m_name->clear();
    reload();
}

void PaymentMethodsWindow::closeEvent(QCloseEvent *event)
{
    // The base class may refuse the close, so the signal goes out only when the event is still
    // accepted.
    EntryWindow::closeEvent(event);
    if (event->isAccepted())
        emit paymentMethodsEdited();
}

void PaymentMethodsWindow::reload()
{
    // The query runs in the background through lookup, which is tied to the grid; the callback
    // replaces the grid's rows when the result arrives.
    lookup<ResultSet>(
        m_grid, m_connection, [](Connection &connection) { return paymentMethodList(connection); },
        [this](const ResultSet &methods) { m_grid->setResult(methods); });
}

void PaymentMethodsWindow::addMethod()
{
    // The trimmed name is written back so the field shows exactly what is sent. The name and the
    // box state are captured now, so edits made while the save runs do not change it.
    const QString name = m_name->text().trimmed();
    m_name->setText(name);
    runInBackground<PaymentMethodSave>(
        m_connection,
        [name, needsSettlement = m_needsSettlement->isChecked()](
            Connection &connection) { return addPaymentMethod(connection, name, needsSettlement); },
        [this](const PaymentMethodSave &saved) { showAdded(saved); });
}

void PaymentMethodsWindow::showAdded(const PaymentMethodSave &saved)
{
    // On Empty and Duplicate the form stays as it is so the user can correct it. The duplicate
    // message shows storedName, the name already held in the table.
    if (saved.result == PaymentMethodSave::Empty) {
        Messages::information(this, QStringLiteral("Carabayar belum diisi "));
        return;
    }
    if (saved.result == PaymentMethodSave::Duplicate) {
        Messages::information(this, QStringLiteral("Carabayar sudah ada sebelumnya dengan nama ") + saved.storedName);
        return;
    }
    Messages::information(this, QStringLiteral("Data Tersimpan !"));
    markSaved();
    reload();
}

// Runs only after the user confirms. The name comes from the current grid row, and the grid is
// reloaded once the delete is done.
void PaymentMethodsWindow::deleteSelectedMethod()
{
    // With no rows there is no current row to take a name from.
    if (m_grid->result().isEmpty())
        return;
    const QString name = m_grid->currentValue(QStringLiteral("carabayar")).toString();
    if (!Messages::question(this, QStringLiteral("Yakin Menghapus Carabayar ") + name + QStringLiteral(" ?")))
        return;
    runInBackground<bool>(
        m_connection,
        [name](Connection &connection) {
            deletePaymentMethod(connection, name);
            // deletePaymentMethod returns nothing, so the work returns true to give
            // runInBackground a result; the callback never reads it.
            return true;
        },
        [this](bool) {
            Messages::information(this, QStringLiteral("Data Terhapus"));
            reload();
        });
}

} // namespace kalawa
