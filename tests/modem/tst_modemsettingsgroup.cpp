/*
 * Drives the ModemSettingsGroup widget against a fresh TestDatabase per case and finds its
 * controls by object name. Before each case, init turns message recording on and clears it, so
 * each case can assert exactly which user messages appeared. The cases check the controls built by
 * the constructor. They check that fillChoices can run repeatedly without duplicating items and
 * that load puts stored texts into the fields. They also check how a long device path is shown,
 * that saving writes texts unchanged or shows the database error, and that each request button
 * emits its own signal, with dial gated by a code check.
 */
#include "modem/modemsettingsgroup.h"
#include "support/testdatabase.h"
#include "widgets/messages.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace kalawa;
using namespace kalawa::test;

namespace {

// Collects the item texts of a combo box in order, so a whole choice list can be compared in one
// QCOMPARE.
QStringList items(QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out += box->itemText(i);
    return out;
}

} // namespace

class TestModemSettingsGroup : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        Messages::setRecording(true);
        Messages::clearShown();
    }

    void groupHasItsControls()
    {
        TestDatabase db;
        ModemSettingsGroup group(db.connection(), "0A1B2C3D");
        QCOMPARE(group.title(), QString("Modem SMS (Setting di Komputer yang ditancap Modem)"));
        QStringList labels;
        for (const QLabel *label : group.findChildren<QLabel *>())
            labels += label->text();
        // The list is compared in order, so the labels must be found in exactly this sequence.
        QCOMPARE(labels, (QStringList{"Com", "Baudrate", "Handshake", "TipeModem", "Dial", "SMS Lain"}));
        const QList<std::pair<QString, QString>> buttons{{"JvXPButton5", "Simpan Konfigurasi Modem"},
            {"JvXPButton6", "RUN MODEM"}, {"JvXPButton9", "DISABLE MODEM"}, {"bdial", "Proses Dial"},
            {"bsmsproses", "Proses SMS"}};
        for (const auto &[name, caption] : buttons) {
            auto *button = group.findChild<QPushButton *>(name);
            QVERIFY2(button, qPrintable(name));
            QCOMPARE(button->text(), caption);
            QVERIFY(button->isEnabled());
        }
        // All four choice boxes are editable, so values outside their item lists can be typed or
        // loaded.
        for (const char *name : {"cport2", "cbaud2", "chands2", "ctipe"})
            QVERIFY(group.findChild<QComboBox *>(name)->isEditable());
        // The type box has no items, yet modemType already reports the default type before
        // fillChoices runs.
        QCOMPARE(group.findChild<QComboBox *>("ctipe")->count(), 0);
        QCOMPARE(group.modemType(), QString("WAVECOM"));
        // The dial field starts with its own object name as text; the dial check below refuses
        // that text.
        QCOMPARE(group.findChild<QLineEdit *>("edial")->text(), QString("edial"));
        QVERIFY(group.findChild<QLineEdit *>("esms"));
    }

    void choicesAreFilledOnceEachTime()
    {
        TestDatabase db;
        ModemSettingsGroup group(db.connection(), "0A1B2C3D");
        // Calling fillChoices twice must still leave one copy of each item: 100 ports from "1" to
        // "100", two speeds and three handshake values.
        group.fillChoices();
        group.fillChoices();
        auto *port = group.findChild<QComboBox *>("cport2");
        QCOMPARE(port->count(), 100);
        QCOMPARE(port->itemText(0), QString("1"));
        QCOMPARE(port->itemText(99), QString("100"));
        QCOMPARE(items(group.findChild<QComboBox *>("cbaud2")), (QStringList{"9600", "115200"}));
        QCOMPARE(items(group.findChild<QComboBox *>("chands2")), (QStringList{"2", "1", "0"}));
        // config reads the current texts, so the speed shown is "115200" even though "9600" is the
        // first item.
        QCOMPARE(group.config(), (ModemConfig{"1", "115200", "2", "WAVECOM"}));
    }

    void loginLoadsWhatWasStored()
    {
        TestDatabase db;
        // Stored values outside the choice lists, a USB path and 57600, must still appear after
        // load because the boxes are editable.
        db.connection().exec("UPDATE setting SET dial=\"*888#\",comport=\"/dev/ttyUSB0\",baudrate=\"57600\","
                             "handshake=\"0\",tipemodem=\"CDMAWAVECOM\"");
        ModemSettingsGroup group(db.connection(), "0A1B2C3D");
        group.fillChoices();
        group.load();
        QCOMPARE(group.dialText(), QString("*888#"));
        QCOMPARE(group.config(), (ModemConfig{"/dev/ttyUSB0", "57600", "0", "CDMAWAVECOM"}));
        // portSettings takes the port text as it stands, a device path included.
        QCOMPARE(group.portSettings().port, QString("/dev/ttyUSB0"));
    }

    void devicePathShowsWholeOrItsEnd()
    {
        TestDatabase db;
        const QString usual = "/home/kasir/kalawa-2.1a/var/modem";
        const QString path = "/dev/serial/by-id/usb-Wavecom_Fastrack_Supreme_USB_Modem_0123456789-if00-port0";
        db.connection().exec("UPDATE setting SET comport=\"" + path + "\"");
        // Loaded at login while the window is hidden, then shown.
        ModemSettingsGroup group(db.connection(), "0A1B2C3D");
        group.fillChoices();
        group.load();
        group.show();
        QVERIFY(QTest::qWaitForWindowExposed(&group));
        QLineEdit *port = group.findChild<QComboBox *>("cport2")->lineEdit();
        // A usual path fits whole; a longer one than the field holds shows its end.
        QVERIFY2(port->width() > port->fontMetrics().horizontalAdvance(usual) + 2 * port->textMargins().left(),
            qPrintable(QString::number(port->width())));
        QVERIFY(port->fontMetrics().horizontalAdvance(path) > port->width());
        port->repaint();
        // The end of the path, where two ports' paths differ, is in view.
        QCOMPARE(port->cursorPosition(), path.size());
        QVERIFY(port->rect().contains(port->inputMethodQuery(Qt::ImCursorRectangle).toRect().center()));
        // However narrow the group, the other choices show their values whole.
        group.findChild<QComboBox *>("ctipe")->setEditText("CDMAWAVECOM");
        // Shrinking to the minimum size hint and flushing the posted layout request applies the
        // smallest widths before they are measured.
        group.resize(group.minimumSizeHint());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // Even at that size, the speed and type fields must be at least as wide as the longest
        // value each is expected to hold.
        for (const auto &[name, value] : {std::pair{"cbaud2", "115200"}, std::pair{"ctipe", "CDMAWAVECOM"}}) {
            QLineEdit *field = group.findChild<QComboBox *>(name)->lineEdit();
            QVERIFY2(field->width() >= field->fontMetrics().horizontalAdvance(value), name);
        }
    }

    void saveStoresTheTextsAsTyped()
    {
        TestDatabase db;
        ModemSettingsGroup group(db.connection(), "0A1B2C3D");
        group.fillChoices();
        // The blanks around port and speed are kept as typed; handshake stays at the "2" that
        // fillChoices selected.
        group.findChild<QComboBox *>("cport2")->setEditText(" 12 ");
        group.findChild<QComboBox *>("cbaud2")->setEditText("115200 ");
        group.findChild<QComboBox *>("ctipe")->setEditText("SIEMENS");
        QTest::mouseClick(group.findChild<QPushButton *>("JvXPButton5"), Qt::LeftButton);
        // QTRY_COMPARE polls until the confirmation appears or times out.
        QTRY_COMPARE(Messages::shown(), QStringList{"Konfigurasi Modem tersimpan"});
        const ResultSet row
            = db.connection().select("SELECT comport,baudrate,handshake,tipemodem,pcmodem FROM setting");
        // The pcmodem column receives the value given to the constructor, next to the four texts
        // unchanged.
        QCOMPARE(row.rows().first(), (QVariantList{" 12 ", "115200 ", "2", "SIEMENS", "0A1B2C3D"}));
    }

    void failedSaveShowsTheServerText()
    {
        TestDatabase db;
        // Dropping the table makes the save fail; the single message shown must carry the
        // database's error text, which names the table.
        db.connection().exec("DROP TABLE setting");
        ModemSettingsGroup group(db.connection(), "0A1B2C3D");
        QTest::mouseClick(group.findChild<QPushButton *>("JvXPButton5"), Qt::LeftButton);
        QTRY_COMPARE(Messages::shown().size(), 1);
        QVERIFY2(Messages::shown().first().contains("setting"), qPrintable(Messages::shown().first()));
    }

    void requestButtonsAnnounceThemselves()
    {
        TestDatabase db;
        ModemSettingsGroup group(db.connection(), "0A1B2C3D");
        QSignalSpy dial(&group, &ModemSettingsGroup::dialRequested);
        QSignalSpy sms(&group, &ModemSettingsGroup::smsRequested);
        QSignalSpy run(&group, &ModemSettingsGroup::runRequested);
        QSignalSpy disable(&group, &ModemSettingsGroup::disableRequested);
        // counts reads the four spies in the order dial, sms, run, disable, so each click's whole
        // effect is checked at once.
        const auto counts = [&] { return QList<qsizetype>{dial.size(), sms.size(), run.size(), disable.size()}; };
        group.findChild<QLineEdit *>("edial")->setText("*123*1#");
        // Each button raises its own request once and no other.
        QTest::mouseClick(group.findChild<QPushButton *>("bdial"), Qt::LeftButton);
        QCOMPARE(counts(), (QList<qsizetype>{1, 0, 0, 0}));
        // The dial signal carries the field's text as its first argument.
        QCOMPARE(dial.first().first().toString(), QString("*123*1#"));
        QTest::mouseClick(group.findChild<QPushButton *>("bsmsproses"), Qt::LeftButton);
        QCOMPARE(counts(), (QList<qsizetype>{1, 1, 0, 0}));
        QTest::mouseClick(group.findChild<QPushButton *>("JvXPButton6"), Qt::LeftButton);
        QCOMPARE(counts(), (QList<qsizetype>{1, 1, 1, 0}));
        QTest::mouseClick(group.findChild<QPushButton *>("JvXPButton9"), Qt::LeftButton);
        QCOMPARE(counts(), (QList<qsizetype>{1, 1, 1, 1}));
        // No click here shows a message, since this dial code passes the check.
        QVERIFY(Messages::shown().isEmpty());
    }

    void dialRefusesAnythingButAUssdCode()
    {
        TestDatabase db;
        ModemSettingsGroup group(db.connection(), "0A1B2C3D");
        QSignalSpy dial(&group, &ModemSettingsGroup::dialRequested);
        auto *edial = group.findChild<QLineEdit *>("edial");
        // Each refused code shows only this message, leaves the field text as typed and emits no
        // dial request.
        const QString rule = "Kode USSD harus diisi dan hanya boleh berisi angka, *, # dan +, tanpa spasi";
        // Refused are a code followed by a quote and extra command text, a code with blanks around
        // it, an empty field and the field's initial text.
        const QStringList codes{"*123#\";+CPWD=\"SC\",\"1234\",\"0000", " *123# ", "", "edial"};
        for (const QString &code : codes) {
            Messages::clearShown();
            edial->setText(code);
            QTest::mouseClick(group.findChild<QPushButton *>("bdial"), Qt::LeftButton);
            QCOMPARE(Messages::shown(), QStringList{rule});
            QCOMPARE(edial->text(), code);
        }
        QCOMPARE(dial.size(), 0);
    }
};

QTEST_MAIN(TestModemSettingsGroup)
#include "tst_modemsettingsgroup.moc"
