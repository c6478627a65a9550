/*
 * Copies stored text to a buffer in runs of well-formed characters, putting U+FFFD for each byte
 * outside one.
 */
#include "data/utf8text.h"

void appendValidUtf8(QByteArray &out, const char *text, std::size_t n)
{
    const auto *p = reinterpret_cast<const unsigned char *>(text);
    std::size_t copied = 0, i = 0;
    while (i < n) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        const std::size_t len = utf8CharBytes(p + i, n - i);
        if (len > 1) {
            i += len;
            continue;
        }
        // The run before the bad byte goes out first; the next starts after it.
        out.append(text + copied, qsizetype(i - copied));
        out.append("\xEF\xBF\xBD", 3);
        copied = ++i;
    }
    out.append(text + copied, qsizetype(n - copied));
}
