#pragma once
#include <QDate>
#include <QString>

class Connection;

// Fills an empty ERP database (ErpSchema::create) with a deterministic demo:
// five companies, suppliers, products, customers, a sales force, six months of
// invoices and returns, stock balances and six integrations whose folders are
// made under outputFolder. Scale multiplies the customers and the movements;
// the same scale and seed give the same data.
namespace DemoData {

struct Summary
{
    QDate firstDay, lastDay;   // the period of the invoices
    qint64 customers = 0;
    qint64 invoices = 0;       // outgoing invoices
    qint64 invoiceItems = 0;   // items of every invoice, returns included
    qint64 returns = 0;
};

// The demo's invoices run from firstDay() to lastDay(), six full months;
// the table orbex.dados_demonstracao records them with the scale and seed.
QDate firstDay();
QDate lastDay();

Summary generate(Connection &c, int scale, quint32 seed, const QString &outputFolder);
}
