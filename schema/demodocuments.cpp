/*
 * Builds the demo's tax ids and bar codes from plain numbers. cnpj() and cpf() pad a base number
 * with zeros to a fixed width, then append two check digits, the second computed over the first
 * one too; the format functions only punctuate such a finished string.
 */
#include "schema/demorandom.h"
#include <QList>

namespace {
// weights must not be longer than digits. A sum of 222 leaves 2 and gives 9 (11 - 2); with cpfRule
// a sum of 210 gives 2100 % 11 = 10, which becomes 0.
int mod11Digit(const QString &digits, const QList<int> &weights, bool cpfRule)
{
    int sum = 0;
    for (int i = 0; i < weights.size(); ++i)
        sum += digits.at(i).digitValue() * weights.at(i);
    if (cpfRule) {
        const int r = (sum * 10) % 11;
        return r == 10 ? 0 : r;
    }
    const int r = sum % 11;
    return r < 2 ? 0 : 11 - r;
}
}

QString DemoDocuments::cnpj(qint64 base12)
{
    QString d = QStringLiteral("%1").arg(base12 % 1000000000000LL, 12, 10, QLatin1Char('0'));
    d += QString::number(mod11Digit(d, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}, false));
    d += QString::number(mod11Digit(d, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}, false));
    return d;
}

QString DemoDocuments::cpf(qint64 base9)
{
    QString d = QStringLiteral("%1").arg(base9 % 1000000000LL, 9, 10, QLatin1Char('0'));
    d += QString::number(mod11Digit(d, {10, 9, 8, 7, 6, 5, 4, 3, 2}, true));
    d += QString::number(mod11Digit(d, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2}, true));
    return d;
}

QString DemoDocuments::formatCnpj(const QString &d)
{
    return QStringLiteral("%1.%2.%3/%4-%5").arg(d.mid(0, 2), d.mid(2, 3), d.mid(5, 3), d.mid(8, 4), d.mid(12, 2));
}

QString DemoDocuments::formatCpf(const QString &d)
{
    return QStringLiteral("%1.%2.%3-%4").arg(d.mid(0, 3), d.mid(3, 3), d.mid(6, 3), d.mid(9, 2));
}

QString DemoDocuments::gtin(const QString &withoutCheck)
{
    // Weights 3, 1, 3... from the rightmost digit.
    int sum = 0;
    for (int i = int(withoutCheck.size()) - 1, w = 3; i >= 0; --i, w = 4 - w)
        sum += withoutCheck.at(i).digitValue() * w;
    // The outer % 10 turns 10 into 0: 1234567 sums to 60, so 0 is appended.
    return withoutCheck + QString::number((10 - sum % 10) % 10);
}
