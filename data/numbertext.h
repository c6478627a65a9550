#pragma once
#include <QString>
#include <QVariant>
#include <string>

// Numbers as Oracle turns them into text: plain decimal notation, no exponent,
// no trailing fraction zeros, "." as separator. Doubles are read to 15
// significant digits so binary noise (1098.9999999999998) does not show;
// past them a large number has zeros (1e23 is 100000000000000000000000).
QString oracleNumberText(double value);
// The same text as bytes.
std::string oracleNumberString(double value);
// Normalises a decimal text such as "25000.0000" or "-0.50" to "25000", "-0.5".
QString normalizeDecimalText(const QString &text);
// The plain decimal text of a numeric QVariant (int, double or decimal string).
QString numberText(const QVariant &value);
bool isNumericVariant(const QVariant &value);
// Parses a decimal text to a double; ok=false when it is not a number.
double decimalToDouble(const QString &text, bool *ok);
