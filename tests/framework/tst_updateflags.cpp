/*
 * Checks how the flags on a query's fields decide which columns an update writes and which ones it
 * uses to find the row. Each test gets a newly created table, opens it, changes flags through the
 * form, and then edits and applies a row. The outcome is read over a second connection, so only
 * what really reached the database counts. The flags belong to the fields, so they are set after
 * the query is open.
 */
#include "data/dberror.h"
#include "framework/global_formxe.h"
#include "uitest.h"

namespace {
// What SetFlagKey has to leave on each field it names: written by updates, used to find the row,
// and part of the key.
const ProviderFlags kKeyFlags = ProviderFlags(pfInUpdate) | pfInWhere | pfInKey;
}

// SetFlagKey and SetFlagField as screens call them from an after-open
// handler, and what a store then sends to the database.
class TestUpdateFlags : public QObject
{
    Q_OBJECT

    std::unique_ptr<UiSession> m_ui;
    std::unique_ptr<TCF_Global_FormXE> m_form;
    std::unique_ptr<Connection> m_reader;   // a second session, to see what was stored

    void openRows(Query &q, const QStringList &declaredKeys = {})
    {
        // With cached updates, post() keeps an edit in the query until applyUpdates sends it.
        q.setCachedUpdates(true);
        q.setKeyFields(declaredKeys);
        q.setSql(QStringLiteral("select id, grupo, nome, extra from orbex_ven.teste_flags order by id, grupo"));
        q.open();
    }

    // Rows as "id/grupo/nome/extra", read on the second connection.
    QStringList stored()
    {
        // A null shows as empty text, so the first row starts out as "1/1/a/".
        return rowsAsText(
            *m_reader, QStringLiteral("select id, grupo, nome, extra from orbex_ven.teste_flags order by id, grupo"));
    }

    // Edits the row (id, grupo) and stores it; the apply's error, if any.
    QString store(Query &q, int id, int grupo, const QString &field, const QVariant &value)
    {
        // Both columns are needed, because id 1 and grupo 1 each occur in two rows.
        if (!q.locate({QStringLiteral("ID"), QStringLiteral("GRUPO")}, {id, grupo}))
            return QStringLiteral("row not found");
        q.edit();
        q.fieldByName(field).setValue(value);
        q.post();
        if (q.applyUpdates(-1) > 0)
            return q.lastApplyError();
        // Reached only when no update failed. An empty result therefore means the edit was stored.
        q.commitUpdates();
        return QString();
    }

private slots:
    void initTestCase()
    {
        ORBEX_REQUIRE_BACKEND();
        m_ui = std::make_unique<UiSession>();
        m_form = createForm<TCF_Global_FormXE>();
        m_reader = m_ui->db.connect();
    }
    void cleanupTestCase()
    {
        // The reader connection and the form go before the session.
        m_reader.reset();
        m_form.reset();
        m_ui.reset();
    }
    // Runs before each data row too, so no case sees another's changes. The table has no primary
    // key, so the keys come only from what a test declares or flags.
    void init()
    {
        m_ui->db.exec(QStringLiteral("drop table if exists orbex_ven.teste_flags"));
        m_ui->db.exec(QStringLiteral("create table orbex_ven.teste_flags (id numeric, grupo numeric, "
                                     "nome varchar(40) not null, extra varchar(40))"));
        m_ui->db.exec(QStringLiteral("insert into orbex_ven.teste_flags values (1, 1, 'a', null)"));
        m_ui->db.exec(QStringLiteral("insert into orbex_ven.teste_flags values (1, 2, 'b', null)"));
        m_ui->db.exec(QStringLiteral("insert into orbex_ven.teste_flags values (2, 1, 'c', null)"));
    }

    void keyFlags_data()
    {
        QTest::addColumn<QStringList>("declared");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("keyFields");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("two names: the row they name")
            << QStringList{} << QStringList{"ID", "GRUPO"} << QStringList{"ID", "GRUPO"}
            << QStringList{"1/1/x/", "1/2/b/", "2/1/c/"};
        // The update looks for id = 1 alone, so editing row 1/1 also changes row 1/2.
        QTest::newRow("one name: every row it names")
            << QStringList{} << QStringList{"ID"} << QStringList{"ID"} << QStringList{"1/1/x/", "1/2/x/", "2/1/c/"};
        // The declared ID still narrows the update, so only 1/1 changes although GRUPO = 1 also
        // fits 2/1.
        QTest::newRow("declared key stays beside the named one")
            << QStringList{"ID"} << QStringList{"GRUPO"} << QStringList{"ID", "GRUPO"}
            << QStringList{"1/1/x/", "1/2/b/", "2/1/c/"};
        // Here grupo = 1 is the whole condition, so 2/1 changes along with 1/1.
        QTest::newRow("named alone, no declared key") << QStringList{} << QStringList{"GRUPO"} << QStringList{"GRUPO"}
                                                      << QStringList{"1/1/x/", "1/2/b/", "2/1/x/"};
    }
    void keyFlags()
    {
        QFETCH(QStringList, declared);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, keyFields);
        QFETCH(QStringList, after);
        Query q(&m_ui->main());
        openRows(q, declared);
        m_form->SetFlagKey(q, keys);
        for (int i = 0; i < q.fieldCount(); ++i) {
            const Field &f = q.field(i);
            if (keys.contains(f.fieldName()))
                QCOMPARE(f.providerFlags(), kKeyFlags);
            QVERIFY2(bool(f.providerFlags() & pfInKey) == keyFields.contains(f.fieldName()), qPrintable(f.fieldName()));
            // Fields that are not named, even a declared key, must not carry pfInWhere.
            if (!keys.contains(f.fieldName()))
                QVERIFY(!(f.providerFlags() & pfInWhere));
        }
        QCOMPARE(store(q, 1, 1, QStringLiteral("NOME"), QStringLiteral("x")), QString());
        QCOMPARE(stored(), after);
    }

    void lowerCaseKeyMarksNothing()
    {
        Query q(&m_ui->main());
        openRows(q);
        // Names are matched with their case, and names that match nothing are passed over without
        // an error, unlike in SetFlagField.
        m_form->SetFlagKey(q, {QStringLiteral("id"), QStringLiteral("NO_SUCH_FIELD")});
        for (int i = 0; i < q.fieldCount(); ++i)
            QCOMPARE(q.field(i).providerFlags(), ProviderFlags(pfInUpdate));
        // No field left to find the row by: the store fails and changes nothing.
        QVERIFY(!store(q, 1, 1, QStringLiteral("NOME"), QStringLiteral("x")).isEmpty());
        QCOMPARE(stored(), (QStringList{"1/1/a/", "1/2/b/", "2/1/c/"}));
    }

    void emptyFlagsNeitherWriteNorLocate()
    {
        Query q(&m_ui->main());
        openRows(q);
        QVERIFY(q.fieldByName(QStringLiteral("NOME")).required());
        // SetFlagField finds NOME from a lower-case name. Empty flags also switch off its required
        // mark.
        m_form->SetFlagField(q, {QStringLiteral("nome")}, {});
        QCOMPARE(q.fieldByName(QStringLiteral("NOME")).providerFlags(), ProviderFlags());
        QVERIFY(!q.fieldByName(QStringLiteral("NOME")).required());

        // Someone else changes the column meanwhile: it is not used to find the row.
        Query other(m_reader.get());
        // The open query still holds 'c' for this row. If NOME helped to find it, the update below
        // would match nothing.
        other.setSql(QStringLiteral("update orbex_ven.teste_flags set nome = 'z' where id = 2"));
        other.execSql();

        QVERIFY(q.locate({QStringLiteral("ID")}, {2}));
        q.edit();
        q.fieldByName(QStringLiteral("NOME")).clear();   // empty: no missing required value
        q.fieldByName(QStringLiteral("EXTRA")).setValue(QStringLiteral("e"));
        q.post();
        // SetFlagKey is not called here, so the other fields keep the flags they had on opening,
        // and those find the row.
        QCOMPARE(q.applyUpdates(-1), 0);
        q.commitUpdates();
        // The 'z' survives because the cleared NOME is not written, while EXTRA is.
        QCOMPARE(stored(), (QStringList{"1/1/a/", "1/2/b/", "2/1/z/e"}));
    }

    void unknownFieldStopsThere()
    {
        Query q(&m_ui->main());
        openRows(q);
        const ProviderFlags before = q.fieldByName(QStringLiteral("GRUPO")).providerFlags();
        QVERIFY_THROWS_EXCEPTION(
            DbError,
            m_form->SetFlagField(q, {QStringLiteral("ID"), QStringLiteral("NOPE"), QStringLiteral("GRUPO")}, {}));
        // Names are handled in order with no undo: ID has already lost its flags when NOPE throws,
        // and GRUPO is never reached.
        QCOMPARE(q.fieldByName(QStringLiteral("ID")).providerFlags(), ProviderFlags());
        QCOMPARE(q.fieldByName(QStringLiteral("GRUPO")).providerFlags(), before);
    }
};

QTEST_MAIN(TestUpdateFlags)
#include "tst_updateflags.moc"
