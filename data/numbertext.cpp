#include "data/numbertext.h"
#include <QtMath>
#include <cfloat>
#include <cmath>

// Numbers must come out as the same text on every build: doubles are
// evaluated in double precision (an x87 build keeps 80-bit intermediates,
// which round differently; cmake/i386.cmake computes with SSE2).
static_assert(FLT_EVAL_METHOD == 0, "doubles must be evaluated in double precision (x86: -msse2 -mfpmath=sse)");

QString normalizeDecimalText(const QString &in)
{
    QString t = in.trimmed();
    if (t.isEmpty())
        return t;
    bool neg = t.startsWith(u'-');
    if (neg || t.startsWith(u'+'))
        t.remove(0, 1);
    int dot = t.indexOf(u'.');
    QString intPart = dot < 0 ? t : t.left(dot);
    QString frac = dot < 0 ? QString() : t.mid(dot + 1);
    while (frac.endsWith(u'0'))
        frac.chop(1);
    while (intPart.size() > 1 && intPart.startsWith(u'0'))
        intPart.remove(0, 1);
    if (intPart.isEmpty())
        intPart = QStringLiteral("0");
    QString out = intPart;
    if (!frac.isEmpty())
        out += u'.' + frac;
    if (neg && out != QLatin1String("0"))
        out.prepend(u'-');
    return out;
}

QString oracleNumberText(double value)
{
    if (std::isnan(value) || std::isinf(value))
        return QString::number(value);
    if (value == 0)
        return QStringLiteral("0");
    // 15 significant digits, then written out without exponent. The exponent
    // is taken from the rounded digits, not from log10: just below a power of
    // ten, log10 is a bit off in some maths libraries, and a digit was lost.
    const QString digits = QString::number(value, 'e', 14);
    const int exp10 = QStringView(digits).mid(digits.indexOf(u'e') + 1).toInt();
    int decimals = std::max(0, 14 - exp10);
    if (decimals > 40)
        decimals = 40;
    return normalizeDecimalText(QString::number(value, 'f', decimals));
}

bool isNumericVariant(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar: case QMetaType::Long: case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

QString numberText(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Double: case QMetaType::Float:
        return oracleNumberText(v.toDouble());
    case QMetaType::QString:
        return normalizeDecimalText(v.toString());
    default:
        if (isNumericVariant(v))
            return QString::number(v.toLongLong());
        return v.toString();
    }
}

double decimalToDouble(const QString &text, bool *ok)
{
    return text.trimmed().toDouble(ok);
}
