// The console export: the modal opening with its clock check, modeless
// consoles, the shared lookup dialog's life, and the built module loaded into
// a Qt Widgets host.
#include "console/dbcontrols.h"
#include "console/integracaoneogridunilever.h"
#include "console/integracaoneogridunileverdetalhe.h"
#include "framework/dbedit.h"
#include "builtmodule.h"
#include "consoletest.h"
#include "framework/pesquisaglobalxe.h"

using namespace console;

namespace {

const char kRelogio[] = "Data/hora do servidor é muito diferente do computador local.";

QList<QWidget *> visibleConsoles()
{
    QList<QWidget *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("F_IntegracaoNeoGridUnilever") && w->isVisible())
            out << w;
    return out;
}

// Closes a console that comes up modally and counts it.
class ModalWatch : public QObject
{
public:
    ModalWatch()
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *console = qobject_cast<TF_IntegracaoNeoGridUnilever *>(QApplication::activeModalWidget());
            if (!console || !console->isVisible())
                return;
            ++opened;
            company = control<TDBLookupComboBox>(console, "DBLookupComboBox1")->keyValue();
            QTest::mouseClick(control<TCommandButton>(console, "btnSair"), Qt::LeftButton);
        });
        m_timer.start();
    }
    int opened = 0;
    QVariant company;

private:
    QTimer m_timer;
};

}   // namespace

class TestConsoleOpener : public QObject
{
    Q_OBJECT

private slots:
    void init() { ORBEX_REQUIRE_BACKEND(); }

    // Within 3 hours either way (exactly 3 included) the console opens;
    // beyond, only the warning is shown.
    void modalClockCheck_data()
    {
        QTest::addColumn<int>("serverAheadMinutes");
        QTest::addColumn<bool>("opens");
        QTest::newRow("2 h 59 min ahead") << 179 << true;
        QTest::newRow("3 h ahead") << 180 << true;
        QTest::newRow("3 h behind") << -180 << true;
        QTest::newRow("3 h 01 min behind") << -181 << false;
        QTest::newRow("3 h 01 min ahead") << 181 << false;
    }

    void modalClockCheck()
    {
        QFETCH(int, serverAheadMinutes);
        QFETCH(bool, opens);
        console::Module module;
        RecordingInteraction ui;
        ui.clock = clock(2024, 4, 2, 12, 0);
        module.session().setServerClock(ui.clock.addSecs(qint64(serverAheadMinutes) * 60));
        ModalWatch watch;
        ::Module::openConsole(true);
        QCOMPARE(watch.opened, opens ? 1 : 0);
        QCOMPARE(ui.texts(QStringLiteral("warning")), opens ? QStringList() : QStringList{QString::fromUtf8(kRelogio)});
        if (opens)
            QCOMPARE(watch.company.toInt(), 1);
        // Destroyed before the call returned; the reference does not dangle.
        QVERIFY(F_IntegracaoNeoGridUnilever.isNull());
        QVERIFY(visibleConsoles().isEmpty());
    }

    // Modeless consoles stay on screen after the call; closing one only hides
    // it; the module's release destroys them and the lookup dialog.
    void modelessConsoles()
    {
        console::Module module;
        RecordingInteraction ui;
        module.session().setServerClock(clock(2030, 1, 1));   // no clock check for modeless calls
        ::Module::openConsole(false);
        QPointer<TF_IntegracaoNeoGridUnilever> first = F_IntegracaoNeoGridUnilever;
        ::Module::openConsole(false);
        QPointer<TF_IntegracaoNeoGridUnilever> second = F_IntegracaoNeoGridUnilever;
        QVERIFY(first && second && first != second);
        QCOMPARE(visibleConsoles().size(), 2);
        QVERIFY(ui.messages.isEmpty());
        QCOMPARE(second->MainTable.visibleRowCount(), 2);

        // Each console's editor edits that console's row, whichever console came last.
        whenModal<TF_IntegracaoNeoGridUnileverDetalhe>([&](TF_IntegracaoNeoGridUnileverDetalhe *ed) {
            QCOMPARE(ed->MainTable, &first->MainTable);
            QCOMPARE(control<TDBEdit>(ed, "DBEditFornecedor")->text(),
                     first->MainTable.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).asString());
            QTest::mouseClick(control<TCommandButton>(ed, "B_Sair"), Qt::LeftButton);
        });
        QTest::mouseClick(control<TCommandButton>(first, "btnAltera"), Qt::LeftButton);

        first->close();
        QVERIFY(first && first->isHidden());
        ::Module::openConsole(false);
        QCOMPARE(visibleConsoles().size(), 2);

        QVERIFY(F_PesquisaGlobalXE);
        ::Module::destroyWindows();
        QVERIFY(!F_PesquisaGlobalXE);
        QVERIFY(first.isNull() && second.isNull() && F_IntegracaoNeoGridUnilever.isNull());
    }

    // Before DBSyncXE the console's first query fails and the error leaves
    // the export; no console is left behind.
    void openBeforeConnect_data()
    {
        QTest::addColumn<bool>("modal");
        QTest::newRow("modal") << true;
        QTest::newRow("modeless") << false;
    }

    void openBeforeConnect()
    {
        QFETCH(bool, modal);
        ::Module::startUp(qApp);
        ::Module::createLookupDialog();
        QString error;
        try {
            ::Module::openConsole(modal);
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
        ::Module::destroyWindows();
        ::Module::libExit();
        QVERIFY2(error.contains(QLatin1String("no database server")), qPrintable(error));
        QVERIFY(visibleConsoles().isEmpty());
    }

    // The built module in a host that is a Qt Widgets application: it uses
    // the host's application object and shows its console in the host's loop.
    void moduleInAWidgetsHost()
    {
        TestDb db;
        TestDb::useTestSession();
        QApplication *app = qApp;
        const QObjectList hostObjects = app->children();
        BuiltModule module;
        QVERIFY2(module.isLoaded(), qPrintable(module.error()));
        QVERIFY(module.dbSync && module.libExit && module.openConsole);
        const QByteArray text = QStringLiteral("SERVER NAME=%1\nUSER NAME=%2\nPASSWORD=%3\nDEFAULT COMPANY=1")
                                    .arg(db.server(), db.user(), db.password())
                                    .toLocal8Bit();
        module.dbSync(nullptr, nullptr, text.constData());
        module.openConsole(reinterpret_cast<void *>(0x1234), 0);
        module.openConsole(nullptr, 0);
        QCOMPARE(visibleConsoles().size(), 2);
        module.libExit();
        QVERIFY(visibleConsoles().isEmpty());
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY2(w->objectName() != QLatin1String("F_PesquisaGlobalXE"), "lookup dialog left behind");
        // The host keeps its application: the module left nothing on it.
        QCOMPARE(app->children(), hostObjects);
        module.unload();
        QCOMPARE(qApp, app);
        // and its keys no longer pass through the module's code.
        QLineEdit edit;
        edit.show();
        QTest::keyClicks(&edit, QStringLiteral("ok"));
        QCOMPARE(edit.text(), QStringLiteral("ok"));
    }
};

QTEST_MAIN(TestConsoleOpener)
#include "tst_consoleopener.moc"
