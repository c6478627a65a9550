// The module's exports called as the 32-bit ERP host calls them, at the
// machine level. Each call goes through an assembly stub, not through a C
// declaration: it loads EAX, EDX and ECX, pushes stack arguments, fills EBX,
// ESI, EDI and EBP with marker values and jumps into the export. Afterwards
// the test checks what the host relies on: the stack pointer is back where it
// was before the arguments were pushed (a stdcall callee removed them), and
// EBX, ESI, EDI and EBP hold their markers. Like the host, this process has no
// Qt application of its own: the module makes one when it is loaded.
//
// The stub carries no unwind information: an export that raises here aborts
// the test. Errors leaving the exports are tested in tst_orbexhost.
#include "data/dialect.h"
#include "testdb.h"
#include <QApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QWidget>
#include <QtTest>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <dlfcn.h>

#if !defined(__i386__)
#error "the host's calling contract exists on 32-bit x86 only"
#endif

namespace {

// One call as the host makes it. The stub below addresses the fields by offset.
struct HostCall
{
    const void *function;     // 0
    uint32_t eax, edx, ecx;   // 4, 8, 12: argument registers
    uint32_t stackWords;      // 16: 0 or 2
    uint32_t stack[2];        // 20, 24: stack[0] ends up at the lower address
    uint32_t pad;             // 28: bytes below a 16-byte boundary before the pushes
    uint32_t in[4];           // 32: EBX, ESI, EDI, EBP handed to the export
    uint32_t out[4];          // 48: the same registers after it returned
    int32_t stackChange;      // 64: ESP after the return minus ESP before the pushes
    uint32_t returnAddress;   // 68, 72, 76: the stub's own
    uint32_t callerEsp;
    uint32_t espBeforePush;
};
static_assert(offsetof(HostCall, stackWords) == 16 && offsetof(HostCall, pad) == 28 && offsetof(HostCall, in) == 32
              && offsetof(HostCall, out) == 48 && offsetof(HostCall, stackChange) == 64
              && offsetof(HostCall, espBeforePush) == 76);

extern "C" void orbexHostCall(HostCall *call);

// cdecl for its C++ caller. The call record's address is kept in static
// memory, so the stub finds its way back even when an export leaves ESP or
// EBP wrong. 64 spare bytes lie between the stub's saved registers and the
// export's stack, so an export that removes too much cannot overwrite them.
asm(R"(
    .pushsection .bss
    .p2align 2
orbexHostCallCurrent:
    .zero 4
    .popsection

    .pushsection .text
    .p2align 4
    .globl orbexHostCall
    .hidden orbexHostCall
    .type orbexHostCall, @function
orbexHostCall:
    pushl %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    movl 20(%esp), %eax
    call 0f
0:  popl %ecx
    leal 3f-0b(%ecx), %edx
    movl %edx, 68(%eax)
    addl $_GLOBAL_OFFSET_TABLE_+(.-0b), %ecx
    movl %eax, orbexHostCallCurrent@GOTOFF(%ecx)
    movl %esp, 72(%eax)
    subl $64, %esp
    andl $-16, %esp
    subl 28(%eax), %esp
    movl %esp, 76(%eax)
    cmpl $0, 16(%eax)
    je 1f
    pushl 24(%eax)
    pushl 20(%eax)
1:  pushl 68(%eax)
    pushl 0(%eax)
    movl 32(%eax), %ebx
    movl 36(%eax), %esi
    movl 40(%eax), %edi
    movl 44(%eax), %ebp
    movl 8(%eax), %edx
    movl 12(%eax), %ecx
    movl 4(%eax), %eax
    ret
3:  call 4f
4:  popl %eax
    addl $_GLOBAL_OFFSET_TABLE_+(.-4b), %eax
    movl orbexHostCallCurrent@GOTOFF(%eax), %eax
    movl %ebx, 48(%eax)
    movl %esi, 52(%eax)
    movl %edi, 56(%eax)
    movl %ebp, 60(%eax)
    movl %esp, %edx
    subl 76(%eax), %edx
    movl %edx, 64(%eax)
    movl 72(%eax), %esp
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    ret
    .size orbexHostCall, .-orbexHostCall
    .popsection
)");

// stackOffset: ESP modulo 16 at the call. The host keeps the stack 4-byte
// aligned only, so every offset occurs.
HostCall hostCall(const void *function, int stackOffset, uint32_t eax, uint32_t edx, uint32_t ecx,
                  const double *stackDouble = nullptr)
{
    HostCall c{};
    c.function = function;
    c.eax = eax;
    c.edx = edx;
    c.ecx = ecx;
    if (stackDouble) {
        c.stackWords = 2;
        std::memcpy(c.stack, stackDouble, sizeof(double));
    }
    c.pad = uint32_t((64 - stackOffset - int(c.stackWords) * 4) % 16);
    const uint32_t markers[4] = {0xB0B0EB01u, 0x5151E502u, 0xD1D1ED03u, 0xB5B5EB04u};
    std::memcpy(c.in, markers, sizeof markers);
    orbexHostCall(&c);
    return c;
}

// What the host relies on after any export: empty when all holds.
QString contractBroken(const HostCall &c)
{
    static const char *const names[4] = {"EBX", "ESI", "EDI", "EBP"};
    QStringList faults;
    if (c.stackChange != 0)
        faults << QStringLiteral("ESP moved by %1 bytes across the call").arg(c.stackChange);
    for (int i = 0; i < 4; ++i)
        if (c.out[i] != c.in[i])
            faults << QStringLiteral("%1 not preserved: 0x%2 became 0x%3")
                          .arg(QLatin1String(names[i]))
                          .arg(c.in[i], 8, 16, QChar(u'0'))
                          .arg(c.out[i], 8, 16, QChar(u'0'));
    return faults.join(QLatin1String("; "));
}

uint32_t address(const void *p)
{
    return uint32_t(reinterpret_cast<uintptr_t>(p));
}

QWidgetList visibleTopLevelWidgets()
{
    QWidgetList shown;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            shown << w;
    return shown;
}

}   // namespace

// The test functions follow the host's calling order and run in it: load,
// DBSyncXE, SetEmpresa, the console, LibExit.
class TestI386Abi : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDb> m_db;
    void *m_module = nullptr;
    bool m_released = false;
    QStringList m_connectionsBeforeSync;

    const void *exported(const char *name) { return dlsym(m_module, name); }

    // The module's main connection: the one DBSyncXE added.
    QSqlDatabase moduleConnection() const
    {
        QStringList added = QSqlDatabase::connectionNames();
        for (const QString &name : m_connectionsBeforeSync)
            added.removeAll(name);
        return added.size() == 1 ? QSqlDatabase::database(added.first(), false) : QSqlDatabase();
    }

    // The company of the module's database session, read on its own connection.
    QVariant sessionCompany() const
    {
        QSqlDatabase db = moduleConnection();
        if (!db.isOpen())
            return QStringLiteral("the module's connection is not open");
        QSqlQuery q(db);
        // On SQLite the host's functions live under flat names (schema__name),
        // which only the module's own session has looked up.
        const QString sql = TestDb::can().flatFunctionNames
            ? QStringLiteral("select orbex__pkg_orbex_get_empresa() EMPRESA")
            : QStringLiteral("select orbex.pkg_orbex_get_empresa() EMPRESA");
        if (!q.exec(sql) || !q.next())
            return q.lastError().text();
        return q.value(0).toDouble();
    }

private slots:
    void initTestCase()
    {
        ORBEX_REQUIRE_BACKEND();
        TestDb::useTestSession();
        QVERIFY(!QCoreApplication::instance());
        m_module = dlopen(ORBEX_MODULE_FILE, RTLD_NOW | RTLD_LOCAL);
        QVERIFY2(m_module, dlerror());
        QVERIFY2(QCoreApplication::instance(), "the module made no application object at load");
        m_db = std::make_unique<TestDb>();
        m_connectionsBeforeSync = QSqlDatabase::connectionNames();
    }

    void cleanupTestCase()
    {
        if (m_module && !m_released && exported("LibExit"))
            hostCall(exported("LibExit"), 0, 0, 0, 0);
        m_db.reset();
        if (m_module)
            dlclose(m_module);
    }

    void dbSyncXE_data()
    {
        QTest::addColumn<int>("stackOffset");
        // A second call reconnects, with the same text here.
        QTest::newRow("ESP 4 past 16") << 4;
        QTest::newRow("ESP 16-byte aligned") << 0;
    }

    // Two ignored values in EAX and EDX, the connection text's address in ECX.
    void dbSyncXE()
    {
        QFETCH(int, stackOffset);
        const void *dbSync = exported("DBSyncXE");
        QVERIFY(dbSync);
        const QByteArray text = QStringLiteral("SERVER NAME=%1\r\nUSER NAME=%2\r\nPASSWORD=%3\r\nDEFAULT COMPANY=7\r\n")
                                    .arg(m_db->server(), m_db->user(), m_db->password())
                                    .toLocal8Bit();
        const HostCall c = hostCall(dbSync, stackOffset, 0xDEADBEEFu, 0xFFFFFFFFu, address(text.constData()));
        const QString broken = contractBroken(c);
        QVERIFY2(broken.isEmpty(), qPrintable(broken));
        QVERIFY2(moduleConnection().isOpen(), "DBSyncXE left no open connection");
        QCOMPARE(sessionCompany(), QVariant(7.0));
    }

    void setEmpresa_data()
    {
        QTest::addColumn<double>("company");
        QTest::addColumn<int>("stackOffset");
        QTest::newRow("12") << 12.0 << 0;
        // Both halves of the double non-zero: a callee reading the wrong
        // half or the wrong stack slot gets another number.
        QTest::newRow("123456789, ESP 8 past 16") << 123456789.0 << 8;
        QTest::newRow("3, ESP 12 past 16") << 3.0 << 12;
    }

    // The double pushed on the stack; the export removes its 8 bytes.
    void setEmpresa()
    {
        QFETCH(double, company);
        QFETCH(int, stackOffset);
        const void *setEmpresa = exported("SetEmpresa");
        QVERIFY(setEmpresa);
        const HostCall c = hostCall(setEmpresa, stackOffset, 0xDEADBEEFu, 0xFFFFFFFFu, 0x12345678u, &company);
        const QString broken = contractBroken(c);
        QVERIFY2(broken.isEmpty(), qPrintable(broken));
        QCOMPARE(sessionCompany(), QVariant(company));
    }

    // The ignored value in EAX, the modal flag in DL; the rest of EDX is not
    // part of the flag. Modeless: the call returns with the console on screen.
    void console()
    {
        // Ex_F_IntegracaoNeoGridUnilever joins the module with the console.
        const void *console = exported("Ex_F_IntegracaoNeoGridUnilever");
        if (!console)
            QSKIP("the module does not export Ex_F_IntegracaoNeoGridUnilever (no console in this build)");
        QVERIFY2(qobject_cast<QApplication *>(QCoreApplication::instance()),
                 "the console needs the module's application to be a QApplication");
        const qsizetype shownBefore = visibleTopLevelWidgets().size();

        // Taken as modal, the console would hold the call in its own event
        // loop: close whatever is modal and fail instead of hanging.
        bool wentModal = false;
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, [&wentModal] {
            if (QWidget *w = QApplication::activeModalWidget()) {
                wentModal = true;
                w->close();
            }
        });
        guard.start(10000);
        const HostCall c = hostCall(console, 8, 0xDEADBEEFu, 0x5A5A5A00u, 0x12345678u);
        guard.stop();
        const QString broken = contractBroken(c);
        QVERIFY2(broken.isEmpty(), qPrintable(broken));
        QVERIFY2(!wentModal, "a modeless call (DL = 0) opened the console modally");
        QVERIFY2(visibleTopLevelWidgets().size() > shownBefore, "the console is not on screen");
    }

    void libExit()
    {
        const void *libExit = exported("LibExit");
        QVERIFY(libExit);
        const QString connection = moduleConnection().connectionName();
        const HostCall c = hostCall(libExit, 4, 0xDEADBEEFu, 0xFFFFFFFFu, 0x12345678u);
        m_released = true;
        const QString broken = contractBroken(c);
        QVERIFY2(broken.isEmpty(), qPrintable(broken));
        QVERIFY2(!QCoreApplication::instance(), "LibExit left the module's application object");
        QVERIFY2(!QSqlDatabase::contains(connection), "LibExit left the module's connection");
    }
};

QTEST_APPLESS_MAIN(TestI386Abi)
#include "tst_i386_abi.moc"
