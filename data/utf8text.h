#pragma once
#include <QByteArray>
#include <cstddef>

// One rule for what a character of stored text is, shared by the SQL text
// functions on SQLite and the export's writer, so fixed widths counted in
// SQL hold in the file: a well-formed UTF-8 sequence is one character, and
// every byte outside one (SQLite keeps whatever bytes it was given) is one
// character too, written as U+FFFD.

// Bytes taken by the character at `p` (1 for a byte outside any well-formed
// sequence), after the table of well-formed sequences of the Unicode standard.
inline std::size_t utf8CharBytes(const unsigned char *p, std::size_t left)
{
    const unsigned char c = p[0];
    if (c < 0x80)
        return 1;
    std::size_t need;
    unsigned char lo = 0x80, hi = 0xBF;   // the range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        need = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        need = 3;
        if (c == 0xE0)
            lo = 0xA0;   // overlong
        else if (c == 0xED)
            hi = 0x9F;   // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        need = 4;
        if (c == 0xF0)
            lo = 0x90;   // overlong
        else if (c == 0xF4)
            hi = 0x8F;   // above U+10FFFF
    } else {
        return 1;
    }
    if (left < need || p[1] < lo || p[1] > hi)
        return 1;
    for (std::size_t i = 2; i < need; ++i)
        if ((p[i] & 0xC0) != 0x80)
            return 1;
    return need;
}

// Appends `n` bytes of stored text as valid UTF-8: each byte outside a
// well-formed sequence becomes U+FFFD, everything else (a leading U+FEFF
// included) is copied as it is.
void appendValidUtf8(QByteArray &out, const char *text, std::size_t n);
