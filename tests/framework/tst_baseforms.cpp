#include "framework/detailgridxe.h"
#include "framework/entrygridxe.h"
#include "framework/pesquisaglobalxe.h"
#include "framework/single_formxe.h"
#include "session/global_library.h"
#include "testdb.h"
#include <QtTest>

class TestBaseForms : public QObject
{
    Q_OBJECT
private slots:
    void skeleton()
    {
        ORBEX_REQUIRE_BACKEND();
        TestDb db;
        TGlobal_Library session;
        Global_Library = &session;
        auto single = createForm<TCF_Single_FormXE>();
        QCOMPARE(single->windowTitle(), QStringLiteral("<coloque um título aqui>"));
        Global_Library = nullptr;
    }
};

QTEST_MAIN(TestBaseForms)
#include "tst_baseforms.moc"
