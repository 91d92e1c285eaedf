/*
 * Moves text between a device and its callers line by line and converts numbers without the
 * locale. Reading advances a line counter and an end flag, while failures go into one error text
 * that keeps the first cause. The check for a cut file works apart from this state: it seeks
 * through the raw bytes, returns its reason instead of recording it, and puts the device back
 * where it was, so it can run before or between reads.
 */
#include "element/CZoTextFile.h"

#include <QIODevice>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

CZoTextFile::CZoTextFile(QIODevice* device, const QString& fileName) : m_device(device), m_fileName(fileName) {}

void CZoTextFile::SetError(const QString& text)
{
    // Later errors are often consequences of the first, so the first one stays until ClearError.
    if (m_error.isEmpty())
        m_error = text;
}

bool CZoTextFile::WriteString(const QString& text)
{
    if (!m_device || !m_device->isWritable()) {
        SetError(QStringLiteral("%1: the file is not open for writing").arg(m_fileName));
        return false;
    }
    QByteArray bytes = text.toUtf8();
    // Callers pass bare "\n"; a text already holding "\r\n" would go out as "\r\r\n". No line end
    // is added, so the caller supplies it.
    bytes.replace("\n", "\r\n");
    // Compared with the size after the replacement, so a partial write counts as a failure too.
    if (m_device->write(bytes) != bytes.size()) {
        SetError(QStringLiteral("%1: %2").arg(m_fileName, m_device->errorString()));
        return false;
    }
    return true;
}

bool CZoTextFile::ReadString(QString& line)
{
    line.clear();
    m_atEnd = false;
    if (!m_device || !m_device->isReadable() || m_device->atEnd()) {
        // Only a readable device can be at its end; a missing or unreadable one also returns false
        // but leaves the flag false.
        m_atEnd = m_device && m_device->isReadable();
        return false;
    }
    QByteArray bytes = m_device->readLine();
    // Even a blank line brings its "\n", so no bytes before the end of the device means that the
    // read failed.
    if (bytes.isEmpty() && !m_device->atEnd()) {
        SetError(QStringLiteral("%1: %2").arg(m_fileName, m_device->errorString()));
        return false;
    }
    // The order matters: in "abc\r\n" the CR becomes the last byte only once the LF is gone.
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    ++m_line;
    line = QString::fromUtf8(bytes);
    return true;
}

bool CZoTextFile::ReadFirstLine(QString& line)
{
    const auto blank = [](const QString& text) {
        return std::all_of(text.begin(), text.end(), [](QChar c) { return c == u' ' || c == u'\t'; });
    };
    while (ReadString(line)) {
        // Removed before the blank test, since the mark is neither space nor tab and would make an
        // otherwise blank first line count as text.
        if (m_line == 1 && line.startsWith(QChar(0xFEFF)))
            line.remove(0, 1);
        if (!blank(line))
            return true;
    }
    return false;
}

QString CZoTextFile::FormatG(double v)
{
    char buf[64];
    // The precision of 6 gives 0.1 as "0.1" and 1234567 as "1.23457e+06".
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
    return QString::fromLatin1(buf, int(res.ptr - buf));
}

QString CZoTextFile::FormatE8(double v)
{
    char buf[64];
    // The longest finite result, such as -1.00000000e-308, takes 16 characters, so the buffer
    // cannot overflow and the error code is not consulted.
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 8);
    return QString::fromLatin1(buf, int(res.ptr - buf));
}

bool CZoTextFile::ParseDouble(QStringView text, double& v)
{
    const QByteArray bytes = text.trimmed().toLatin1();
    if (bytes.isEmpty())
        return false;
    const char* first = bytes.constData();
    const char* last = first + bytes.size();
    // "+5" is parsed as "5", but "+-5" keeps its plus and is refused; otherwise it would pass as
    // -5. A lone "+" is refused as well.
    if (*first == '+' && last - first > 1 && first[1] != '-') // from_chars refuses a leading plus
        ++first;
    double value = 0.0;
    const auto res = std::from_chars(first, last, value);
    // The whole field must be used up, so "1.5x" fails. from_chars accepts "inf" and "nan", which
    // the last test turns away. On failure `v` keeps its old value.
    if (res.ec != std::errc() || res.ptr != last || !std::isfinite(value))
        return false;
    v = value;
    return true;
}

bool CZoTextFile::ParseInt(QStringView text, int& v)
{
    const QByteArray bytes = text.trimmed().toLatin1();
    if (bytes.isEmpty())
        return false;
    const char* first = bytes.constData();
    const char* last = first + bytes.size();
    if (*first == '+' && last - first > 1 && first[1] != '-')
        ++first;
    int value = 0;
    const auto res = std::from_chars(first, last, value);
    // "3.0" fails because parsing stops at the point, and a number too large for int fails through
    // the error code.
    if (res.ec != std::errc() || res.ptr != last)
        return false;
    v = value;
    return true;
}

bool CZoTextFile::IsStampLine(QStringView line)
{
    return line.startsWith(QLatin1String("#@"));
}

namespace {
/// Whether the first line a reader meets is the stamp: the readers decode the text without a
/// UTF-8 byte order mark, and those that pass over blank lines would meet the stamp after them,
/// so both count for nothing here. `bytesAt(from, count)` reads the file.
template <class BytesAt>
bool BeginsWithStamp(BytesAt&& bytesAt)
{
    constexpr qint64 kStep = 4096;
    qint64 from = 0;
    QByteArray head = bytesAt(0, kStep);
    if (head.startsWith("\xEF\xBB\xBF"))
        from = 3;
    // Each pass examines one line. For "\n\n#@" `from` goes 0, 1, 2 and the stamp is found at 2.
    for (;;) {
        // The first byte of the line at `from` that is no blank, reading on as far as it takes.
        qint64 at = from;
        for (;; ++at) {
            if (at >= head.size()) {
                const QByteArray more = bytesAt(head.size(), kStep);
                if (more.isEmpty())
                    return false;
                head += more;
            }
            const char c = head[at];
            if (c != ' ' && c != '\t' && c != '\r')
                break;
        }
        if (head[at] != '\n') {
            // The two stamp characters may straddle a block: with "#" as byte 4095 of 4096, the
            // "@" is still unread.
            if (at + 2 > head.size())
                head += bytesAt(head.size(), kStep);
            // An indented "#@" is no stamp: `at` has then moved past `from`. This agrees with
            // IsStampLine, which tests the very start of the line.
            return at == from && head.mid(at, 2) == "#@";
        }
        from = at + 1; // a blank line
    }
}
} // namespace

QString CZoTextFile::CheckStampedWhole(const QString& endMark)
{
    // Empty here means unchecked rather than whole, since the test needs a size and seeking.
    if (!m_device || !m_device->isReadable() || m_device->isSequential())
        return QString();
    const qint64 position = m_device->pos();
    const qint64 size = m_device->size();
    auto bytesAt = [&](qint64 from, qint64 count) {
        return m_device->seek(from) ? m_device->read(count) : QByteArray();
    };
    QString why;
    if (BeginsWithStamp(bytesAt)) {
        // The stamp says the program wrote the file, and it writes every file whole.
        const QString cut = QStringLiteral(" The program wrote this file, so it was cut short; if you edited it by "
                                           "hand, ");
        if (!bytesAt(size - 1, 1).endsWith('\n')) {
            why = QStringLiteral("%1: the file ends inside its last line.").arg(m_fileName) + cut
                + QStringLiteral("end its last line with a line end and read it again.");
        } else if (!endMark.isEmpty()) {
            // The last line that is not blank must be the mark: blank lines an editor left
            // after it do not count. Read backwards only as far as the mark reaches.
            const QByteArray mark = endMark.toUtf8();
            QByteArray tail;
            QByteArray content;
            qint64 from = size;
            // Goes on until more than the mark's length is left after trimming, because the byte
            // before the mark is needed too, or until the start of the file is reached.
            while (from > 0 && content.size() <= mark.size()) {
                const qint64 step = std::min<qint64>(from, 4096);
                from -= step;
                tail.prepend(bytesAt(from, step));
                content = tail;
                while (!content.isEmpty() && std::isspace(static_cast<unsigned char>(content.back())))
                    content.chop(1);
            }
            // The mark must fill its line. With mark "END", "x\r\nEND" passes because "\n"
            // precedes it, while "THE END" fails on the space.
            const bool marked = content.endsWith(mark)
                && (content.size() == mark.size() ? from == 0 : content[content.size() - mark.size() - 1] == '\n');
            if (!marked)
                why = QStringLiteral("%1: the file ends before its end line \"%2\".").arg(m_fileName, endMark) + cut
                    + QStringLiteral("end it with the line \"%1\" and a line end and read it again.").arg(endMark);
        }
    }
    m_device->seek(position);
    return why;
}
