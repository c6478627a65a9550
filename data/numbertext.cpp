#include "data/numbertext.h"
#include <QtMath>
#include <cfloat>
#include <charconv>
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

namespace {
// 15 significant digits, then written out without exponent. The exponent
// is taken from the rounded digits, not from log10: just below a power of
// ten, log10 is a bit off in some maths libraries, and a digit was lost.
QString roundedNumberText(double value)
{
    const QString digits = QString::number(value, 'e', 14);
    const int exp10 = QStringView(digits).mid(digits.indexOf(u'e') + 1).toInt();
    if (exp10 >= 14) {
        // From 10^14 on the 15 digits are all integral: the rest are zeros,
        // not the binary value's tail (999999999999999 * 10000 is
        // 9999999999999990000, not 9999999999999989760).
        QString text = digits.left(digits.indexOf(u'e'));
        text.remove(u'.');
        text += QString(exp10 - 14, u'0');
        return normalizeDecimalText(text);
    }
    int decimals = std::max(0, 14 - exp10);
    if (decimals > 40)
        decimals = 40;
    return normalizeDecimalText(QString::number(value, 'f', decimals));
}
}

std::string oracleNumberString(double value)
{
    if (std::isnan(value) || std::isinf(value))
        return QString::number(value).toStdString();
    if (value == 0)
        return "0";
    // The shortest text that reads back as this double. When it has at most
    // 15 significant digits it is what rounding to 15 digits gives (a double
    // holds 15 decimal digits exactly), so the slow rounding is needed only
    // for the noisy ones, such as 1098.9999999999998.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const std::string_view sci(buf, size_t(r.ptr - buf));
    const size_t e = sci.find('e');
    const bool neg = sci[0] == '-';
    std::string digits;
    for (size_t i = neg ? 1 : 0; i < e; ++i)
        if (sci[i] != '.')
            digits += sci[i];
    int exp10 = 0;
    std::from_chars(sci.data() + e + (sci[e + 1] == '+' ? 2 : 1), sci.data() + sci.size(), exp10);
    const int n = int(digits.size());
    if (n > 15 || exp10 > 14 || exp10 < -26)
        return roundedNumberText(value).toStdString();
    std::string out;
    if (neg)
        out += '-';
    if (exp10 < 0) {
        out += "0.";
        const int zeros = -exp10 - 1;
        out.append(size_t(zeros), '0');
        out += digits;
    } else if (exp10 + 1 >= n) {
        out += digits;
        const int zeros = exp10 + 1 - n;
        out.append(size_t(zeros), '0');
    } else {
        const auto intDigits = size_t(exp10) + 1;
        out.append(digits, 0, intDigits);
        out += '.';
        out.append(digits, intDigits);
    }
    return out;
}

QString oracleNumberText(double value)
{
    return QString::fromLatin1(oracleNumberString(value));
}

bool isNumericVariant(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong: return true;
    default: return false;
    }
}

QString numberText(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: return oracleNumberText(v.toDouble());
    case QMetaType::QString: return normalizeDecimalText(v.toString());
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
