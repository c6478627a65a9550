/*
 * Drives one lookup dialog through its modal loop against a small supplier table and checks what
 * each way of searching, choosing or cancelling returns. The first slot opens a session, inserts
 * six suppliers and builds the dialog on the session's connection; the slots after it share that
 * instance, so the text and case choice one test leaves behind reach the next. Most tests hand a
 * lambda to open(), which queues it, enters the dialog's Open and returns the chosen value. Inside
 * the lambda, search() fills the controls and presses Enter, and the grid, focus and statement
 * text are read while the dialog is still up. Static helpers such as Predicado are checked without
 * opening anything.
 */
#include "data/dberror.h"
#include "framework/grids.h"
#include "framework/pesquisaglobalxe.h"
#include "uitest.h"
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {
// Field numbers passed to Open count these columns from 1: 1 is the code, 2 is the name. The
// defaults of open() therefore return the code and search by name.
const char kSuppliers[] = "select codigo_fornecedor \"Código\", razao_social \"Razão Social\"\n"
                          "  from orbex_mat.fornecedor";
// The same code column under the alias ROWID, which the dialog treats specially: see
// rowIdIsHiddenButCounted.
const char kWithRowId[] = "select codigo_fornecedor ROWID, razao_social \"Razão Social\", nome_fantasia \"Fantasia\"\n"
                          "  from orbex_mat.fornecedor";
}

// The lookup dialog driven in its modal loop as a person would: typing,
// Enter, F3, Esc, title clicks. One instance serves the whole suite, as the
// module's one lookup dialog serves every screen.
class TestLookup : public QObject
{
    Q_OBJECT

    std::unique_ptr<UiSession> m_ui;
    // Declared after m_ui, so that even without cleanupTestCase the dialog is destroyed before the
    // session whose connection it was given.
    std::unique_ptr<TF_PesquisaGlobalXE> m_lookup;

    // Valid between initTestCase and cleanupTestCase; outside them the pointer is null.
    TF_PesquisaGlobalXE &lookup() { return *m_lookup; }

    // Opens the lookup; `steps` run inside its modal loop. A dialog still
    // open afterwards is cancelled, so that a failed check cannot hang.
    QVariant open(const std::function<void()> &steps, const QString &sql = QString::fromUtf8(kSuppliers),
                  int resultField = 1, int defaultField = 2, int defaultOperator = 1, pgStyle style = pgWordSearch,
                  const QString &orderField = QString())
    {
        // Queued before Open is called, because Open does not return until the dialog closes. A
        // QVERIFY or QCOMPARE that fails inside `steps` leaves just that lambda, not the test
        // function; this is why several tests set a `checked` flag at the end of their steps and
        // verify it afterwards.
        whenModal([this, steps](QWidget *) {
            steps();
            // A search that finds exactly one row has already closed the dialog with a result;
            // rejecting is for a dialog that is still waiting.
            if (lookup().isVisible())
                lookup().reject();
        });
        return lookup().Open(sql, resultField, defaultField, defaultOperator, style, orderField);
    }

    // Types a search and presses Enter in the search box.
    void search(const QString &text, const QString &op, QRadioButton *caseChoice = nullptr)
    {
        (caseChoice ? caseChoice : control<QRadioButton>(&lookup(), "RadioMaiuscula"))->setChecked(true);
        // An operator that is not in the list gives index -1, which leaves the box with no choice
        // instead of failing here.
        control<QComboBox>(&lookup(), "ComboBox2")
            ->setCurrentIndex(control<QComboBox>(&lookup(), "ComboBox2")->findText(op));
        // pressKey is given no widget, so the search box must hold the focus before Enter is sent.
        control<QLineEdit>(&lookup(), "Word_Search")->setFocus();
        control<QLineEdit>(&lookup(), "Word_Search")->selectAll();
        // An empty text counts as ASCII: the box is cleared and no key is typed.
        bool ascii = true;
        for (QChar c : text)
            ascii = ascii && c.unicode() < 128;
        if (ascii) {
            control<QLineEdit>(&lookup(), "Word_Search")->clear();
            QTest::keyClicks(control<QLineEdit>(&lookup(), "Word_Search"), text);
        } else {
            control<QLineEdit>(&lookup(), "Word_Search")->setText(text);   // the key simulator types ASCII only
        }
        pressKey(Qt::Key_Return);
    }

    int gridRows() { return control<TDBGrid>(&lookup(), "DBGrid1")->model()->rowCount(); }
    // Both indexes count from 0, unlike the field numbers of Open: column 0 is the supplier code.
    QString cell(int row, int column)
    {
        return control<TDBGrid>(&lookup(), "DBGrid1")->model()->index(row, column).data().toString();
    }

    int storedSuppliers()
    {
        // A connection of its own, so the count is what the database holds and not what the
        // dialog's dataset has loaded.
        auto c = m_ui->db.connect();
        Query q(c.get());
        q.setSql(QStringLiteral("select count(*) N from orbex_mat.fornecedor"));
        q.open();
        return q.field(0).asInteger();
    }

private slots:
    void initTestCase()
    {
        ORBEX_REQUIRE_BACKEND();
        m_ui = std::make_unique<UiSession>();
        // Each row serves a case: 1 and 2 share a prefix in different case, 3 holds a quote, 4 has
        // letters outside ASCII, 5 contains a percent sign, and 6 has no name, so no LIKE on the
        // name can match it. Other tests rely on these codes and on the total of six.
        const char *rows[] = {"1, 'ALFA HIGIENE LTDA', 'Alfa'",  "2, 'Alfa Limpeza', 'Limpeza'",
                              "3, 'D''Avila Comercio', 'Avila'", "4, 'AÇÃO DISTRIBUIDORA', 'Acao'",
                              "5, 'Beta 50% Atacado', 'Beta'",   "6, null, 'Sem nome'"};
        for (const char *r : rows)
            m_ui->db.exec(
                QStringLiteral("insert into orbex_mat.fornecedor (codigo_fornecedor, razao_social, nome_fantasia) "
                               "values (%1)")
                    .arg(QString::fromUtf8(r)));
        m_lookup = std::make_unique<TF_PesquisaGlobalXE>(m_ui->main());
    }
    void cleanupTestCase()
    {
        // The dialog goes first, as it was built on the session's connection.
        m_lookup.reset();
        m_ui.reset();
    }

    void layout()
    {
        // The trailing space belongs to the expected title.
        QCOMPARE(lookup().windowTitle(), QStringLiteral("Pesquisa "));
        QStringList ops;
        for (int i = 0; i < control<QComboBox>(&lookup(), "ComboBox2")->count(); ++i)
            ops << control<QComboBox>(&lookup(), "ComboBox2")->itemText(i);
        QCOMPARE(ops, TF_PesquisaGlobalXE::Operators);
        // The order matters as well as the words: Open takes the default operator as a position
        // counted from 1, so 1 is Iniciado and 3 is Contendo.
        QCOMPARE(ops, (QStringList{"Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>"}));
        QCOMPARE(control<QWidget>(&lookup(), "Panel_ToolBar")->height(), 37);
        QCOMPARE(control<TCommandButton>(&lookup(), "B_Localiza")->toolTip(), QStringLiteral("Localiza um registro"));
    }

    // Each row gives an operator, the typed value, the expected SQL fragment and the expected
    // bound value. The fragment ends in a space. In the first row the blank and the tab around
    // d'av are trimmed before the percent signs are added.
    void predicado_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("bound");
        QTest::newRow("Contendo") << "Contendo"
                                  << " d'av\t"
                                  << "LIKE :valor_pesquisa "
                                  << "%d'av%";
        QTest::newRow("Iniciado") << "Iniciado"
                                  << "ab"
                                  << "LIKE :valor_pesquisa "
                                  << "ab%";
        QTest::newRow("Finalizado") << "Finalizado"
                                    << "ab"
                                    << "LIKE :valor_pesquisa "
                                    << "%ab";
        // The typed wildcards are not escaped: 5_% becomes %5_%%, so the underscore still matches
        // any one character.
        QTest::newRow("percent and underscore keep their meaning") << "Contendo"
                                                                   << "5_%"
                                                                   << "LIKE :valor_pesquisa "
                                                                   << "%5_%%";
        // Comparison operators bind the value as it is, with no percent signs around it.
        QTest::newRow("=") << "="
                           << "12"
                           << "= :valor_pesquisa "
                           << "12";
        QTest::newRow("<>") << "<>"
                            << "x"
                            << "<> :valor_pesquisa "
                            << "x";
    }
    void predicado()
    {
        QFETCH(QString, op);
        QFETCH(QString, value);
        QFETCH(QString, text);
        QFETCH(QString, bound);
        const auto p = TF_PesquisaGlobalXE::Predicado(op, value);
        QCOMPARE(p.text, text);
        QCOMPARE(p.value, bound);
    }

    // Only a to z change case; ç and ã stay as typed. The caseChoice rows with a cedilla rest on
    // this. A quote inside an identifier is doubled, so the quoted name does not end early.
    void asciiCaseOnly()
    {
        QCOMPARE(asciiUpper(QStringLiteral("ação b")), QStringLiteral("AçãO B"));
        QCOMPARE(asciiLower(QStringLiteral("AÇÃO B")), QStringLiteral("aÇÃo b"));
        QCOMPARE(quotedIdentifier(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
    }

    void oneRowIsReturned_boundValueWithQuote()
    {
        // The text is bound as %D'AV%, which matches D'Avila Comercio alone. A single match closes
        // the dialog at once, so no further key is needed and field 1 of that row, 3, comes back.
        const QVariant v = open([this] { search(QStringLiteral("d'av"), QStringLiteral("Contendo")); });
        QCOMPARE(v.toInt(), 3);
    }

    void injectionFindsNothing_boundValue()
    {
        bool checked = false;
        const QVariant v = open([&] {
            // Identical case keeps the words as typed. The upper-case choice would turn them into
            // capitals, and the case-sensitive look for "drop table" below could then not find
            // them even if they were in the statement.
            search(QStringLiteral("'; drop table orbex_mat.fornecedor; --"), QStringLiteral("Contendo"),
                   control<QRadioButton>(&lookup(), "RadioIdentico"));
            QVERIFY(lookup().isVisible());
            QCOMPARE(gridRows(), 0);
            // The value went to the database bound, never into the statement's text.
            QVERIFY(!lookup().query.sqlText().contains(QStringLiteral("drop table")));
            // No rows: the search ended normally and Enter moved on to the grid.
            QCOMPARE(QApplication::focusWidget(), control<TDBGrid>(&lookup(), "DBGrid1"));
            checked = true;
            pressKey(Qt::Key_Escape);
        });
        QVERIFY(checked);
        QVERIFY(v.isNull());
        QCOMPARE(storedSuppliers(), 6);
    }

    void twoRowsLeaveTheDialogOpen()
    {
        bool checked = false;
        open([&] {
            // Bound as ALFA% against the upper-cased names, this matches suppliers 1 and 2. With
            // more than one match the dialog cannot choose, so it stays open with the first row
            // current.
            search(QStringLiteral("alfa"), QStringLiteral("Iniciado"));
            QVERIFY(lookup().isVisible());
            QCOMPARE(gridRows(), 2);
            // The focus stays in the search box here, whereas a search without rows moves it to
            // the grid.
            QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(&lookup(), "Word_Search"));
            // Record numbers count from 0, in step with the grid's row index.
            QCOMPARE(lookup().cdsMain.recNo(), 0);
            QCOMPARE(control<TDBGrid>(&lookup(), "DBGrid1")->currentIndex().row(), 0);
            checked = true;
        });
        QVERIFY(checked);
    }

    // A search that finds nothing says so under the empty grid; the next
    // search that finds rows takes the words away.
    void nothingFoundSaysSo()
    {
        bool checked = false;
        open([&] {
            QVERIFY(!control<QLabel>(&lookup(), "lblNadaEncontrado")->isVisible());
            search(QStringLiteral("zzz"), QStringLiteral("Iniciado"));
            QCOMPARE(gridRows(), 0);
            QVERIFY(control<QLabel>(&lookup(), "lblNadaEncontrado")->isVisible());
            QCOMPARE(control<QLabel>(&lookup(), "lblNadaEncontrado")->text(),
                     QStringLiteral("Nenhum registro encontrado."));
            search(QStringLiteral("alfa"), QStringLiteral("Iniciado"));
            QCOMPARE(gridRows(), 2);
            QVERIFY(!control<QLabel>(&lookup(), "lblNadaEncontrado")->isVisible());
            checked = true;
        });
        QVERIFY(checked);
        // Not carried into the next lookup.
        open([&] { QVERIFY(!control<QLabel>(&lookup(), "lblNadaEncontrado")->isVisible()); });
    }

    // The size a user gave the dialog comes back in a later session (a new
    // dialog, as the next start of the module makes).
    void keepsItsSize()
    {
        const QSize bigger = lookup().size() + QSize(120, 80);
        open([&] { lookup().resize(bigger); });
        // A second object beside the first, so the size it shows cannot come from a member of the
        // dialog that was resized.
        TF_PesquisaGlobalXE next(m_ui->main());
        QSize seen;
        // open() acts on the shared dialog, so this one is driven directly and must be rejected
        // here, or Open would not return.
        whenModal([&](QWidget *) {
            seen = next.size();
            next.reject();
        });
        next.Open(QString::fromUtf8(kSuppliers), 1, 2, 1, pgWordSearch, QString());
        QCOMPARE(seen, bigger);
    }

    // The prefix is changed to the chosen case and compared with the name in that case. "ALFA L"
    // with lower becomes alfa l%, which fits Alfa Limpeza but not ALFA HIGIENE LTDA. "ação" with
    // upper becomes AçãO%, which does not fit AÇÃO DISTRIBUIDORA, so no row is found.
    void caseChoice_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<int>("rows");
        QTest::newRow("upper: lower-case word found") << "beta"
                                                      << "upper" << 1;
        QTest::newRow("upper: cedilla and tilde keep their case") << "ação"
                                                                  << "upper" << 0;
        QTest::newRow("upper: typed in capitals") << "AÇÃO"
                                                  << "upper" << 1;
        QTest::newRow("lower") << "ALFA L"
                               << "lower" << 1;
        QTest::newRow("identical: exact case only") << "Alfa"
                                                    << "identical" << 1;
    }
    void caseChoice()
    {
        QFETCH(QString, text);
        QFETCH(QString, choice);
        QFETCH(int, rows);
        int found = -1;
        const QVariant v = open([&] {
            QRadioButton *r = choice == QLatin1String("upper") ? control<QRadioButton>(&lookup(), "RadioMaiuscula")
                : choice == QLatin1String("lower")             ? control<QRadioButton>(&lookup(), "RadioMinuscula")
                                                               : control<QRadioButton>(&lookup(), "RadioIdentico");
            search(text, QStringLiteral("Iniciado"), r);
            // One match closes the dialog by itself, so a dialog that has gone counts as one row.
            // If the steps did not run, `found` stays -1 and the comparison fails.
            found = lookup().isVisible() ? gridRows() : 1;
        });
        QCOMPARE(found, rows);
        QCOMPARE(v.isNull(), rows != 1);
        // The dialog keeps its case choice between openings, so it is put back for the tests that
        // follow.
        control<QRadioButton>(&lookup(), "RadioMaiuscula")->setChecked(true);
    }

    void emptyTextStartsWithEverything()
    {
        int rows = -1;
        open([&] {
            search(QString(), QStringLiteral("Iniciado"));
            rows = gridRows();
        });
        // The empty prefix gives the pattern %, which matches any name but not a null one: six
        // suppliers less number 6.
        QCOMPARE(rows, 5);   // every supplier with a name
    }

    void titleClickKeepsTheCondition()
    {
        QStringList order, afterSearch;
        QString sql;
        open([&] {
            search(QStringLiteral("a"), QStringLiteral("Contendo"));
            QHeaderView *h = control<TDBGrid>(&lookup(), "DBGrid1")->horizontalHeader();
            // The header takes its mouse events on its viewport. Section 1 is the name column, and
            // the offset of 5 puts the click inside its title.
            QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(1) + 5, 5));
            // All five named suppliers contain an A once upper-cased, so the click reorders the
            // five rows already found. ALFA comes before Alfa because L sorts before l, and AÇÃO
            // follows both because the bytes of Ç are higher than any ASCII letter.
            for (int r = 0; r < gridRows(); ++r)
                order << cell(r, 0);
            search(QStringLiteral("alfa"), QStringLiteral("Iniciado"));
            for (int r = 0; r < gridRows(); ++r)
                afterSearch << cell(r, 0);
            sql = lookup().query.sqlText();
        });
        // Byte order of the names: capitals first.
        QCOMPARE(order, (QStringList{"1", "2", "4", "5", "3"}));
        // The second search replaces the first condition but keeps the order set by the title
        // click, as the ORDER BY in the statement below shows.
        QCOMPARE(afterSearch, (QStringList{"1", "2"}));
        // The caller's statement, then each clause after its marker.
        QCOMPARE(sql,
                 QStringLiteral("SELECT * FROM (\n") + QString::fromUtf8(kSuppliers)
                     + QStringLiteral("\n) PESQUISA\n/* Clausula WHERE */\n"
                                      "WHERE Upper(\"Razão Social\") LIKE :valor_pesquisa \n"
                                      "/* Clausula ORDER BY */\nORDER BY \"Razão Social\""));
    }

    // A refused search leaves the text's places as they were: the next one runs.
    void searchAfterARefusedOne()
    {
        RecordingInteraction boxes;
        int rows = -1;
        QString sql;
        open(
            [&] {
                // Default field 0 selects nothing in the field box, so this search ends in an
                // error message.
                search(QStringLiteral("x"), QStringLiteral("Contendo"));   // no field chosen
                // The box counts from 0, so index 1 is the name column.
                control<QComboBox>(&lookup(), "ComboBox1")->setCurrentIndex(1);
                search(QStringLiteral("alfa"), QStringLiteral("Iniciado"));
                rows = gridRows();
                sql = lookup().query.sqlText();
            },
            QString::fromUtf8(kSuppliers), 1, 0, 3);
        QCOMPARE(boxes.texts(QStringLiteral("error")).size(), 1);
        QCOMPARE(rows, 2);
        // One marker and one WHERE: neither the refused search nor the later one left a second
        // clause in the text.
        QCOMPARE(sql.count(TF_PesquisaGlobalXE::WhereMarker), 1);
        QCOMPARE(sql.count(QStringLiteral("\nWHERE ")), 1);
    }

    void rowIdIsHiddenButCounted()
    {
        QStringList offered;
        QString chosen;
        bool hidden = false;
        const QVariant v = open(
            [&] {
                for (int i = 0; i < control<QComboBox>(&lookup(), "ComboBox1")->count(); ++i)
                    offered << control<QComboBox>(&lookup(), "ComboBox1")->itemText(i);
                chosen = control<QComboBox>(&lookup(), "ComboBox1")->currentText();
                hidden = control<TDBGrid>(&lookup(), "DBGrid1")->isColumnHidden(0);
                // Matches supplier 3 alone, so the dialog closes by itself.
                search(QStringLiteral("d'a"), QStringLiteral("Iniciado"));
            },
            QString::fromUtf8(kWithRowId), 1, 2, 1);
        // The ROWID column is not offered for searching, yet it still counts as field 1. Default
        // field 2 is thus the first name in the box, and result field 1 returns the hidden code.
        QCOMPARE(offered, (QStringList{"Razão Social", "Fantasia"}));
        QCOMPARE(chosen, QStringLiteral("Razão Social"));
        QVERIFY(hidden);
        QCOMPARE(v.toInt(), 3);
    }

    void cancelGivesNull_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancela button") << "button";
        QTest::newRow("Esc") << "esc";
        QTest::newRow("close box") << "close";
    }
    void cancelGivesNull()
    {
        QFETCH(QString, how);
        const QVariant v = open([&] {
            if (how == QLatin1String("button"))
                QTest::mouseClick(control<TCommandButton>(&lookup(), "B_Cancela"), Qt::LeftButton);
            else if (how == QLatin1String("esc"))
                pressKey(Qt::Key_Escape);
            else
                lookup().close();
            // Checked inside the steps, because open() rejects a dialog that is still visible and
            // would hide a way of cancelling that did not work.
            QVERIFY(!lookup().isVisible());
        });
        QVERIFY(v.isNull());
        QVERIFY(!lookup().cdsMain.active());
    }

    void textAndCaseCarryOver()
    {
        // This first opening just leaves a text and a case choice behind and is then cancelled;
        // cancelling must not lose them.
        open([&] {
            control<QRadioButton>(&lookup(), "RadioMinuscula")->setChecked(true);
            control<QLineEdit>(&lookup(), "Word_Search")->setText(QStringLiteral("beta"));
            QVERIFY(control<TCommandButton>(&lookup(), "B_Localiza")->isEnabled());
        });
        QString selected;
        bool lower = false;
        QWidget *focus = nullptr;
        open([&] {
            // The kept text comes back selected, so that typing replaces it.
            selected = control<QLineEdit>(&lookup(), "Word_Search")->selectedText();
            lower = control<QRadioButton>(&lookup(), "RadioMinuscula")->isChecked();
            focus = QApplication::focusWidget();
        });
        QCOMPARE(selected, QStringLiteral("beta"));
        QVERIFY(lower);
        QCOMPARE(focus, control<QLineEdit>(&lookup(), "Word_Search"));
        control<QRadioButton>(&lookup(), "RadioMaiuscula")->setChecked(true);
        control<QLineEdit>(&lookup(), "Word_Search")->clear();
        // The search button follows the text: enabled above with a word in the box, disabled once
        // it is empty.
        QVERIFY(!control<TCommandButton>(&lookup(), "B_Localiza")->isEnabled());
    }

    void defaults_data()
    {
        QTest::addColumn<int>("defaultField");
        QTest::addColumn<int>("defaultOperator");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("op");
        QTest::newRow("Contendo") << 1 << 3 << "Código"
                                  << "Contendo";
        // There are two fields and nine operators, so 9 and 10 fit neither list. Both boxes are
        // then left without a choice and the dialog still opens.
        QTest::newRow("outside the lists") << 9 << 10 << ""
                                           << "";
    }
    void defaults()
    {
        QFETCH(int, defaultField);
        QFETCH(int, defaultOperator);
        QFETCH(QString, field);
        QFETCH(QString, op);
        QString f, o;
        open(
            [&] {
                f = control<QComboBox>(&lookup(), "ComboBox1")->currentText();
                o = control<QComboBox>(&lookup(), "ComboBox2")->currentText();
            },
            QString::fromUtf8(kSuppliers), 1, defaultField, defaultOperator);
        QCOMPARE(f, field);
        QCOMPARE(o, op);
    }

    // In this style the rows are there from the start and there is nothing to search with. The
    // order field is passed with blanks around it and is still applied. Sorted by name, ALFA
    // HIGIENE LTDA is first, so one Down reaches Alfa Limpeza, and result field 2 returns the
    // name.
    void rowsOnlyStyle()
    {
        bool checked = false;
        const QVariant v = open(
            [&] {
                QVERIFY(!control<QWidget>(&lookup(), "Panel1")->isVisible());
                QVERIFY(!control<TCommandButton>(&lookup(), "B_Localiza")->isVisible());
                QCOMPARE(QApplication::focusWidget(), control<TDBGrid>(&lookup(), "DBGrid1"));
                pressKey(Qt::Key_F3);   // no search in this style
                QCOMPARE(gridRows(), 5);
                pressKey(Qt::Key_Down);
                checked = true;
                pressKey(Qt::Key_Return);
            },
            QString::fromUtf8(kSuppliers) + QStringLiteral(" where razao_social is not null"), 2, 1, 1, pgSingle,
            QStringLiteral(" Razão Social "));
        QVERIFY(checked);
        // Ordered by name: the second row.
        QCOMPARE(v.toString(), QStringLiteral("Alfa Limpeza"));
    }

    void doubleClickChooses()
    {
        const QVariant v = open(
            [&] {
                TDBGrid *g = control<TDBGrid>(&lookup(), "DBGrid1");
                // Ordered by code, the rows are 2 and 3, so row index 1 is supplier 3.
                const QRect cell = g->visualRect(g->model()->index(1, 1));
                QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
                QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cell.center());
            },
            QString::fromUtf8(kSuppliers) + QStringLiteral(" where codigo_fornecedor in (2, 3)"), 1, 2, 1, pgSingle,
            QStringLiteral("Código"));
        QCOMPARE(v.toInt(), 3);
    }

    void f3Searches()
    {
        const QVariant v = open([&] {
            // Index 2 is Contendo, the third operator.
            control<QComboBox>(&lookup(), "ComboBox2")->setCurrentIndex(2);
            control<QLineEdit>(&lookup(), "Word_Search")->setText(QStringLiteral("50%"));
            // The focus is put on the grid to show that F3 searches from there too, not just from
            // the search box.
            control<TDBGrid>(&lookup(), "DBGrid1")->setFocus();
            pressKey(Qt::Key_F3);
        });
        QCOMPARE(v.toInt(), 5);
        // The text would otherwise be carried into the next opening.
        control<QLineEdit>(&lookup(), "Word_Search")->clear();
    }

    void rejectedStatementFailsBeforeShowing()
    {
        bool shown = false;
        // Queued before Open. Had Open reached its modal loop, this would run there, note that the
        // dialog was visible and close it, so the test could not hang.
        QTimer::singleShot(0, [&] {
            shown = lookup().isVisible();
            lookup().reject();
        });
        QVERIFY_THROWS_EXCEPTION(
            DbError,
            lookup().Open(QStringLiteral("select nada from tabela_que_nao_existe"), 1, 1, 1, pgWordSearch, QString()));
        // Open threw, so the timer is still pending. It must run now, while the local it captures
        // by reference exists and before `shown` is checked.
        QTest::qWait(0);
        QVERIFY(!shown);
    }

    // Three endings by the OK button: after a refused search, with result field 3 on a statement
    // of two columns, and on a statement that yields no rows. The first two make Open throw, the
    // last returns Null.
    void failures()
    {
        RecordingInteraction boxes;
        // A search with no field chosen: reported, grid empty, dialog open;
        // then OK on the closed result fails Open.
        bool checked = false;
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 open(
                                     [&] {
                                         search(QStringLiteral("x"), QStringLiteral("Contendo"));
                                         QCOMPARE(boxes.texts(QStringLiteral("error")).size(), 1);
                                         QVERIFY(lookup().isVisible());
                                         QCOMPARE(gridRows(), 0);
                                         checked = true;
                                         QTest::mouseClick(control<TCommandButton>(&lookup(), "B_OK"), Qt::LeftButton);
                                     },
                                     QString::fromUtf8(kSuppliers), 1, 0, 3));
        QVERIFY(checked);
        // Neither the refused search nor the failed Open may leave a wait cursor set on the
        // application.
        QVERIFY(QApplication::overrideCursor() == nullptr);

        // A result field beyond the columns fails after OK.
        QVERIFY_THROWS_EXCEPTION(
            DbError,
            open([&] { QTest::mouseClick(control<TCommandButton>(&lookup(), "B_OK"), Qt::LeftButton); },
                 QString::fromUtf8(kSuppliers), 3));
        // OK on an empty result is Null.
        const QVariant v = open([&] { QTest::mouseClick(control<TCommandButton>(&lookup(), "B_OK"), Qt::LeftButton); },
                                QStringLiteral("select codigo_fornecedor from orbex_mat.fornecedor where 1 = 0"));
        QVERIFY(v.isNull());
    }
};

// Makes the QApplication the widgets need and runs the slots in the order they are declared, which
// the shared dialog depends on. The moc output is included below because the Q_OBJECT class is
// defined in this source file and not in a header.
QTEST_MAIN(TestLookup)
#include "tst_lookup.moc"
